#include "common/export_guard.h"
#include "numerics/vxs.h"
#include "numerics/linear_solvers.h"

#include <cmath>
#include <vector>

namespace {
constexpr int kFailed = 1;
} // namespace

int VXS_Gauss(int n, double* x, double* b, double** mat, double** lu, int* perm, int* sign)
{
    return common::exports::guardedExport("VXS_Gauss", kFailed, [&] {
        if (n <= 0) return kFailed;
        std::vector<double> scale(static_cast<std::size_t>(n));
        return vx::numerics::gaussSolve(n, x, b, mat, lu, perm, sign, scale.data());
    });
}

int VXS_rot(int n, double* x, double* b, double** mat)
{
    return common::exports::guardedExport("VXS_rot", kFailed, [&] { return vx::numerics::givensSolve(n, x, b, mat); });
}

int VXS_TriDiag(int n, double* lower, double* diag, double* upper, double* b)
{
    return common::exports::guardedExport("VXS_TriDiag", kFailed,
                                  [&] { return vx::numerics::triDiagSolve(n, lower, diag, upper, b); });
}

int VXS_Band(int mode, int n, int ld, int ud, double** pmat, double* b, int* perm, int* sign)
{
    return common::exports::guardedExport("VXS_Band", kFailed,
                                  [&] { return vx::numerics::bandSolve(mode, n, ld, ud, pmat, b, perm, sign); });
}

double VXS_determ(double** mat, int n)
{
    return common::exports::guardedExport("VXS_determ", std::nan(""), [&] { return vx::numerics::determinant(mat, n); });
}
