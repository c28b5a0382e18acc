// The size-distribution histogram of a precipitate through its export: bins,
// bounds, scaled radii, volume fractions, normalisation and the cases that
// give no histogram.
#include "../gibbs/gibbs_fixture.h"

#include "api/vx_core.h"

#include <numbers>
#include <string>
#include <vector>

namespace vx::test {
namespace {

// Four size classes; radius in nm and number density in 1/m^3.
struct SizeClass
{
    double radiusNm;
    double number;
};
const std::vector<SizeClass> kClasses{{1.0, 1e20}, {1.5, 2e20}, {2.6, 3e20}, {4.0, 4e20}};
// Number-weighted mean radius: (1 + 3 + 7.8 + 16) / 10 nm.
constexpr double kMeanNm = 2.78;

constexpr double kNm = 1e-9;
// Volume fraction of a class: 4/3 pi r^3 N.
double volumeOf(double radiusNm, double number)
{
    const double r = radiusNm * kNm;
    return 4.0 / 3.0 * std::numbers::pi * r * r * r * number;
}

struct HistogramCase
{
    const char* name;
    double lower, upper;
    int scaled, normalise, volume;
    std::vector<double> centres; // three bins
    std::vector<double> values;
};

const std::vector<HistogramCase>& Cases()
{
    static const std::vector<HistogramCase> cases{
        // 1 to 4 nm in 1 nm bins; the smallest class lies on the left edge.
        {"automatic bounds", -1.0, -1.0, 0, 0, 0, {1.5 * kNm, 2.5 * kNm, 3.5 * kNm}, {3e20, 3e20, 4e20}},
        // 2 to 4 nm: the two smallest classes lie below and are not counted.
        {"lower bound given", 2 * kNm, -1.0, 0, 0, 0,
         {(2.0 + 1.0 / 3.0) * kNm, 3.0 * kNm, (3.0 + 2.0 / 3.0) * kNm}, {3e20, 0.0, 4e20}},
        {"upper bound given", -1.0, 3 * kNm, 0, 0, 0,
         {(1.0 + 1.0 / 3.0) * kNm, 2.0 * kNm, (2.0 + 2.0 / 3.0) * kNm}, {3e20, 0.0, 3e20}},
        {"volume fractions", -1.0, -1.0, 0, 0, 1, {1.5 * kNm, 2.5 * kNm, 3.5 * kNm},
         {volumeOf(1.0, 1e20) + volumeOf(1.5, 2e20), volumeOf(2.6, 3e20), volumeOf(4.0, 4e20)}},
        {"scaled radii", -1.0, -1.0, 1, 0, 0, {1.5 / kMeanNm, 2.5 / kMeanNm, 3.5 / kMeanNm}, {3e20, 3e20, 4e20}},
        // Bounds in units of the mean radius: 0.5 to 1.5 takes 1.5, 2.6, 4 nm.
        {"scaled radii, bounds given", 0.5, 1.5, 1, 0, 0, {2.0 / 3.0, 1.0, 4.0 / 3.0}, {2e20, 3e20, 4e20}},
        {"divided by the sum", -1.0, -1.0, 0, 1, 0, {1.5 * kNm, 2.5 * kNm, 3.5 * kNm}, {0.3, 0.3, 0.4}},
        {"divided by the sum and the width", -1.0, -1.0, 0, 2, 0, {1.5 * kNm, 2.5 * kNm, 3.5 * kNm},
         {0.3 / kNm, 0.3 / kNm, 0.4 / kNm}},
    };
    return cases;
}

class ParticleDistribution : public GibbsTest
{
protected:
    void SetUp() override
    {
        GibbsTest::SetUp();
        ASSERT_TRUE(Read(QString::fromUtf8(VX_TESTS_DIR) + "/vx_core/gibbs/fixtures/fe_c_sets.tdb"));
        phase_ = Phases().front();
        SetClasses(kClasses);
    }

    // The classes in use; two spare rows stay allocated behind them.
    void SetClasses(const std::vector<SizeClass>& classes)
    {
        CVXKineticsMgr& kin = phase_->KinMgr;
        kin.SetNumSizeClasses(static_cast<int>(classes.size()) + 2);
        kin.SizePrecipitateArrays();
        for (size_t c = 0; c < classes.size(); ++c) {
            kin.PrecData(static_cast<int>(c), 0) = classes[c].radiusNm * kNm;
            kin.PrecData(static_cast<int>(c), 1) = classes[c].number;
        }
        kin.next_particle_index = static_cast<int>(classes.size());
    }

    CVXPhase* phase_ = nullptr;
};

TEST_F(ParticleDistribution, BinsHoldTheClassesWhoseRadiusFallsInThem)
{
    for (const HistogramCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        std::vector<double> histogram(6, -1.0);
        ASSERT_EQ(VXC_GetParticleDistribution(phase_, histogram.data(), 3, c.lower, c.upper, c.scaled, c.normalise,
                                              c.volume),
                  1);
        for (int j = 0; j < 3; ++j) {
            EXPECT_NEAR(histogram[j], c.centres[j], 1e-12 * c.centres[j]) << "centre " << j;
            EXPECT_NEAR(histogram[3 + j], c.values[j], 1e-12 * c.values[j]) << "value " << j;
        }
    }
}

TEST_F(ParticleDistribution, NoHistogramWithoutWidthOrClasses)
{
    std::vector<double> histogram(4, -1.0);
    const auto untouched = [&] { return histogram == std::vector<double>(4, -1.0); };
    const auto get = [&](double lower, double upper) {
        return VXC_GetParticleDistribution(phase_, histogram.data(), 2, lower, upper, 0, 0, 0);
    };

    EXPECT_EQ(get(3 * kNm, 2 * kNm), 0); // upper bound below the lower one
    EXPECT_EQ(VXC_GetParticleDistribution(phase_, histogram.data(), 0, -1.0, -1.0, 0, 0, 0), 0);
    EXPECT_EQ(VXC_GetParticleDistribution(phase_, nullptr, 2, -1.0, -1.0, 0, 0, 0), 0);
    EXPECT_TRUE(untouched());

    SetClasses({{2.0, 1e20}, {2.0, 3e20}});
    EXPECT_EQ(get(-1.0, -1.0), 0);
    EXPECT_EQ(get(1 * kNm, 3 * kNm), 0);
    SetClasses({});
    EXPECT_EQ(get(-1.0, -1.0), 0);
    EXPECT_TRUE(untouched());

    printed_.Clear();
    EXPECT_EQ(VXC_GetParticleDistribution(nullptr, histogram.data(), 2, -1.0, -1.0, 0, 0, 0), 0);
    EXPECT_NE(printed_.In(vx::io::Error).find("invalid phase"), std::string::npos) << printed_.All();
    EXPECT_TRUE(untouched());
}

} // namespace
} // namespace vx::test
