/* Compiled as C: the public header must serve C hosts, with the record laid
 * out exactly as the C++ side sees it. */
#include "numerics/vxs.h"

#include <stddef.h>

_Static_assert(sizeof(VXS_Result) == 96, "the record is 96 bytes");
_Static_assert(offsetof(VXS_Result, fmin) == 16, "doubles start after the three counters");
_Static_assert(offsetof(VXS_Result, x) == 48, "pointers follow the four norms");
_Static_assert(offsetof(VXS_Result, reserved) == 72, "reserved after the Jacobian");
_Static_assert(offsetof(VXS_Result, n) == 80 && offsetof(VXS_Result, m) == 84, "dimensions");
_Static_assert(offsetof(VXS_Result, user) == 88, "user pointer last");

size_t vxsTestRecordSizeFromC(void)
{
    return sizeof(VXS_Result);
}

/* f(x) = x² - target, analytic Jacobian, Gauss steps would need n >= 2, so
 * the Givens solver takes the 1×1 step. */
static int squareRootCallback(VXS_Result* r)
{
    const double target = *(const double*)r->user;
    switch (r->code) {
    case VXS_REQUEST_RESIDUALS: r->vector[0] = r->x[0] * r->x[0] - target; return 0;
    case VXS_REQUEST_JACOBIAN: r->jacobian[0][0] = 2.0 * r->x[0]; return 0;
    case VXS_REQUEST_CONVERGENCE: return 1;
    case VXS_REQUEST_POLL: return 1;
    default: return 0;
    }
}

int vxsTestSquareRootFromC(double target, double* root)
{
    double dx[1] = {0.0}, f[1], xt[1], fsave[1], jrow[1], wrow[1];
    double* J[1] = {jrow};
    double* W[1] = {wrow};
    int pivots[1];
    VXS_Result* result = VXS_Newton(1, 1, 0, root, dx, f, xt, fsave, pivots, J, W, 2, 0, 12, 0, 0, 50,
                                    squareRootCallback, &target);
    return result->code;
}
