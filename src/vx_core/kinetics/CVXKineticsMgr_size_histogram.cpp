// Histogram of a precipitate's size classes, as the size-distribution plots
// show it.
#include "kinetics/CVXKineticsMgr.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

bool CVXKineticsMgr::GetSizeDistributionHistogram(double* centres, double* values, int bins, double lower,
                                                  double upper, bool scaleRadius, int normMode, bool volume) const
{
    const int n = next_particle_index;
    if (!centres || !values || bins < 1 || n < 1 || n > PrecData.Rows() || PrecData.Cols() < kLeadingSizeClassColumns)
        return false;

    double smallest = std::numeric_limits<double>::infinity();
    double largest = -smallest;
    double number = 0.0;
    double radiusSum = 0.0;
    for (int c = 0; c < n; ++c) {
        const double r = PrecData(c, 0);
        const double N = PrecData(c, 1);
        smallest = std::min(smallest, r);
        largest = std::max(largest, r);
        number += N;
        radiusSum += r * N;
    }
    // One radius gives no width to divide into bins.
    if (!(largest > smallest)) return false;

    double scale = 1.0;
    if (scaleRadius) {
        const double mean = radiusSum / (number > 0.0 ? number : 1.0);
        if (!(mean > 0.0)) return false;
        scale = 1.0 / mean;
    }
    const double from = lower < 0.0 ? smallest * scale : lower;
    const double to = upper < 0.0 ? largest * scale : upper;
    if (!(to > from) || !std::isfinite(to - from)) return false;
    const double width = (to - from) / bins;

    std::fill(values, values + bins, 0.0);
    for (int c = 0; c < n; ++c) {
        const double r = PrecData(c, 0);
        const double a = r * scale;
        if (!(a >= from && a <= to)) continue;
        // Bins are closed on the right; the first also takes its left edge.
        const int j = std::clamp(static_cast<int>(std::ceil((a - from) / width)) - 1, 0, bins - 1);
        const double N = PrecData(c, 1);
        values[j] += volume ? 4.0 / 3.0 * std::numbers::pi * r * r * r * N : N;
    }
    for (int j = 0; j < bins; ++j) centres[j] = from + (j + 0.5) * width;

    if (normMode == 1 || normMode == 2) {
        double sum = 0.0;
        for (int j = 0; j < bins; ++j) sum += values[j];
        const double divisor = (sum != 0.0 ? sum : 1.0) * (normMode == 2 ? width : 1.0);
        for (int j = 0; j < bins; ++j) values[j] /= divisor;
    }
    return true;
}
