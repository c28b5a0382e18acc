#include "io/calculation_warnings.h"

#include "io/print.h"

#include <mutex>
#include <utility>
#include <vector>

namespace vx::io {

namespace {

struct GatheredWarning
{
    std::uint64_t category = 0;
    std::string source;
    std::string text;
    double severity = 0.0;
    long count = 0;
};

// Leaked on purpose, like the repeat state of the print layer.
struct Gathered
{
    std::mutex mutex;
    int depth = 0;
    std::vector<GatheredWarning> warnings; // in the order of first occurrence
};

Gathered& gathered()
{
    static Gathered* const state = new Gathered;
    return *state;
}

void printWarning(const GatheredWarning& w)
{
    std::string line = w.text;
    if (w.count > 1) line += " (" + std::to_string(w.count) + " times in this calculation)";
    line += '\n';
    print(w.category, line);
}

// Takes the gathered warnings out under the lock; they are printed after it
// is released, since a sink may itself report.
std::vector<GatheredWarning> takeGathered()
{
    Gathered& g = gathered();
    const std::lock_guard lock(g.mutex);
    return std::exchange(g.warnings, {});
}

} // namespace

CalculationWarningScope::CalculationWarningScope()
{
    Gathered& g = gathered();
    const std::lock_guard lock(g.mutex);
    ++g.depth;
}

CalculationWarningScope::~CalculationWarningScope()
{
    Gathered& g = gathered();
    bool outermost = false;
    {
        const std::lock_guard lock(g.mutex);
        outermost = --g.depth == 0;
    }
    if (outermost) flushCalculationWarnings();
}

bool calculationWarningsGathered()
{
    Gathered& g = gathered();
    const std::lock_guard lock(g.mutex);
    return g.depth > 0;
}

bool printFoldedWarning(std::uint64_t category, const std::string& source, const std::string& text, double severity)
{
    Gathered& g = gathered();
    {
        const std::lock_guard lock(g.mutex);
        if (g.depth > 0) {
            for (GatheredWarning& w : g.warnings) {
                if (w.source != source || w.category != category) continue;
                ++w.count;
                if (severity > w.severity) {
                    w.severity = severity;
                    w.text = text;
                }
                return false;
            }
            g.warnings.push_back({category, source, text, severity, 1});
            return false;
        }
    }
    printWarning({category, source, text, severity, 1});
    return true;
}

void flushCalculationWarnings()
{
    for (const GatheredWarning& w : takeGathered()) printWarning(w);
}

} // namespace vx::io
