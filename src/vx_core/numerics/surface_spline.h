#pragma once

// Smoothing surface spline of polyharmonic (thin-plate) type through scattered
// points (x_i, y_i, f_i):
//
//   S(x, y) = Σ_k a_k·monomial_k(x, y) + Σ_i c_i·φ((x_i - x)² + (y_i - y)²)
//
// with φ(s) = s^(m-1)·ln s (φ(0) = 0) and the M = m(m+1)/2 monomials of total
// degree below m, ordered by degree and within a degree by falling power of
// x: 1, x, y, x², x·y, y², …
//
// All arrays are indexed from 1 (x[1] is the first point; x[0] is never
// touched). The coefficients are coef[1 … n] = c_1 … c_n followed by
// coef[n+1 … n+M] = a_1 … a_M.

namespace vx::numerics {

namespace surface_spline {
inline constexpr int fitted = 0;
// The fit's system is singular to working precision (coincident points, or
// fewer distinct points than the polynomial part needs).
inline constexpr int singular = 1;
// Smoothing is on and a weight is not positive.
inline constexpr int badWeight = 2;
inline constexpr int outOfMemory = 3;
// n or m below 1, or an array missing.
inline constexpr int invalidArguments = -1;
} // namespace surface_spline

// Fits the coefficients. lambda = 0 interpolates (the weights are then not
// read); otherwise lambda / w_i is the smoothing of point i. w and coef may
// be the same array: every weight is read before a coefficient is written.
// x, y, f and w are not changed. Returns a surface_spline code.
int SurfaceSplineFit(int n, const double* x, const double* y, const double* f, int m, double lambda, const double* w,
                     double* coef);

// S(x0, y0) for the coefficients of SurfaceSplineFit.
double SurfaceSplineValue(double x0, double y0, int n, int m, const double* x, const double* y, const double* coef);

} // namespace vx::numerics

// The library's former namespace, kept for one release.
namespace vx { namespace solver = numerics; }
