#include "numerics/solver_result.h"

#include <cstddef>
#include <type_traits>

// Phases store the record as raw bytes, so its layout is part of the interface.
static_assert(std::is_standard_layout_v<VXS_Result> && std::is_trivially_copyable_v<VXS_Result>);
static_assert(sizeof(VXS_Result) == 96);
static_assert(offsetof(VXS_Result, code) == 0);
static_assert(offsetof(VXS_Result, iterations) == 4);
static_assert(offsetof(VXS_Result, updates) == 8);
static_assert(offsetof(VXS_Result, fmin) == 16);
static_assert(offsetof(VXS_Result, fdiff) == 24);
static_assert(offsetof(VXS_Result, stepNorm) == 32);
static_assert(offsetof(VXS_Result, residualNorm) == 40);
static_assert(offsetof(VXS_Result, x) == 48);
static_assert(offsetof(VXS_Result, vector) == 56);
static_assert(offsetof(VXS_Result, jacobian) == 64);
static_assert(offsetof(VXS_Result, reserved) == 72);
static_assert(offsetof(VXS_Result, n) == 80);
static_assert(offsetof(VXS_Result, m) == 84);
static_assert(offsetof(VXS_Result, user) == 88);

namespace vx::numerics {

VXS_Result& record()
{
    static VXS_Result current{};
    return current;
}

VXS_Result& savedRecord()
{
    static VXS_Result saved{};
    return saved;
}

std::string statusText(int code)
{
    switch (code) {
    case VXS_STATUS_ABOVE_128_EPS: return "solution with norm > 128*eps";
    case VXS_STATUS_OK: return "OK";
    case VXS_STATUS_SMALL_PIVOT: return "pivot element too small, matrix almost singular";
    case VXS_STATUS_USER_BREAK: return "*** User Break ***";
    case VXS_STATUS_ITERATION_LIMIT: return "maximum number of iterations reached";
    case VXS_STATUS_UPDATE_LIMIT: return "maximum number of sigma-updates reached";
    case VXS_STATUS_ILL_CONDITIONED: return "jacobi-matrix ill conditioned";
    case VXS_STATUS_SINGULAR: return "jacobi-matrix singular";
    case VXS_STATUS_DIMENSION: return "matrix dimension must be more than 2";
    case VXS_STATUS_NO_LU: return "LU-decomposition does not exist or not valid";
    case VXS_STATUS_STEP_UNDERFLOW: return "step size underflow";
    default: return "unknown (code is " + std::to_string(code) + ")";
    }
}

NestedSolverRun::NestedSolverRun()
    : outer_(record())
{
}

NestedSolverRun::~NestedSolverRun()
{
    const bool userBreak = record().code == VXS_STATUS_USER_BREAK;
    record() = outer_;
    if (userBreak) record().code = VXS_STATUS_USER_BREAK;
}

std::string versionText()
{
    return std::string("Solver version 2.1, built ") + __DATE__ + " " + __TIME__;
}

} // namespace vx::numerics
