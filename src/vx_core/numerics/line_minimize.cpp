#include "numerics/line_minimize.h"

#include "numerics/numerics.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace vx::numerics {

namespace {

constexpr double kGoldenRatio = 1.618034;
constexpr double kGoldenSection = 0.381966011;
// Brent's method ends on its tolerance long before this; the cap only stops
// a search that a zero absolute tolerance or a non-finite bracket would keep
// going forever.
constexpr int kMaxBrentIterations = 10000;

struct LinePoint
{
    double s;
    double f;
};

class Line
{
public:
    Line(Objective objective, int n, const double* p, const double* d, double* t)
        : objective_(objective)
        , n_(n)
        , p_(p)
        , d_(d)
        , t_(t)
    {
    }

    double operator()(double s) const
    {
        for (int i = 0; i < n_; ++i) t_[i] = p_[i] + s * d_[i];
        return objective_(t_, 0);
    }

private:
    Objective objective_;
    int n_;
    const double* p_;
    const double* d_;
    double* t_;
};

// Walks away from `previous` through `current` by growing golden-ratio steps
// while the values fall; gives the bracket ends and the best point.
void walk(const Line& line, LinePoint previous, LinePoint current, double& a, double& b, LinePoint& best)
{
    for (;;) {
        const double s = current.s + kGoldenRatio * (current.s - previous.s);
        const LinePoint next{s, line(s)};
        if (!(next.f < current.f) || !std::isfinite(next.s)) {
            a = std::min(next.s, previous.s);
            b = std::max(next.s, previous.s);
            best = current;
            return;
        }
        previous = current;
        current = next;
    }
}

LinePoint brent(const Line& line, double a, double b, LinePoint best, double tol, double zeps)
{
    LinePoint x = best;
    LinePoint w = best;
    LinePoint v = best;
    double e = 0.0;
    double step = 0.0;
    for (int iteration = 0; iteration < kMaxBrentIterations; ++iteration) {
        const double xm = 0.5 * (a + b);
        const double tol1 = std::fabs(x.s) * tol + zeps;
        const double tol2 = 2.0 * tol1;
        const auto golden = [&] {
            e = x.s < xm ? b - x.s : a - x.s;
            step = kGoldenSection * e;
        };
        if (std::fabs(e) <= tol1) {
            golden();
        } else {
            const double r = (x.s - w.s) * (x.f - v.f);
            double q = (x.s - v.s) * (x.f - w.f);
            double s = (x.s - v.s) * q - (x.s - w.s) * r;
            q = 2.0 * (q - r);
            if (q > 0.0) s = -s;
            q = std::fabs(q);
            const double previous = e;
            e = step;
            if (std::fabs(s) >= std::fabs(0.5 * q * previous) || s <= q * (a - x.s) || s >= q * (b - x.s)) {
                golden();
            } else {
                step = s / q;
                const double u = x.s + step;
                if (u - a < tol2 || b - u < tol2) step = xm - x.s >= 0.0 ? tol1 : -tol1;
            }
        }
        const double us = std::fabs(step) >= tol1 ? x.s + step : (step > 0.0 ? x.s + tol1 : x.s - tol1);
        const LinePoint u{us, line(us)};
        if (u.f <= x.f) {
            if (u.s >= x.s)
                a = x.s;
            else
                b = x.s;
            v = w;
            w = x;
            x = u;
        } else {
            if (u.s < x.s)
                a = u.s;
            else
                b = u.s;
            if (u.f <= w.f || w.s == x.s) {
                v = w;
                w = u;
            } else if (u.f <= v.f || v.s == x.s || v.s == w.s) {
                v = u;
            }
        }
        const double newTol2 = 2.0 * (std::fabs(x.s) * tol + zeps);
        if (std::fabs(x.s - 0.5 * (a + b)) <= newTol2 - 0.5 * (b - a)) break;
    }
    return x;
}

} // namespace

double LineMinimize(Objective objective, int n, double* p, double* d, double* t, double h, int digits, double zeps)
{
    const double fstart = objective(p, 0);
    const double length = l2norm(n, d);
    // Without a direction there is no line to search.
    if (length == 0.0) return fstart;
    for (int i = 0; i < n; ++i) d[i] /= length;
    const double tol = std::pow(10.0, -digits / 2.0);

    const Line line(objective, n, p, d, t);
    const LinePoint start{0.0, fstart};
    const LinePoint plus{0.5 * h, line(0.5 * h)};
    const LinePoint minus{-0.5 * h, line(-0.5 * h)};

    double a = minus.s;
    double b = plus.s;
    LinePoint best = start;
    if (minus.f < fstart)
        walk(line, start, minus, a, b, best);
    else if (plus.f < fstart)
        walk(line, start, plus, a, b, best);
    if (a > b) std::swap(a, b);

    const LinePoint minimum = brent(line, a, b, best, tol, zeps);
    if (minimum.f < fstart)
        for (int i = 0; i < n; ++i) p[i] += minimum.s * d[i];
    return minimum.f;
}

} // namespace vx::numerics
