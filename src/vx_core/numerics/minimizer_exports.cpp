#include "common/exceptions.h"
#include "common/export_guard.h"
#include "numerics/vxs.h"
#include "numerics/minimizers.h"
#include "numerics/solver_result.h"


namespace {

// The record is the caller's handle even when a run could not start: a
// rejected call reports the generic failure code 1 in it.
VXS_Result* failedRun()
{
    VXS_Result& record = vx::numerics::record();
    record.code = 1;
    return &record;
}

void requireArguments(bool present)
{
    if (!present)
        throw common::exc::InvalidArgumentException("VXS minimiser", common::exc::kNotAvailable,
                                                    "n below 1 or an argument missing");
}

} // namespace

VXS_Result* VXS_Powell(VXS_Objective objective, double* x, double** directions, double step, int n, int precision,
                       double absoluteTolerance, int maxIterations, int maxRestarts, VXS_Callback callback)
{
    VXS_Result* result = common::exports::guardedExport("VXS_Powell", static_cast<VXS_Result*>(nullptr), [&] {
        requireArguments(n >= 1 && objective && x && directions);
        for (int i = 0; i < n; ++i) requireArguments(directions[i] != nullptr);
        const vx::numerics::MinimizerLimits limits{precision, absoluteTolerance, maxIterations, maxRestarts};
        return vx::numerics::Powell(objective, n, x, directions, step, limits, callback);
    });
    return result ? result : failedRun();
}

VXS_Result* VXS_HookJeevs(VXS_Objective objective, int n, double* x, double* steps, double* work, int precision,
                          double absoluteTolerance, int maxIterations, int maxRestarts, VXS_Callback callback)
{
    VXS_Result* result = common::exports::guardedExport("VXS_HookJeevs", static_cast<VXS_Result*>(nullptr), [&] {
        requireArguments(n >= 1 && objective && x && steps && work);
        const vx::numerics::MinimizerLimits limits{precision, absoluteTolerance, maxIterations, maxRestarts};
        return vx::numerics::HookeJeeves(objective, n, x, steps, work, limits, callback);
    });
    return result ? result : failedRun();
}
