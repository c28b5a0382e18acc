#include "phase_fixture.h"

#include "null_tracker.h"

#include <stdexcept>

namespace {

using vx::test::PhaseTest;

struct NameCase
{
    const char* base;
    int setNumber;
    int kind;
    int precipitate;
    int maxLen;
    const char* expected;
};

class PhaseName : public ::testing::TestWithParam<NameCase>
{
};

TEST_P(PhaseName, FollowsTagAndWidthRules)
{
    const NameCase& c = GetParam();
    CVXPhase phase(nullptr);
    phase.SetBaseName(c.base);
    phase.CompositionSetNumber = c.setNumber;
    phase.Kind = c.kind;
    phase.PrecipitateNumber = c.precipitate;
    EXPECT_EQ(phase.GetName(c.maxLen).toStdString(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, PhaseName,
                         ::testing::Values(NameCase{"FCC_A1", 2, 0, 0, 0, "FCC_A1#02"},
                                           NameCase{"FCC_A1", 2, 3, 0, 0, "FCC_A1#02_TS"},
                                           NameCase{"FCC_A1", 0, 10, 4, 0, "FCC_A1_P4"},
                                           NameCase{"FCC_A1", 1, 1, 0, 6, "FCC_A1#01_S"}, // kinds are never cut
                                           NameCase{"FCC_A1", 0, 2, 0, 0, "FCC_A1_T"},
                                           NameCase{"FCC_A1", 0, 7, 0, 0, "FCC_A1"}, // unknown kind: no suffix
                                           NameCase{"FCC_A1", 123, 0, 0, 0, "FCC_A1#123"},
                                           NameCase{"CEMENTITE", 1, 0, 0, 6, "CEME#01"},
                                           NameCase{"CEMENTITE", 0, 0, 0, 6, "CEMENT"},
                                           NameCase{"CEMENTITE", 3, 0, 0, 2, "CEMENTITE"},
                                           NameCase{"CEMENTITE", 0, 0, 0, 1, "CEMENTITE"},
                                           NameCase{"CEMENTITE", 0, 0, 0, 12, "CEMENTITE"},
                                           NameCase{"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", 0, 0, 0, 0,
                                                    "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345"}, // 32 characters kept
                                           NameCase{"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", 5, 10, 12, 0,
                                                    "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345#05_P"})); // bounded by the buffer

TEST(PhaseRecord, FreshPhaseIsValidAndUnnamed)
{
    CVXPhase phase(nullptr);
    EXPECT_TRUE(phase.IsValid());
    EXPECT_TRUE(phase.GetName(0).isEmpty());
    EXPECT_TRUE(phase.Parent.isNull());
    EXPECT_TRUE(phase.OriginalParent.isNull());
    EXPECT_EQ(phase.CreationIndex, -1);
    EXPECT_EQ(phase.KinMgr.myPhase.unchecked(), &phase);
    EXPECT_EQ(phase.SubstitutionalFractionSum, 1.0);
    EXPECT_EQ(phase.InvRealSites, 1.0);
    EXPECT_EQ(phase.SplitSublattice, -1);
    EXPECT_EQ(phase.MaxConstituents, -1);
    EXPECT_STREQ(phase.SiteShareExpression.GetFuncDesc(), "0.0");
}

TEST(PhaseRecord, DeletingAPhaseClearsTrackersThatPointAtIt)
{
    common::null::Tracker<CVXPhase> reference([] { return QStringLiteral("Gibbs ref phase"); });
    auto parent = std::make_unique<CVXPhase>(nullptr);
    CVXPhase child(nullptr);
    parent->SetBaseName("FCC_A1");
    reference = parent.get();
    child.Parent = parent.get();

    parent.reset();
    EXPECT_TRUE(reference.isNull());
    EXPECT_TRUE(child.Parent.isNull());
    try {
        reference.check();
        FAIL() << "a cleared reference must raise";
    } catch (const common::exc::InvalidObjectException& e) {
        EXPECT_STREQ(e.what(), "invalid phase: Gibbs ref phase");
    }
}

TEST(PhaseRecord, CopyDataFromNullSourceRaises)
{
    CVXPhase phase(nullptr);
    phase.f = 0.25;
    EXPECT_THROW(phase.CopyDataFrom(nullptr), common::exc::InvalidObjectException);
    EXPECT_EQ(phase.f, 0.25);
}

TEST_F(PhaseTest, CompositionLabelListsSubstitutionalThenInterstitialAboveTenPercent)
{
    Select({"VA", "CR", "FE", "N"});
    auto phase = Make(Record("LABEL", ":FE,CR:N,VA:", {1, 1}));
    phase->ElementStatus[El("FE")] = CVXPhase::ElementSubstitutional;
    phase->ElementStatus[El("CR")] = CVXPhase::ElementSubstitutional;
    phase->ElementStatus[El("N")] = CVXPhase::ElementInterstitial;
    phase->x[El("FE")] = 0.7;
    phase->x[El("N")] = 0.2;
    phase->x[El("CR")] = 0.1; // not above the limit
    EXPECT_STREQ(phase->UpdateCompositionLabel(), "FE70N20");

    phase->x[El("FE")] = 0.15;
    phase->x[El("CR")] = 0.65;
    EXPECT_STREQ(phase->UpdateCompositionLabel(), "CR65FE15N20");
}

TEST_F(PhaseTest, CopyDataFromTakesStateButKeepsIdentity)
{
    Select({"VA", "C", "FE"});
    const CVXDBPhase record = Record("FE_C", ":FE:C,VA:", {1, 3});
    auto source = MakeNumbered(record);
    auto target = MakeNumbered(record);
    source->SetBaseName("SOURCE");
    target->SetBaseName("TARGET");
    source->flags = CVXPhase::FlagActive;
    source->f = 0.4;
    source->y(1, 0) = 0.02;
    source->y(1, 1) = 0.98;
    source->CompositionSetNumber = 2;

    target->CopyDataFrom(source.get());
    EXPECT_EQ(target->flags, static_cast<std::uint32_t>(CVXPhase::FlagActive));
    EXPECT_EQ(target->f, 0.4);
    EXPECT_EQ(target->y(1, 0), 0.02);
    EXPECT_EQ(target->y(1, 1), 0.98);
    EXPECT_EQ(target->CompositionSetNumber, 2);
    EXPECT_EQ(target->GetName(0).toStdString(), "TARGET#02");
    EXPECT_TRUE(target->IsValid());
    EXPECT_EQ(target->KinMgr.myPhase.unchecked(), target.get());
}

} // namespace
