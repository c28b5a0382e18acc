#pragma once

// One-dimensional minimisation along a direction: golden-ratio bracketing
// walk, then Brent's method. The Powell minimiser's line search.

namespace vx::numerics {

// An objective: the value at the point; mode 1 marks accepted points, 0 trial
// points (the line search always passes 0).
using Objective = double (*)(double* point, int mode);

// Minimises objective(p + s·d) over s. d is normalised in place; t (n values)
// holds each trial point; h is the initial trial step, the relative tolerance
// is 10^(-digits/2) and zeps the absolute one. p moves to the minimum when
// that lies below the start value. Returns the smallest value found.
double LineMinimize(Objective objective, int n, double* p, double* d, double* t, double h, int digits, double zeps);

} // namespace vx::numerics

// The library's former namespace, kept for one release.
namespace vx { namespace solver = numerics; }
