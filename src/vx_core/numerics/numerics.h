#pragma once

// The Euclidean norm every solver measures with, and the forward-difference
// Jacobian built through the solver callback.

#include "numerics/vxs.h"

namespace vx::numerics {

// The difference step for a component of 0.5 or less (its negative above).
inline constexpr double kJacobianStep = 1.490116119384766e-07;

// ‖x‖₂ of the first n values, scaled so that values near the ends of the
// double range neither overflow nor underflow. 0 for n <= 0 or all zeros.
double l2norm(int n, const double* x);

// Column i of jac (rows 0 … m-1) gets (f(x + h·eᵢ) - fbase) / h for
// i = 0 … n-1, each f requested from the callback (request 1000, record n = 1)
// into ftrial. x comes back bit for bit, also when the callback throws; the
// record's code is restored and returned.
int numericalJacobian(int m, int n, double* x, double* const* jac, const double* fbase, double* ftrial,
                      VXS_Callback callback);

} // namespace vx::numerics

// The library's former namespace, kept for one release.
namespace vx { namespace solver = numerics; }
