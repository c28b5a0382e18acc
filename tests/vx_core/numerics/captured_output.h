#pragma once

// Collects the error lines the numeric library reports while it lives
// (common/error_report.h); this program has no print layer, so the lines
// would otherwise go to std::cerr.

#include "common/error_report.h"

#include <QString>

#include <string>

namespace vx::numerics::test {

class CapturedErrors
{
public:
    CapturedErrors()
    {
        lines().clear();
        common::setErrorReporter(&collect);
    }
    ~CapturedErrors() { common::setErrorReporter(nullptr); }
    CapturedErrors(const CapturedErrors&) = delete;
    CapturedErrors& operator=(const CapturedErrors&) = delete;

    // Every line reported so far, each with its newline.
    QString text() const { return QString::fromStdString(lines()); }

private:
    static std::string& lines()
    {
        static std::string text;
        return text;
    }
    static void collect(const char* line)
    {
        lines() += line;
        lines() += '\n';
    }
};

} // namespace vx::numerics::test
