#pragma once

#include "gibbs/CVXGibbs.h"
#include "io/calculation_warnings.h"

// Emits the system's calculationDone when the calculation's scope ends, on
// every path out of it, so that receivers never wait for a signal that a
// failed run skipped. The warnings the calculation repeats are reported once
// each when the outermost calculation ends.
class CalculationDoneGuard
{
public:
    explicit CalculationDoneGuard(CVXGibbs& gibbs)
        : gibbs_(gibbs)
    {
    }
    ~CalculationDoneGuard() { emit gibbs_.calculationDone(); }
    CalculationDoneGuard(const CalculationDoneGuard&) = delete;
    CalculationDoneGuard& operator=(const CalculationDoneGuard&) = delete;

private:
    CVXGibbs& gibbs_;
    vx::io::CalculationWarningScope warnings_;
};
