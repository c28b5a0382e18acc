#pragma once

// The boundary of the exported C interface: no C++ exception may cross it. A
// guarded export runs its body and, when anything is thrown, reports the text
// in the Error category and returns the export's documented failure value.

#include "io/category.h"
#include "io/print.h"

#include <exception>
#include <utility>

namespace vx::api {

namespace detail {
// Prints the text of the exception in flight (or a generic one) as an Error;
// never throws itself.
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

} // namespace vx::api
