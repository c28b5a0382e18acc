#pragma once

// Small pieces shared by the calculations built on the equilibrium driver:
// printf-style report lines, the solver's status text, the elapsed time and
// the iteration limit that a run changes for its duration.

#include "gibbs/CVXGibbs.h"

#include "api/vx_core.h"
#include "io/print.h"
#include "numerics/solver_result.h"

#include <chrono>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <string>

namespace vx::equilibrium {

// Prints the formatted text in the category (texts up to 1999 characters).
inline void printFormatted(std::uint64_t category, const char* format, ...) __attribute__((format(printf, 2, 3)));
inline void printFormatted(std::uint64_t category, const char* format, ...)
{
    char text[2000];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    vx::io::print(category, text);
}

// Appends the formatted text to the line.
inline void appendFormatted(std::string& line, const char* format, ...) __attribute__((format(printf, 2, 3)));
inline void appendFormatted(std::string& line, const char* format, ...)
{
    char text[2000];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    line += text;
}

// The solver's text for a status (at most 999 characters).
inline std::string solverStatusText(int status)
{
    return vx::numerics::statusText(status);
}

// Seconds since the clock was started or restarted, on a monotonic clock.
class ElapsedClock
{
public:
    void Restart() { start_ = std::chrono::steady_clock::now(); }
    double Seconds() const
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    }

private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// A run changes the system's iteration limit; every way out puts it back.
class IterationLimitScope
{
public:
    explicit IterationLimitScope(CVXGibbs& g)
        : g_(g)
        , limit_(g.IterationLimit)
    {
    }
    ~IterationLimitScope() { g_.IterationLimit = limit_; }
    IterationLimitScope(const IterationLimitScope&) = delete;
    IterationLimitScope& operator=(const IterationLimitScope&) = delete;

private:
    CVXGibbs& g_;
    std::int32_t limit_;
};

} // namespace vx::equilibrium
