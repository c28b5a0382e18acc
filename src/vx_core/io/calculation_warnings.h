#pragma once

// Warnings one calculation would repeat at every iterate (a function evaluated
// outside its temperature range, for example) are gathered while the
// calculation runs and reported once per source when its outermost scope
// ends: the line of the worst case, followed by the count when there was more
// than one. Outside any scope such a warning is printed at once. This works
// in every host, independent of the script folding of vx::io::print.

#include <cstdint>
#include <string>

namespace vx::io {

class CalculationWarningScope
{
public:
    CalculationWarningScope();
    // The outermost scope prints what was gathered.
    ~CalculationWarningScope();
    CalculationWarningScope(const CalculationWarningScope&) = delete;
    CalculationWarningScope& operator=(const CalculationWarningScope&) = delete;
};

// True while a calculation scope is open.
bool calculationWarningsGathered();

// Reports a warning of `source` (the key of the fold: equal keys are one
// line). `text` is the complete line without its line end; of the repeats
// the text with the largest `severity` is the one printed. Returns false
// when the warning was gathered, true when it was printed at once.
bool printFoldedWarning(std::uint64_t category, const std::string& source, const std::string& text,
                        double severity = 0.0);

// Prints what the open scopes have gathered so far and starts afresh.
void flushCalculationWarnings();

} // namespace vx::io
