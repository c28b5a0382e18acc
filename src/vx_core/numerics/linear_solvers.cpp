#include "numerics/linear_solvers.h"

#include "numerics/vxs.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace vx::numerics {

namespace {

constexpr int kInvalidArgument = 1;

bool anyNullRow(int n, double* const* rows)
{
    return std::any_of(rows, rows + n, [](const double* row) { return row == nullptr; });
}

} // namespace

int luFactorize(int n, double* const* mat, double** lu, int* perm, int* sign, double* scale)
{
    if (n <= 0 || !mat || !lu || !perm || !sign || !scale || anyNullRow(n, mat) || anyNullRow(n, lu))
        return kInvalidArgument;
    if (lu != mat)
        for (int i = 0; i < n; ++i) std::copy(mat[i], mat[i] + n, lu[i]);

    for (int i = 0; i < n; ++i) {
        perm[i] = i;
        double largest = 0.0;
        for (int j = 0; j < n; ++j) largest = std::max(largest, std::fabs(lu[i][j]));
        if (largest == 0.0) return VXS_STATUS_SINGULAR;
        scale[i] = largest;
    }

    *sign = 1;
    for (int j = 0; j + 1 < n; ++j) {
        // Scaled pivoting: compare each candidate relative to its own row's size,
        // so that a row of large entries cannot win on magnitude alone.
        int pivot = j;
        double best = std::fabs(lu[j][j]) / scale[j];
        for (int k = j + 1; k < n; ++k) {
            const double candidate = std::fabs(lu[k][j]) / scale[k];
            if (candidate > best) {
                best = candidate;
                pivot = k;
            }
        }
        if (best < kLuPivotLimit) {
            *sign = 0;
            return VXS_STATUS_SMALL_PIVOT;
        }
        if (pivot != j) {
            *sign = -*sign;
            std::swap(perm[pivot], perm[j]);
            std::swap(scale[pivot], scale[j]);
            std::swap(lu[pivot], lu[j]);
        }
        const double* pivotRow = lu[j];
        for (int l = j + 1; l < n; ++l) {
            double* row = lu[l];
            if (row[j] == 0.0) continue;
            const double factor = row[j] / pivotRow[j];
            row[j] = factor;
            for (int m = j + 1; m < n; ++m) row[m] -= factor * pivotRow[m];
        }
    }
    if (std::fabs(lu[n - 1][n - 1]) < kLuPivotLimit) {
        *sign = 0;
        return VXS_STATUS_SMALL_PIVOT;
    }
    return VXS_STATUS_OK;
}

int luSolve(int n, double* x, const double* b, double* const* lu, const int* perm)
{
    if (n < 2 || !x || !b || !lu || !perm || anyNullRow(n, lu)) return kInvalidArgument;
    for (int i = 0; i < n; ++i) {
        double sum = b[perm[i]];
        for (int k = 0; k < i; ++k) sum -= lu[i][k] * x[k];
        x[i] = sum;
    }
    for (int i = n - 1; i >= 0; --i) {
        double sum = x[i];
        for (int k = i + 1; k < n; ++k) sum -= lu[i][k] * x[k];
        x[i] = sum / lu[i][i];
    }
    return VXS_STATUS_OK;
}

int gaussSolve(int n, double* x, const double* b, double* const* mat, double** lu, int* perm, int* sign,
               double* scale)
{
    // The forward substitution reads b while it writes x.
    if (n <= 0 || !x || !b || x == b) return kInvalidArgument;
    const int factorized = luFactorize(n, mat, lu, perm, sign, scale);
    if (factorized != VXS_STATUS_OK) return factorized;
    return luSolve(n, x, b, lu, perm);
}

int givensSolve(int n, double* x, double* b, double* const* mat)
{
    if (n <= 0) return VXS_STATUS_OK;
    if (!x || !b || !mat || anyNullRow(n, mat)) return kInvalidArgument;
    for (int c = 0; c + 1 < n; ++c) {
        for (int r = c + 1; r < n; ++r) {
            const double a = mat[c][c];
            const double d = mat[r][c];
            double cosine = 1.0;
            double sine = 0.0;
            if (a != 0.0 || d != 0.0) {
                const double h = std::sqrt(a * a + d * d);
                cosine = a / h;
                sine = -d / h;
            }
            const auto rotate = [cosine, sine](double& upper, double& lower) {
                const double e = upper;
                const double f = lower;
                lower = e * sine + f * cosine;
                upper = e * cosine - f * sine;
            };
            for (int k = 0; k < n; ++k) rotate(mat[c][k], mat[r][k]);
            rotate(b[c], b[r]);
        }
    }
    std::fill(x, x + n, 0.0);
    for (int i = n - 1; i >= 0; --i) {
        double sum = 0.0;
        for (int k = i + 1; k < n; ++k) sum += mat[i][k] * x[k];
        x[i] = mat[i][i] != 0.0 ? (b[i] - sum) / mat[i][i] : 0.0;
    }
    return VXS_STATUS_OK;
}

int triDiagSolve(int n, double* lower, double* diag, const double* upper, double* b)
{
    if (n < 2) return VXS_STATUS_DIMENSION;
    if (!lower || !diag || !upper || !b) return kInvalidArgument;
    for (int i = 0; i + 1 < n; ++i) {
        if (std::fabs(diag[i]) < kTriDiagPivotLimit) return VXS_STATUS_NO_LU;
        lower[i + 1] /= diag[i];
        diag[i + 1] -= lower[i + 1] * upper[i];
    }
    if (std::fabs(diag[n - 1]) < kTriDiagPivotLimit) return VXS_STATUS_NO_LU;
    for (int i = 1; i < n; ++i) b[i] -= lower[i] * b[i - 1];
    b[n - 1] /= diag[n - 1];
    for (int i = n - 2; i >= 0; --i) b[i] = (b[i] - upper[i] * b[i + 1]) / diag[i];
    return VXS_STATUS_OK;
}

namespace {

// Element (i, j) of a band matrix in condensed storage.
class BandMatrix
{
public:
    BandMatrix(double* const* rows, int ld)
        : rows_(rows)
        , ld_(ld)
    {
    }
    double& operator()(int i, int j) const { return rows_[i][ld_ + j - i]; }

private:
    double* const* rows_;
    int ld_;
};

int bandFactorize(int n, int ld, int ud, double* const* pmat, int* perm, int* sign)
{
    if (!sign) return kInvalidArgument;
    const BandMatrix a(pmat, ld);
    for (int i = 0; i < n; ++i) std::fill(pmat[i] + ld + ud + 1, pmat[i] + 2 * ld + ud + 1, 0.0);
    *sign = 1;
    for (int l = 0; l < n; ++l) {
        const int last = std::min(l + ld, n - 1);
        const int reach = std::min(l + ld + ud, n - 1);
        int pivot = l;
        for (int p = l + 1; p <= last; ++p)
            if (std::fabs(a(p, l)) > std::fabs(a(pivot, l))) pivot = p;
        if (a(pivot, l) == 0.0) return VXS_STATUS_SMALL_PIVOT;
        perm[l] = pivot - l;
        if (pivot != l) {
            *sign = -*sign;
            for (int h = l; h <= reach; ++h) std::swap(a(l, h), a(pivot, h));
        }
        for (int h = l + 1; h <= last; ++h) {
            const double factor = a(h, l) / a(l, l);
            a(h, l) = factor;
            if (factor == 0.0) continue;
            for (int u = l + 1; u <= reach; ++u) a(h, u) -= factor * a(l, u);
        }
    }
    return VXS_STATUS_OK;
}

void bandSubstitute(int n, int ld, int ud, double* const* pmat, double* b, const int* perm)
{
    const BandMatrix a(pmat, ld);
    for (int j = 0; j < n; ++j) {
        if (perm[j] != 0) std::swap(b[j], b[j + perm[j]]);
        const int last = std::min(j + ld, n - 1);
        for (int h = j + 1; h <= last; ++h) b[h] -= a(h, j) * b[j];
    }
    for (int k = n - 1; k >= 0; --k) {
        const int reach = std::min(k + ld + ud, n - 1);
        double sum = b[k];
        for (int m = k + 1; m <= reach; ++m) sum -= a(k, m) * b[m];
        b[k] = sum / a(k, k);
    }
}

} // namespace

int bandSolve(int mode, int n, int ld, int ud, double* const* pmat, double* b, int* perm, int* sign)
{
    if (mode < 0 || mode > 2) return VXS_STATUS_SMALL_PIVOT;
    if (n <= 0 || ld < 0 || ud < 0 || !pmat || !perm || anyNullRow(n, pmat)) return kInvalidArgument;
    if (mode != 1 && !b) return kInvalidArgument;
    if (mode != 2) {
        const int factorized = bandFactorize(n, ld, ud, pmat, perm, sign);
        if (factorized != VXS_STATUS_OK || mode == 1) return factorized;
    }
    // A stored offset that leaves the matrix can only come from a caller's
    // own perm array, never from a factorisation; refuse it rather than
    // write outside b.
    for (int j = 0; j < n; ++j)
        if (perm[j] < 0 || perm[j] > ld || j + perm[j] >= n) return kInvalidArgument;
    bandSubstitute(n, ld, ud, pmat, b, perm);
    return VXS_STATUS_OK;
}

namespace {

// Cofactor expansion along the first remaining row over the columns left in
// `columns`: exact for small integer matrices and the same order of operations
// at every size it is used for.
double cofactorDeterminant(double* const* mat, int row, int n, unsigned columns)
{
    const int size = n - row;
    int first = 0;
    while (!(columns & (1u << first))) ++first;
    if (size == 1) return mat[row][first];
    if (size == 2) {
        int second = first + 1;
        while (!(columns & (1u << second))) ++second;
        return mat[row][first] * mat[row + 1][second] - mat[row + 1][first] * mat[row][second];
    }
    double det = 0.0;
    double sign = 1.0;
    for (int col = first; col < n; ++col) {
        if (!(columns & (1u << col))) continue;
        det += sign * mat[row][col] * cofactorDeterminant(mat, row + 1, n, columns & ~(1u << col));
        sign = -sign;
    }
    return det;
}

// LU with partial pivoting on a copy: O(n³) for the sizes where the
// expansion's n! terms would not finish.
double luDeterminant(double* const* mat, int n)
{
    std::vector<double> a(static_cast<std::size_t>(n) * n);
    for (int i = 0; i < n; ++i) std::copy(mat[i], mat[i] + n, a.begin() + static_cast<std::ptrdiff_t>(i) * n);
    const auto at = [&a, n](int i, int j) -> double& { return a[static_cast<std::size_t>(i) * n + j]; };
    double det = 1.0;
    for (int j = 0; j < n; ++j) {
        int pivot = j;
        for (int k = j + 1; k < n; ++k)
            if (std::fabs(at(k, j)) > std::fabs(at(pivot, j))) pivot = k;
        if (at(pivot, j) == 0.0) return 0.0;
        if (pivot != j) {
            det = -det;
            for (int m = j; m < n; ++m) std::swap(at(pivot, m), at(j, m));
        }
        det *= at(j, j);
        for (int l = j + 1; l < n; ++l) {
            const double factor = at(l, j) / at(j, j);
            if (factor == 0.0) continue;
            for (int m = j + 1; m < n; ++m) at(l, m) -= factor * at(j, m);
        }
    }
    return det;
}

constexpr int kLargestCofactorSize = 8;

} // namespace

double determinant(double* const* mat, int n)
{
    if (n <= 0) return 0.0;
    if (!mat || anyNullRow(n, mat)) return std::nan("");
    if (n <= kLargestCofactorSize) return cofactorDeterminant(mat, 0, n, (1u << n) - 1);
    return luDeterminant(mat, n);
}

} // namespace vx::numerics
