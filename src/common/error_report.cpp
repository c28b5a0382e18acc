#include "error_report.h"

#include <atomic>
#include <cstdio>

namespace common {

namespace {

// Constant-initialised, so a report from another static initialiser finds it valid.
constinit std::atomic<ErrorReporter> errorReporter{nullptr};

} // namespace

void setErrorReporter(ErrorReporter reporter) { errorReporter.store(reporter); }

void reportError(const char* text) noexcept
{
    try {
        if (const ErrorReporter report = errorReporter.load())
            report(text);
        else
            std::fprintf(stderr, "%s\n", text);
    } catch (...) {
        // A failing reporter must not turn a reported failure into a crash.
    }
}

} // namespace common
