#pragma once

// The boundary of the exported C interface: no C++ exception may cross it. A
// guarded export runs its body and, when anything is thrown, reports
// "<export>: <text>" as an error line (common/error_report.h) and returns the
// export's documented failure value. It lives here, below the numeric
// library, so that the VXS_ exports can use it.

#include <exception>
#include <utility>

namespace common::exports {

namespace detail {
// Reports the text of the exception in flight (or a generic one); never throws.
void reportExportException(const char* function) noexcept;
} // namespace detail

template <class Result, class Body>
Result guardedExport(const char* function, Result failure, Body&& body) noexcept
{
    try {
        return std::forward<Body>(body)();
    } catch (...) {
        detail::reportExportException(function);
        return failure;
    }
}

// For exports without a result.
template <class Body>
void guardedExport(const char* function, Body&& body) noexcept
{
    try {
        std::forward<Body>(body)();
    } catch (...) {
        detail::reportExportException(function);
    }
}

} // namespace common::exports
