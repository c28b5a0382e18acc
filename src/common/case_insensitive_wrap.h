#pragma once

// The shared routine of CaseInsensitiveFile and CaseInsensitiveDir: give the
// object its on-disk spelling, run the Qt operation, and turn a standard
// exception of either step into an Error line and the "failed" result.

#include <QDir>
#include <QFile>

#include <exception>
#include <type_traits>
#include <utility>

namespace common {

namespace detail {

// Reports the exception's text as an error line (common/error_report.h).
void printWrappedError(const std::exception& error);

// Replaces the name by its resolved form. An open file keeps its name:
// renaming it would close it.
void resolveName(QFile& file);
void resolveName(QDir& dir);

template <class Object, class Operation>
std::invoke_result_t<Operation> wrapResolved(Object* object, Operation&& operation)
{
    using R = std::invoke_result_t<Operation>;
    try {
        resolveName(*object);
        return std::forward<Operation>(operation)();
    } catch (const std::exception& error) {
        printWrappedError(error);
        return R{};
    }
}

} // namespace detail

template <class Operation>
std::invoke_result_t<Operation> wrapFile(QFile* file, Operation&& operation)
{
    return detail::wrapResolved(file, std::forward<Operation>(operation));
}

template <class Operation>
std::invoke_result_t<Operation> wrapDir(QDir* dir, Operation&& operation)
{
    return detail::wrapResolved(dir, std::forward<Operation>(operation));
}

} // namespace common
