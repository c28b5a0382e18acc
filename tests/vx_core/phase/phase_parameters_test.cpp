#include "phase_fixture.h"

#include "app/CVX_coreApp.h"

#include <cmath>

namespace {

using vx::test::PhaseTest;

// Mobility parameters reach the per-element sums through the phase's own
// managers; an order-disorder phase keeps only what ordering adds.
class MobilitySums : public PhaseTest
{
protected:
    void SetUp() override
    {
        PhaseTest::SetUp();
        const QString path = dir_.filePath("mobility.ddb");
        vx::test::writeFile(path, "PARAMETER MQ(A1&NI,NI:VA) 298.15 -287000; 6000 N !\n"
                                  "PARAMETER MQ(A1&NI,AL:VA) 298.15 -284000; 6000 N !\n"
                                  "PARAMETER MF(A1&AL,AL:VA) 298.15 -50; 6000 N !\n"
                                  "PARAMETER MQ(L12&NI,AL:NI:NI:NI:VA) 298.15 -4000; 6000 N !\n"
                                  "DIFFUSION MAGNETIC A1 ALPHA=0.3 ALPHA2(NI)=0.5 !\n");
        ASSERT_TRUE(data_.OpenDatabaseFile(path, CVXDataMgr::Diffusion));
        data_.SetStatusFlag(CVXDataMgr::DiffusionRead, true);
        Select({"VA", "C", "AL", "NI"}, "NI");
    }

    // The phase, looked up in the default system by name while its data are
    // set up.
    void SetupInDefaultSystem(CVXPhase& phase)
    {
        CVXGibbs& system = CVX_coreApp::instance().defaultGibbs;
        const CVXPhaseHandle saved = system.PhaseList;
        system.PhaseList = &phase;
        phase.SetupDiffusionData(nullptr);
        system.PhaseList = saved;
    }
};

TEST_F(MobilitySums, SumsFollowTheSiteFractions)
{
    auto phase = MakeNumbered(DatabaseRecord("A1"));
    phase->y(0, 0) = 0.3; // AL
    phase->y(0, 1) = 0.7; // NI
    phase->y(1, 1) = 1.0; // VA
    SetupInDefaultSystem(*phase);

    ASSERT_EQ(phase->DiffusionFunctions.GetSize(), gibbs_.GetNumElements());
    EXPECT_EQ(phase->DiffusionFunctions[El("NI")]->GetSize(), 2);
    EXPECT_NEAR(phase->mq_sum[El("NI")], 0.7 * -287000.0 + 0.3 * -284000.0, 1e-8);
    EXPECT_NEAR(phase->mf_sum[El("AL")], 0.3 * -50.0, 1e-12);
    EXPECT_EQ(phase->mq_sum[El("AL")], 0.0);
    EXPECT_EQ(phase->MagneticAlpha, 0.3);
    EXPECT_EQ(phase->MagneticAlpha2[El("NI")], 0.5);
    EXPECT_EQ(data_.GetLinkMode(), 0); // restored after linking

    phase->RemoveDiffusionData();
    EXPECT_EQ(phase->DiffusionFunctions.GetSize(), 0);
}

TEST_F(MobilitySums, OrderedParametersAtTheDisorderedStateCancel)
{
    auto phase = MakeNumbered(DatabaseRecord("L12"));
    // Disordered: every merged sublattice holds 25 % AL.
    for (int s = 0; s < 4; ++s) {
        phase->y(s, 0) = 0.25;
        phase->y(s, 1) = 0.75;
    }
    phase->y(4, 1) = 1.0;
    SetupInDefaultSystem(*phase);
    EXPECT_NEAR(phase->mq_sum[El("NI")], 0.0, 1e-9);

    // Fully ordered AL on the first sublattice: the end member's value less
    // its value at the disordered fractions (0.25 x 0.75^3 of it).
    phase->y(0, 0) = 1.0;
    phase->y(0, 1) = 0.0;
    for (int s = 1; s < 4; ++s) {
        phase->y(s, 0) = 0.0;
        phase->y(s, 1) = 1.0;
    }
    phase->CalcDiffusionData();
    EXPECT_NEAR(phase->mq_sum[El("NI")], -4000.0 * (1.0 - 0.25 * std::pow(0.75, 3)), 1e-9);
    // The subtraction pass leaves the site fractions as they were.
    EXPECT_EQ(phase->y(0, 0), 1.0);
    EXPECT_EQ(phase->y(1, 0), 0.0);
}

} // namespace
