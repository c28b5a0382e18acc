#include "common/export_guard.h"
#include "numerics/vxs.h"
#include "numerics/linear_solvers.h"

#include <cmath>
#include <cstddef>
#include <vector>

namespace {

constexpr double kFailed = -3.0;
// 100·ε with ε = 2^-52: the resolution the refinement estimate is measured in.
constexpr double kRefinementUnit = 2.220446049250313e-14;

double largestMagnitude(const std::vector<double>& v)
{
    double largest = 0.0;
    for (double value : v) largest = std::fmax(largest, std::fabs(value));
    return largest;
}

// Kind 1: the determinant measured against the sizes of the rows of a.
double determinantAgainstRows(int n, double* const* a, double* const* lu)
{
    double r = 1.0;
    for (int i = 0; i < n; ++i) {
        double rowSize = 0.0;
        for (int j = 0; j < n; ++j) rowSize += std::sqrt(std::fabs(a[i][j]));
        r *= lu[i][i] / std::sqrt(rowSize);
    }
    return std::fabs(r);
}

// Kind 2: one step of iterative refinement of a·x = (1, …, 1); the size of the
// correction against the solution, in units of the refinement resolution.
double refinementEstimate(int n, double* const* a, double** lu, int* perm, double* scale)
{
    std::vector<double> e(static_cast<std::size_t>(n), 1.0);
    std::vector<double> x(static_cast<std::size_t>(n));
    std::vector<double> d(static_cast<std::size_t>(n));
    int sign = 0;
    if (vx::numerics::gaussSolve(n, x.data(), e.data(), a, lu, perm, &sign, scale) != 0) return kFailed;
    // e becomes the residual e - a·x.
    for (int i = 0; i < n; ++i) {
        double ax = 0.0;
        for (int j = 0; j < n; ++j) ax += a[i][j] * x[static_cast<std::size_t>(j)];
        e[static_cast<std::size_t>(i)] -= ax;
    }
    if (vx::numerics::gaussSolve(n, d.data(), e.data(), a, lu, perm, &sign, scale) != 0) return kFailed;
    return std::fabs(largestMagnitude(d) / largestMagnitude(x) / kRefinementUnit);
}

// Kind 3: grows a right-hand side through U with signs chosen for the larger
// solution, applies Lᵀ, and relates the growth to ‖a‖∞.
double triangularGrowthEstimate(int n, double* const* a, double* const* lu)
{
    const auto size = static_cast<std::size_t>(n);
    std::vector<double> p(size), y(size), z(size);
    p[0] = 1.0;
    y[0] = 1.0 / lu[0][0];
    for (int i = 1; i < n; ++i) y[i] = -lu[0][i] * y[0] / lu[i][i];
    for (int k = 1; k < n; ++k) {
        const double c = 1.0 / lu[k][k];
        p[k] = y[k] - c;
        y[k] = y[k] + c;
        double s1 = std::fabs(p[k]);
        double s2 = std::fabs(y[k]);
        for (int j = k + 1; j < n; ++j) {
            const double f = -lu[k][j] / lu[j][j];
            p[j] = p[k] * f + y[j];
            y[j] = f * y[k] + y[j];
            s1 += std::fabs(p[j]);
            s2 += std::fabs(y[j]);
        }
        if (s2 < s1) {
            for (int j = k; j < n; ++j) y[j] = p[j];
            p[k] = -1.0;
        } else {
            p[k] = 1.0;
        }
    }
    for (int i = n - 1; i >= 0; --i) {
        double sum = 0.0;
        for (int j = i + 1; j < n; ++j) sum += lu[j][i] * y[j];
        z[i] = y[i] - sum;
    }

    double rowSumNorm = 0.0;
    for (int i = 0; i < n; ++i) {
        double rowSum = 0.0;
        for (int j = 0; j < n; ++j) rowSum += std::fabs(a[i][j]);
        rowSumNorm = std::fmax(rowSumNorm, rowSum);
    }
    return rowSumNorm * (largestMagnitude(z) / largestMagnitude(p));
}

double matrixCondition(int n, double** a, int kind)
{
    if (n < 1 || !a) return kFailed;
    for (int i = 0; i < n; ++i)
        if (!a[i]) return kFailed;

    const auto size = static_cast<std::size_t>(n);
    std::vector<double> storage(size * size);
    std::vector<double*> lu(size);
    for (std::size_t i = 0; i < size; ++i) lu[i] = storage.data() + i * size;
    std::vector<int> perm(size);
    std::vector<double> scale(size);
    int sign = 0;
    if (vx::numerics::luFactorize(n, a, lu.data(), perm.data(), &sign, scale.data()) != 0 || sign == 0) return kFailed;

    switch (kind) {
    case 1:
        return determinantAgainstRows(n, a, lu.data());
    case 2:
        return refinementEstimate(n, a, lu.data(), perm.data(), scale.data());
    case 3:
        return triangularGrowthEstimate(n, a, lu.data());
    default:
        return 0.0;
    }
}

} // namespace

double VXS_MatrixCondition(int n, double** a, int kind)
{
    return common::exports::guardedExport("VXS_MatrixCondition", kFailed, [&] { return matrixCondition(n, a, kind); });
}
