#pragma once

#include "gibbs/CVXGibbs.h"

// Emits the system's calculationDone when the calculation's scope ends, on
// every path out of it, so that receivers never wait for a signal that a
// failed run skipped.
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
};
