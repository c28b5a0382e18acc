#include "common/exceptions.h"
#include "common/export_guard.h"
#include "numerics/vxs.h"
#include "numerics/newton.h"
#include "numerics/numerics.h"
#include "numerics/solver_result.h"


int VXS_numjaco(int m, int n, double* x, double** jac, double* fbase, double* ftrial, VXS_Callback callback)
{
    return common::exports::guardedExport("VXS_numjaco", -1, [&] {
        if (n > 0 && (!x || !callback || (m > 0 && (!jac || !fbase || !ftrial))))
            throw common::exc::InvalidArgumentException("VXS_numjaco", common::exc::kNotAvailable, "null argument");
        return vx::numerics::numericalJacobian(m, n, x, jac, fbase, ftrial, callback);
    });
}

double VXS_l2norm(int n, double* x)
{
    return vx::numerics::l2norm(n, x);
}

VXS_Result* VXS_Newton(int n, int m, int /*unused3*/, double* x, double* dx, double* f, double* xt, double* fsave,
                       int* pivots, double** J, double** W, int solverKind, int numericalJacobian, int precision,
                       int /*unused15*/, int halvings, int maxIterations, VXS_Callback callback, void* user)
{
    VXS_Result* result = common::exports::guardedExport("VXS_Newton", static_cast<VXS_Result*>(nullptr), [&] {
        if (n > 0 && (!x || !dx || !f || !xt || !fsave || !callback))
            throw common::exc::InvalidArgumentException("VXS_Newton", common::exc::kNotAvailable, "null argument");
        const vx::numerics::NewtonArrays arrays{x, dx, f, xt, fsave, pivots, J, W};
        const vx::numerics::NewtonOptions options{solverKind, numericalJacobian != 0, precision, halvings,
                                                maxIterations};
        return vx::numerics::Newton(n, m, arrays, options, callback, user);
    });
    if (result) return result;
    // The record is still the caller's handle; a failed run reports the generic failure.
    VXS_Result& record = vx::numerics::record();
    record.code = 1;
    return &record;
}
