#pragma once

#include <algorithm>

namespace vx::phase {

// How far a Newton step d (subtracted: y_new = y - d) of a site fraction y
// overshoots what one iteration may move it: a step away from the nearer
// bound may bring y up to 0.85 of the way to the other bound, a step towards
// it only 0.999 of the remaining distance (with eps, the smallest site
// fraction, as the floor for tiny values). The whole step is divided by the
// largest ratio above 1.
inline double SiteFractionStepRatio(double y, double d, double eps)
{
    const double b = std::min(y, 1.0 - y);
    if ((y <= 0.5 && d <= 0.0) || (y >= 0.5 && d >= 0.0)) return d / (0.85 - b);
    double limit = 0.999 * b;
    if (limit < eps) limit = eps < b ? eps : 1e-12;
    return d / limit;
}

} // namespace vx::phase
