#include "numerics/surface_spline.h"

#include "numerics/alloc_list.h"
#include "numerics/packed_symmetric.h"

#include <climits>
#include <cmath>
#include <cstddef>

namespace vx::numerics {

namespace {

double kernel(double squaredDistance, int m)
{
    if (squaredDistance == 0.0) return 0.0;
    return std::pow(squaredDistance, m - 1) * std::log(squaredDistance);
}

double squaredDistance(double xa, double ya, double xb, double yb)
{
    return (xa - xb) * (xa - xb) + (ya - yb) * (ya - yb);
}

// Element (r, c), c <= r, of the lower triangle stored row by row.
std::size_t packedIndex(std::size_t r, std::size_t c)
{
    return r * (r - 1) / 2 + c;
}

// The exponents of x and y of the M monomials (1-based), in the order of the
// coefficients.
void fillExponents(int m, int* xPower, int* yPower)
{
    int k = 1;
    for (int degree = 0; degree < m; ++degree) {
        for (int a = degree; a >= 0; --a) {
            xPower[k] = a;
            yPower[k] = degree - a;
            ++k;
        }
    }
}

// Rows n+1 … n+M: each monomial at the points, derived from an earlier row by
// one more factor y (or x for a pure power of x).
void fillPolynomialRows(int n, int monomials, const double* x, const double* y, const int* xPower, const int* yPower,
                        double* ap)
{
    const auto un = static_cast<std::size_t>(n);
    for (std::size_t j = 1; j <= un; ++j) ap[packedIndex(un + 1, j)] = 1.0;
    for (int k = 2; k <= monomials; ++k) {
        const bool byY = yPower[k] > 0;
        const int parentX = byY ? xPower[k] : xPower[k] - 1;
        const int parentY = byY ? yPower[k] - 1 : 0;
        int parent = k - 1;
        while (xPower[parent] != parentX || yPower[parent] != parentY) --parent;
        const double* factor = byY ? y : x;
        const std::size_t row = un + static_cast<std::size_t>(k);
        const std::size_t parentRow = un + static_cast<std::size_t>(parent);
        for (std::size_t j = 1; j <= un; ++j) ap[packedIndex(row, j)] = ap[packedIndex(parentRow, j)] * factor[j];
    }
}

// Rows 1 … n: the kernel between point pairs and the smoothing diagonal.
// Returns false at the first non-positive weight when smoothing is on.
bool fillRadialRows(int n, const double* x, const double* y, int m, double lambda, const double* w, double* ap)
{
    for (int i = 1; i <= n; ++i) {
        const auto ui = static_cast<std::size_t>(i);
        for (int j = 1; j < i; ++j)
            ap[packedIndex(ui, static_cast<std::size_t>(j))] = kernel(squaredDistance(x[j], y[j], x[i], y[i]), m);
        if (lambda != 0.0) {
            if (!(w[i] > 0.0)) return false;
            ap[packedIndex(ui, ui)] = lambda / w[i];
        }
    }
    return true;
}

} // namespace

int SurfaceSplineFit(int n, const double* x, const double* y, const double* f, int m, double lambda, const double* w,
                     double* coef)
{
    if (n < 1 || m < 1 || !x || !y || !f || !coef || (lambda != 0.0 && !w)) return surface_spline::invalidArguments;

    // The factorisation indexes the packed matrix with int offsets.
    const std::size_t monomials = static_cast<std::size_t>(m) * (static_cast<std::size_t>(m) + 1) / 2;
    const std::size_t size = static_cast<std::size_t>(n) + monomials;
    if (size > INT_MAX || size * (size + 1) / 2 > INT_MAX) return surface_spline::outOfMemory;
    const int M = static_cast<int>(monomials);
    const int N = static_cast<int>(size);

    ScopedAllocList list(AllocList::create());
    auto* ap = static_cast<double*>(AllocList::allocate(list.get(), AllocList::doubleArray, size * (size + 1) / 2 + 1, 0));
    auto* pivots = static_cast<int*>(AllocList::allocate(list.get(), AllocList::sizedArray, size + 1, sizeof(int)));
    if (!AllocList::ok(list.get())) return surface_spline::outOfMemory;

    {
        ScopedAllocList exponentList(AllocList::create());
        auto* xPower = static_cast<int*>(AllocList::allocate(exponentList.get(), AllocList::sizedArray, monomials + 1, sizeof(int)));
        auto* yPower = static_cast<int*>(AllocList::allocate(exponentList.get(), AllocList::sizedArray, monomials + 1, sizeof(int)));
        if (!AllocList::ok(exponentList.get())) return surface_spline::outOfMemory;
        fillExponents(m, xPower, yPower);
        fillPolynomialRows(n, M, x, y, xPower, yPower, ap);
    }
    if (!fillRadialRows(n, x, y, m, lambda, w, ap)) return surface_spline::badWeight;

    double rcond = 0.0;
    if (!packedSymmetricFactorWithCondition(ap, N, pivots, rcond)) return surface_spline::outOfMemory;
    if (1.0 + rcond == 1.0) return surface_spline::singular;

    for (int i = 1; i <= n; ++i) coef[i] = f[i];
    for (int i = n + 1; i <= N; ++i) coef[i] = 0.0;
    packedSymmetricSolve(ap, N, pivots, coef);
    return surface_spline::fitted;
}

double SurfaceSplineValue(double x0, double y0, int n, int m, const double* x, const double* y, const double* coef)
{
    double value = coef[n + 1];
    int k = n + 2;
    for (int degree = 1; degree < m; ++degree) {
        for (int a = degree; a >= 0; --a) value += coef[k++] * std::pow(x0, a) * std::pow(y0, degree - a);
    }
    for (int i = 1; i <= n; ++i) {
        const double s = squaredDistance(x[i], y[i], x0, y0);
        if (s != 0.0) value += coef[i] * kernel(s, m);
    }
    return value;
}

} // namespace vx::numerics
