#pragma once

// A value of a temperature function with its first and second derivative by
// temperature. Evaluation carries these three numbers through every operation
// (forward-mode differentiation), so derivatives are exact, not differences.
struct ThermJet
{
    double value = 0.0;
    double dT = 0.0;
    double d2T = 0.0;
};
