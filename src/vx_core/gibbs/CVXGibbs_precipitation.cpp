#include "gibbs/CVXGibbs.h"

#include "phase/CVXPhase.h"
#include "precipitation/CVXPrecipitationDomain.h"

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace {

constexpr double kSphere = 4.0 / 3.0 * std::numbers::pi;

// The cumulative Wagner distribution of interface-controlled growth on
// rho = i / 999999.5, i = 0 .. 1999998 (rho in [0, 2)). Built once, on first
// use; the static initialisation makes concurrent first calls safe.
const std::vector<double>& WagnerTable()
{
    static const std::vector<double> table = [] {
        constexpr int kPoints = 1999999;
        std::vector<double> c(kPoints);
        c[0] = 0.0;
        for (int i = 1; i < kPoints; ++i) {
            const double rho = i / 999999.5;
            c[i] = c[i - 1] + std::exp(-6.0 / (2.0 - rho)) * rho / std::pow(2.0 - rho, 5);
        }
        return c;
    }();
    return table;
}

// Radii of the Wagner distribution in descending order: the k-th radius is
// s rho at the first table point whose cumulative share reaches (k - 0.5)/n.
// The number of radii found.
int WagnerRadii(int n, double s, std::vector<double>& radii)
{
    const std::vector<double>& c = WagnerTable();
    const double total = c.back();
    int produced = 0;
    size_t i = 0;
    for (int k = 1; k <= n; ++k) {
        while (i < c.size() && n * c[i] / total < k - 0.5) ++i;
        if (i == c.size()) break;
        radii[static_cast<size_t>(n - k)] = s * (static_cast<double>(i) / 999999.5);
        ++produced;
    }
    return produced;
}

double Density(int kind, double r, double rmin, double s, double rmax, double w)
{
    switch (kind) {
    case 0: {
        const double sigma = w * rmax;
        return std::exp(-(r - s) * (r - s) / (2.0 * sigma * sigma));
    }
    case 1:
        if (r == 0.0) return 0.0;
        return std::exp(-std::pow(std::log(r / s), 2) / (2.0 * w * w)) / (w * r);
    case 2: {
        const double rho = (r - rmin) / ((rmax - rmin) / 1.5);
        if (rho >= 1.5) return 0.0;
        return 4.0 / 9.0 * rho * rho * std::pow(3.0 / (3.0 + rho), 7.0 / 3.0) *
               std::pow(1.5 / (1.5 - rho), 11.0 / 3.0) * std::exp(-rho / (1.5 - rho));
    }
    case 3: return 1.0; // one density for every radius, scaled below
    case 4: {
        const double rho = (r - rmin) / s;
        return rho / (w * w) * std::exp(-rho * rho / (2.0 * w * w));
    }
    default: return 0.0;
    }
}

} // namespace

int CVXGibbs::CreateSizeDistribution(int kind, int n, double x, double rmin, double s, double rmax, double w,
                                     CVXPhase* /*phase*/, double** out)
{
    if (!(x > 0.0) || n < 1 || kind < 0 || kind > 4 || !out) return -1;
    const size_t count = static_cast<size_t>(n);
    std::vector<double> radii(count, 0.0);
    int produced = n;
    if (kind == 3) {
        produced = WagnerRadii(n, s, radii);
    } else if (n == 1) {
        radii[0] = rmin;
    } else {
        for (size_t j = 0; j < count; ++j) radii[j] = rmin + static_cast<double>(j) * (rmax - rmin) / (n - 1);
        radii.back() = rmax; // the end of the range exactly, whatever the rounding
    }

    std::vector<double> densities(count, 0.0);
    double volume = 0.0;
    for (size_t j = 0; j < count; ++j) {
        densities[j] = Density(kind, radii[j], rmin, s, rmax, w);
        volume += kSphere * radii[j] * radii[j] * radii[j] * densities[j];
    }
    // Densities that are all zero, or not numbers, cannot be scaled to x.
    if (!(volume > 0.0) || !std::isfinite(volume)) return -1;
    const double scale = x / volume;

    auto result = std::make_unique<double[]>(2 * count);
    for (size_t j = 0; j < count; ++j) {
        result[j] = radii[j];
        result[count + j] = densities[j] * scale;
    }
    *out = result.release();
    return produced;
}

int CVXGibbs::CreatePrecipitationDomain(const char* name, CVXPhase* matrix)
{
    if (!name) return -1;
    auto domain = std::make_unique<CVXPrecipitationDomain>(this);
    domain->Name = name;
    domain->matrixPhase = GetCheckedPhase(matrix).unchecked();
    const int index = PrecipitationDomains.GetSize();
    PrecipitationDomains.SetAtGrow(index, domain.get());
    domain.release(); // owned by the list now
    emit precipitationDomainsChanged();
    return index;
}
