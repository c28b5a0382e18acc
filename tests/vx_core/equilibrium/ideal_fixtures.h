#pragma once

// The ideal fixtures of tests/vx_core/equilibrium/fixtures and their closed forms:
// ideal LIQUID and solids of A and B whose fusion energies are
// dG_i^fus = dS (Tm_i - T) with dS = 10 J/(mol K), Tm_A = 1000 K and
// Tm_B = 1200 K; "ideal_lens.tdb" has one solid solution SOLID (A,B),
// "simple_eutectic.tdb" the pure solids SOLA and SOLB.

#include "../gibbs/gibbs_fixture.h"

#include <QString>

#include <cmath>

namespace vx::test {

// The gas constant of the engine's energy functions, J/(mol K).
inline constexpr double kGasConstant = 8.314472145136097;
inline constexpr double kFusionEntropy = 10.0;
inline constexpr double kMeltA = 1000.0;
inline constexpr double kMeltB = 1200.0;

inline QString SolverFixture(const char* name)
{
    return QString::fromUtf8(VX_TESTS_DIR) + "/vx_core/equilibrium/fixtures/" + name;
}

// ln of the factor by which a pure solid is more stable than its liquid:
// dG_fus / RT.
inline double ReducedFusionEnergy(double Tm, double T)
{
    return kFusionEntropy * (Tm - T) / (kGasConstant * T);
}

// The two sides of the lens at T: x_i^S / x_i^L = k_i = exp(dG_i^fus / RT)
// and both phases' fractions sum to 1, so x_B^L = (1 - k_A) / (k_B - k_A).
struct LensCompositions
{
    double liquidB;
    double solidB;
};

inline LensCompositions LensAt(double T)
{
    const double kA = std::exp(ReducedFusionEnergy(kMeltA, T));
    const double kB = std::exp(ReducedFusionEnergy(kMeltB, T));
    const double liquidB = (1.0 - kA) / (kB - kA);
    return {liquidB, kB * liquidB};
}

// The lens read into the default system (reference element A), with its two
// phases and the indices of A and B.
class IdealLensTest : public GibbsTest
{
protected:
    void SetUp() override
    {
        GibbsTest::SetUp();
        ASSERT_TRUE(Read(SolverFixture("ideal_lens.tdb"), {"VA", "A", "B"}, "A")) << printed_.All();
        liquid_ = Gibbs().GetPhaseHandleByName("LIQUID", true).unchecked();
        solid_ = Gibbs().GetPhaseHandleByName("SOLID", true).unchecked();
        ASSERT_TRUE(liquid_ && solid_);
        a_ = Gibbs().GetElementIndex("A");
        b_ = Gibbs().GetElementIndex("B");
        ASSERT_GE(a_, 0);
        ASSERT_GE(b_, 0);
    }

    CVXPhase* liquid_ = nullptr;
    CVXPhase* solid_ = nullptr;
    int a_ = -1;
    int b_ = -1;
};

} // namespace vx::test
