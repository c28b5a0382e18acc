// Initial size distributions: radius grids, the five shapes and the scaling
// to a volume fraction.
#include "../gibbs/gibbs_fixture.h"

#include <cmath>
#include <memory>
#include <numbers>
#include <thread>
#include <vector>

namespace vx::test {
namespace {

constexpr double kSphere = 4.0 / 3.0 * std::numbers::pi;

struct Distribution
{
    int count = 0;
    std::vector<double> radii;
    std::vector<double> densities;
};

Distribution Make(int kind, int n, double x, double rmin, double s, double rmax, double w)
{
    double* raw = nullptr;
    Distribution d;
    d.count = CVX_coreApp::instance().defaultGibbs.CreateSizeDistribution(kind, n, x, rmin, s, rmax, w, nullptr, &raw);
    const std::unique_ptr<double[]> owned(raw);
    if (d.count > 0) {
        d.radii.assign(raw, raw + n);
        d.densities.assign(raw + n, raw + 2 * n);
    }
    return d;
}

double VolumeFraction(const Distribution& d)
{
    double sum = 0.0;
    for (size_t i = 0; i < d.radii.size(); ++i) sum += kSphere * std::pow(d.radii[i], 3) * d.densities[i];
    return sum;
}

struct KindCase
{
    int kind;
    double rmin, s, rmax, w;
    bool ascending;
};

class SizeDistributionKindTest : public ::testing::TestWithParam<KindCase>
{
};

TEST_P(SizeDistributionKindTest, DensitiesAddUpToTheVolumeFraction)
{
    const KindCase& c = GetParam();
    const double x = 0.012;
    const int n = 50;
    const Distribution d = Make(c.kind, n, x, c.rmin, c.s, c.rmax, c.w);
    ASSERT_EQ(d.count, n);
    EXPECT_NEAR(VolumeFraction(d), x, 1e-12 * x);
    for (int i = 0; i < n; ++i) {
        EXPECT_TRUE(std::isfinite(d.densities[i])) << i;
        EXPECT_GE(d.densities[i], 0.0) << i;
        if (i > 0) {
            if (c.ascending) EXPECT_GT(d.radii[i], d.radii[i - 1]) << i;
            else EXPECT_LE(d.radii[i], d.radii[i - 1]) << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AllKinds, SizeDistributionKindTest,
                         ::testing::Values(KindCase{0, 1e-9, 3e-9, 5e-9, 0.2, true},
                                           KindCase{1, 1e-9, 3e-9, 8e-9, 0.4, true},
                                           KindCase{2, 0.0, 1e-9, 6e-9, 0.0, true},
                                           KindCase{3, 0.0, 4e-9, 0.0, 0.0, false},
                                           KindCase{4, 1e-9, 2e-9, 9e-9, 0.5, true}));

TEST(SizeDistributionTest, NormalGridPeaksAtTheMean)
{
    const Distribution d = Make(0, 5, 0.01, 1e-9, 3e-9, 5e-9, 0.2);
    ASSERT_EQ(d.count, 5);
    const double expected[] = {1e-9, 2e-9, 3e-9, 4e-9, 5e-9};
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(d.radii[i], expected[i], 1e-24);
    for (int i : {0, 1, 3, 4}) EXPECT_LT(d.densities[i], d.densities[2]) << i;
    // exp(-(r - s)^2 / (2 sigma^2)) with sigma = w rmax = 1 nm: the ratio of
    // neighbouring densities is exp(-1/2).
    EXPECT_NEAR(d.densities[1] / d.densities[2], std::exp(-0.5), 1e-14);
    EXPECT_NEAR(VolumeFraction(d), 0.01, 1e-14);
}

TEST(SizeDistributionTest, RangeEndsOfLogNormalAndLifshitzSlyozovWagner)
{
    const Distribution lsw = Make(2, 7, 0.01, 0.0, 1e-9, 3e-9, 0.0);
    ASSERT_EQ(lsw.count, 7);
    EXPECT_EQ(lsw.radii.back(), 3e-9) << "rho reaches 1.5 at rmax";
    EXPECT_EQ(lsw.densities.back(), 0.0);

    const Distribution logNormal = Make(1, 6, 0.01, 0.0, 2e-9, 5e-9, 0.3);
    ASSERT_EQ(logNormal.count, 6);
    EXPECT_EQ(logNormal.radii.front(), 0.0);
    EXPECT_EQ(logNormal.densities.front(), 0.0);
}

TEST(SizeDistributionTest, WagnerRadiiAreQuantilesOfWagnersDistribution)
{
    // Wagner's distribution for interface-controlled coarsening has the mean
    // 8/9 of the scale; midpoint quantiles of many radii average to it.
    const double s = 1e-8;
    const Distribution many = Make(3, 20000, 0.01, 0.0, s, 0.0, 0.0);
    ASSERT_EQ(many.count, 20000);
    double mean = 0.0;
    for (double r : many.radii) mean += r;
    mean /= many.radii.size();
    EXPECT_NEAR(mean / s, 8.0 / 9.0, 1e-4);
    EXPECT_LT(many.radii.front(), 2.0 * s);
    EXPECT_GE(many.radii.back(), 0.0);

    // One radius is the median: half of the distribution lies below it.
    // Simpson's rule on the density itself, independent of the table.
    auto density = [](double rho) { return rho >= 2.0 ? 0.0 : std::exp(-6.0 / (2.0 - rho)) * rho / std::pow(2.0 - rho, 5); };
    auto integral = [&](double to) {
        const int steps = 20000;
        const double h = to / steps;
        double sum = density(0.0) + density(to);
        for (int i = 1; i < steps; ++i) sum += (i % 2 ? 4.0 : 2.0) * density(i * h);
        return sum * h / 3.0;
    };
    const Distribution one = Make(3, 1, 0.01, 0.0, s, 0.0, 0.0);
    ASSERT_EQ(one.count, 1);
    EXPECT_NEAR(integral(one.radii[0] / s) / integral(2.0 - 1e-12), 0.5, 1e-5);
    EXPECT_NEAR(VolumeFraction(one), 0.01, 1e-15);
}

TEST(SizeDistributionTest, WagnerTableIsBuiltOnceForConcurrentCallers)
{
    std::vector<double> first(4);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&first, t] { first[t] = Make(3, 3, 0.01, 0.0, 1e-9, 0.0, 0.0).radii.at(0); });
    for (auto& thread : threads) thread.join();
    for (double r : first) EXPECT_EQ(r, first[0]);
}

TEST(SizeDistributionTest, SingleRadiusIsTheLowerBound)
{
    const Distribution d = Make(0, 1, 0.02, 2e-9, 3e-9, 9e-9, 0.5);
    ASSERT_EQ(d.count, 1);
    EXPECT_EQ(d.radii[0], 2e-9);
    EXPECT_NEAR(d.densities[0], 0.02 / (kSphere * 8e-27), 1e-12 * d.densities[0]);
}

TEST(SizeDistributionTest, DegenerateInputsAllocateNothing)
{
    struct Case
    {
        const char* why;
        int kind, n;
        double x, rmin, s, rmax, w;
    };
    const Case cases[] = {
        {"zero volume fraction", 0, 5, 0.0, 1e-9, 3e-9, 5e-9, 0.2},
        {"negative volume fraction", 0, 5, -0.1, 1e-9, 3e-9, 5e-9, 0.2},
        {"NaN volume fraction", 0, 5, std::nan(""), 1e-9, 3e-9, 5e-9, 0.2},
        {"unknown kind", 5, 5, 0.01, 1e-9, 3e-9, 5e-9, 0.2},
        {"negative kind", -1, 5, 0.01, 1e-9, 3e-9, 5e-9, 0.2},
        {"no radii", 0, 0, 0.01, 1e-9, 3e-9, 5e-9, 0.2},
        {"zero sum: LSW at its single radius rmin", 2, 1, 0.01, 1e-9, 3e-9, 5e-9, 0.2},
        {"zero sum: all radii 0", 4, 4, 0.01, 0.0, 1e-9, 0.0, 0.3},
        {"zero width", 0, 5, 0.01, 1e-9, 3e-9, 5e-9, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        double* out = nullptr;
        EXPECT_EQ(CVX_coreApp::instance().defaultGibbs.CreateSizeDistribution(c.kind, c.n, c.x, c.rmin, c.s, c.rmax,
                                                                              c.w, nullptr, &out),
                  -1);
        EXPECT_EQ(out, nullptr);
    }
}

} // namespace
} // namespace vx::test
