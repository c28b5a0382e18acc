#pragma once

// Derivative-free minimisers reporting through the process-wide solver
// record: Powell's direction-set method and the Hooke-Jeeves pattern search.
// Both poll the optional control callback (request 0: 0 stops with status 5)
// and, when the point no longer moves, ask it for a restart (request 1003:
// non-zero grants one; the caller may have changed its problem meanwhile).
// Status in the record's code: 0 converged, 5 stopped, 10 iteration limit,
// 11 restart limit. On 0, 10 and 11 fmin is the objective at the returned
// point in mode 1, fdiff its value in mode 0 minus fmin, stepNorm the norm of
// the point.

#include "numerics/vxs.h"
#include "numerics/line_minimize.h"

namespace vx::numerics {

struct MinimizerLimits
{
    int precision;             // digits of the relative tolerance
    double absoluteTolerance;  // added to every relative test
    int maxIterations;
    int maxRestarts;
};

// directions: n row pointers, set to the identity and replaced as the search
// finds better ones; step: the initial step of each line search.
VXS_Result* Powell(Objective objective, int n, double* x, double* const* directions, double step,
                   const MinimizerLimits& limits, VXS_Callback callback);

// steps: initial step per variable, shrunk and re-signed in place; work: n
// values of work space (the explored point).
VXS_Result* HookeJeeves(Objective objective, int n, double* x, double* steps, double* work,
                        const MinimizerLimits& limits, VXS_Callback callback);

} // namespace vx::numerics

// The library's former namespace, kept for one release.
namespace vx { namespace solver = numerics; }
