#pragma once

// Newton iterations for f(x) = 0 driven entirely by callback requests on the
// process-wide solver record. All vectors and matrices belong to the caller
// and must hold the largest n the callback may set; nothing is allocated.

#include "numerics/vxs.h"

namespace vx::numerics {

// The linear solvers a Newton step can use; any other value leaves the step
// to the callback (it fills dx at request 1100).
enum NewtonLinearSolver : int {
    NewtonGauss = 1,
    NewtonGivens = 2,
    NewtonSvd = 3,
    NewtonBand = 10,
};

struct NewtonArrays
{
    double* x;       // start point in, solution out
    double* dx;      // the step, solution of J·dx = f
    double* f;       // residuals at x
    double* xt;      // trial point of the step search; singular values of the SVD
    double* fsave;   // residuals of the full step; numerical-Jacobian and LU work vector
    int* pivots;     // permutation of the Gauss and band solvers
    double** J;      // the Jacobian (condensed band rows for the band solver)
    double** W;      // LU factors of the Gauss solver; V of the SVD
};

struct NewtonOptions
{
    int solverKind;
    bool numericalJacobian;
    int precision;      // tolerance eps = 10^-precision
    int halvings;       // step-search halvings; 0 takes every full step
    int maxIterations;  // passes allowed before request 1010
};

// n equations and variables, m the second dimension of the linear solve
// (band width, or columns of the numerical Jacobian and the SVD). Returns the
// record with the status in `code`: 5 user break, 10 iteration limit,
// 21 singular, -1 converged with a residual above 128·eps, 0 converged.
VXS_Result* Newton(int n, int m, const NewtonArrays& arrays, const NewtonOptions& options, VXS_Callback callback,
                   void* user);

} // namespace vx::numerics

// The library's former namespace, kept for one release.
namespace vx { namespace solver = numerics; }
