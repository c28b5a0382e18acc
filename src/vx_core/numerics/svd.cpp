#include "numerics/svd.h"

#include "common/export_guard.h"
#include "numerics/vxs.h"

#include <cmath>
#include <cstddef>

namespace vx::numerics {

namespace {

// The two storage forms share one implementation, so both give bit-identical
// results for the same data.
struct RowMatrix {
    double* const* rows;
    double& operator()(int i, int j) const { return rows[i][j]; }
};

struct DenseMatrix {
    double* data;
    int columns;
    double& operator()(int i, int j) const
    {
        return data[static_cast<std::size_t>(i) * static_cast<std::size_t>(columns) + static_cast<std::size_t>(j)];
    }
};

// Negative root for a non-negative leading entry: the Householder vector's
// leading entry f - g then adds magnitudes and cannot cancel.
double householderRoot(double sumOfSquares, double leading)
{
    const double root = std::sqrt(sumOfSquares);
    return leading >= 0.0 ? -root : root;
}

// Length of (p, q) and the rotation taking it to (length, 0). A rotation of
// length exactly 0 has no direction: the previous cosine and sine stay.
double rotation(double p, double q, double& c, double& s)
{
    const double length = std::sqrt(p * p + q * q);
    if (length != 0.0) {
        c = p / length;
        s = q / length;
    }
    return length;
}

// Householder reduction to upper bidiagonal form. w receives the diagonal,
// rv the super-diagonal (rv[i] couples columns i-1 and i, rv[0] = 0). Returns
// the norm used by the negligibility tests of the QR sweeps.
template <class Matrix>
double bidiagonalize(int m, int n, Matrix a, double* rv, double* w)
{
    double g = 0.0;
    double scale = 0.0;
    double anorm = 0.0;
    for (int i = 0; i < n; ++i) {
        const int l = i + 1;
        rv[i] = scale * g;

        // Column i, rows i … m-1.
        g = scale = 0.0;
        for (int k = i; k < m; ++k) scale += std::fabs(a(k, i));
        if (scale != 0.0) {
            double s = 0.0;
            for (int k = i; k < m; ++k) {
                a(k, i) /= scale;
                s += a(k, i) * a(k, i);
            }
            const double f = a(i, i);
            g = householderRoot(s, f);
            const double h = f * g - s;
            a(i, i) = f - g;
            for (int j = l; j < n; ++j) {
                double t = 0.0;
                for (int k = i; k < m; ++k) t += a(k, i) * a(k, j);
                const double factor = t / h;
                for (int k = i; k < m; ++k) a(k, j) += factor * a(k, i);
            }
            for (int k = i; k < m; ++k) a(k, i) *= scale;
        }
        w[i] = scale * g;

        // Row i, columns i+1 … n-1. rv[l …] serves as scratch until the next
        // column stores its super-diagonal value there.
        g = scale = 0.0;
        if (i < m && i != n - 1) {
            for (int k = l; k < n; ++k) scale += std::fabs(a(i, k));
            if (scale != 0.0) {
                double s = 0.0;
                for (int k = l; k < n; ++k) {
                    a(i, k) /= scale;
                    s += a(i, k) * a(i, k);
                }
                const double f = a(i, l);
                g = householderRoot(s, f);
                const double h = f * g - s;
                a(i, l) = f - g;
                for (int k = l; k < n; ++k) rv[k] = a(i, k) / h;
                for (int j = l; j < m; ++j) {
                    double t = 0.0;
                    for (int k = l; k < n; ++k) t += a(j, k) * a(i, k);
                    for (int k = l; k < n; ++k) a(j, k) += t * rv[k];
                }
                for (int k = l; k < n; ++k) a(i, k) *= scale;
            }
        }
        const double size = std::fabs(w[i]) + std::fabs(rv[i]);
        if (size > anorm) anorm = size;
    }
    return anorm;
}

// Builds V from the row transformations stored in the rows of a.
template <class Matrix>
void accumulateRight(int n, Matrix a, const double* rv, Matrix v)
{
    double g = 0.0;
    int l = n;
    for (int i = n - 1; i >= 0; --i) {
        if (i < n - 1) {
            if (g != 0.0) {
                // Two divisions avoid an underflow of a(i, l)·g.
                for (int j = l; j < n; ++j) v(j, i) = (a(i, j) / a(i, l)) / g;
                for (int j = l; j < n; ++j) {
                    double t = 0.0;
                    for (int k = l; k < n; ++k) t += a(i, k) * v(k, j);
                    for (int k = l; k < n; ++k) v(k, j) += t * v(k, i);
                }
            }
            for (int j = l; j < n; ++j) v(i, j) = v(j, i) = 0.0;
        }
        v(i, i) = 1.0;
        g = rv[i];
        l = i;
    }
}

// Turns the column transformations stored in a into U.
template <class Matrix>
void accumulateLeft(int m, int n, Matrix a, const double* w)
{
    for (int i = n - 1; i >= 0; --i) {
        const int l = i + 1;
        double g = w[i];
        for (int j = l; j < n; ++j) a(i, j) = 0.0;
        if (g != 0.0) {
            g = 1.0 / g;
            for (int j = l; j < n; ++j) {
                double t = 0.0;
                for (int k = l; k < m; ++k) t += a(k, i) * a(k, j);
                const double f = (t / a(i, i)) * g;
                for (int k = i; k < m; ++k) a(k, j) += f * a(k, i);
            }
            for (int j = i; j < m; ++j) a(j, i) *= g;
        } else {
            for (int j = i; j < m; ++j) a(j, i) = 0.0;
        }
        a(i, i) += 1.0;
    }
}

// Applies the plane rotation (c, s) to columns p and q of an r-row matrix.
template <class Matrix>
void rotateColumns(Matrix mat, int rows, int p, int q, double c, double s)
{
    for (int j = 0; j < rows; ++j) {
        const double y = mat(j, p);
        const double z = mat(j, q);
        mat(j, p) = y * c + z * s;
        mat(j, q) = z * c - y * s;
    }
}

// Implicitly shifted QR sweeps on the bidiagonal form until every
// super-diagonal value is negligible against anorm; the tests are exact
// floating-point equalities. A value that has not converged after 30 sweeps
// is left as it is.
template <class Matrix>
void diagonalize(int m, int n, Matrix a, double* rv, Matrix v, double* w, double anorm)
{
    constexpr int maxSweeps = 30;
    for (int k = n - 1; k >= 0; --k) {
        for (int sweep = 0;; ++sweep) {
            // Find the largest l at which the form splits (rv[l] negligible)
            // or at which w[l-1] is negligible and rv[l] must be cancelled.
            // rv[0] is always 0, so l = 0 always splits.
            int l = k;
            bool cancel = true;
            for (; l >= 0; --l) {
                if (l == 0 || std::fabs(rv[l]) + anorm == anorm) {
                    cancel = false;
                    break;
                }
                if (std::fabs(w[l - 1]) + anorm == anorm) break;
            }
            if (cancel) {
                const int nm = l - 1;
                double c = 0.0;
                double s = 1.0;
                for (int i = l; i <= k; ++i) {
                    const double f = s * rv[i];
                    rv[i] = c * rv[i];
                    if (std::fabs(f) + anorm == anorm) break;
                    const double g = w[i];
                    const double h = rotation(g, -f, c, s);
                    w[i] = h;
                    rotateColumns(a, m, nm, i, c, s);
                }
            }
            const double z = w[k];
            if (l == k) {
                if (z < 0.0) {
                    w[k] = -z;
                    for (int j = 0; j < n; ++j) v(j, k) = -v(j, k);
                }
                break;
            }
            if (sweep == maxSweeps) break;

            // Shift from the trailing 2×2 block.
            const int nm = k - 1;
            double x = w[l];
            double y = w[nm];
            double g = rv[nm];
            double h = rv[k];
            double f = ((y - z) * (y + z) + (g - h) * (g + h)) / (2.0 * h * y);
            g = std::sqrt(f * f + 1.0);
            f = ((x - z) * (x + z) + h * ((y / (f + (f >= 0.0 ? g : -g))) - h)) / x;

            // One QR sweep from l to k.
            double c = 1.0;
            double s = 1.0;
            for (int j = l; j <= nm; ++j) {
                const int i = j + 1;
                g = rv[i];
                y = w[i];
                h = s * g;
                g = c * g;
                rv[j] = rotation(f, h, c, s);
                f = x * c + g * s;
                g = g * c - x * s;
                h = y * s;
                y *= c;
                rotateColumns(v, n, j, i, c, s);
                w[j] = rotation(f, h, c, s);
                f = c * g + s * y;
                x = c * y - s * g;
                rotateColumns(a, m, j, i, c, s);
            }
            rv[l] = 0.0;
            rv[k] = f;
            w[k] = x;
        }
    }
}

template <class Matrix>
void decomposeAndSolve(int m, int n, Matrix a, double* b, double* x, Matrix v, double* w)
{
    // x is the super-diagonal until the solve needs it.
    const double anorm = bidiagonalize(m, n, a, x, w);
    accumulateRight(n, a, x, v);
    accumulateLeft(m, n, a, w);
    diagonalize(m, n, a, x, v, w, anorm);

    double wmax = 0.0;
    for (int j = 0; j < n; ++j)
        if (w[j] > wmax) wmax = w[j];
    const double wmin = 1e-12 * wmax;
    for (int j = 0; j < n; ++j)
        if (w[j] < wmin) w[j] = 0.0;

    // x = V·diag(1/w)·Uᵀ·b, dropping the directions of zero singular values.
    for (int j = 0; j < n; ++j) {
        double t = 0.0;
        if (w[j] != 0.0) {
            for (int i = 0; i < m; ++i) t += a(i, j) * b[i];
            t /= w[j];
        }
        x[j] = t;
    }
    for (int j = 0; j < n; ++j) b[j] = x[j];
    for (int j = 0; j < n; ++j) {
        double t = 0.0;
        for (int k = 0; k < n; ++k) t += v(j, k) * b[k];
        x[j] = t;
    }
}

bool hasRows(double* const* rows, int count)
{
    if (!rows) return false;
    for (int i = 0; i < count; ++i)
        if (!rows[i]) return false;
    return true;
}

} // namespace

int svdSolve(int m, int n, double* const* a, double* b, double* x, double* const* v, double* w)
{
    if (m < n) return 1;
    if (n < 1) return 0;
    if (!hasRows(a, m) || !hasRows(v, n) || !b || !x || !w) return 1;
    decomposeAndSolve(m, n, RowMatrix{a}, b, x, RowMatrix{v}, w);
    return 0;
}

int svdSolveDense(int m, int n, double* a, double* b, double* x, double* v, double* w)
{
    if (m < n) return 1;
    if (n < 1) return 0;
    if (!a || !b || !x || !v || !w) return 1;
    decomposeAndSolve(m, n, DenseMatrix{a, n}, b, x, DenseMatrix{v, n}, w);
    return 0;
}

} // namespace vx::numerics

int VXS_svd(int m, int n, double** a, double* b, double* x, double** v, double* w)
{
    return common::exports::guardedExport("VXS_svd", 1, [&] { return vx::numerics::svdSolve(m, n, a, b, x, v, w); });
}

int VXS_svd1(int m, int n, double* a, double* b, double* x, double* v, double* w)
{
    return common::exports::guardedExport("VXS_svd1", 1, [&] { return vx::numerics::svdSolveDense(m, n, a, b, x, v, w); });
}
