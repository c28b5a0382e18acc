#include "phase_fixture.h"

#include "database/TThermFkt.h"
#include "database/TThermFktMgr.h"

namespace {

using vx::test::PhaseTest;

TEST_F(PhaseTest, SetupReadsSublatticesMajorsAndStatus)
{
    Select({"VA", "C", "CR", "FE"});
    auto phase = Make(Record("BCC", ":FE%,CR:C,VA:", {1, 3}));
    phase->SetupPhase(0);

    ASSERT_EQ(phase->NumConstituentsOn.GetSize(), 2);
    EXPECT_EQ(phase->NumConstituentsOn[0], 2);
    EXPECT_EQ(phase->NumConstituentsOn[1], 2);
    EXPECT_EQ(phase->MaxConstituents, 2);
    EXPECT_EQ(phase->NumConstituents, 4);
    EXPECT_EQ(phase->Constituents(0, 0), El("FE"));
    EXPECT_EQ(phase->Constituents(1, 1), El("VA"));
    EXPECT_EQ(phase->Major(0, 0), 1);
    EXPECT_EQ(phase->Major(0, 1), 0);
    EXPECT_EQ(phase->Major(1, 0), 0);
    EXPECT_EQ(phase->Major(1, 1), 0);
    EXPECT_EQ(phase->ElementMajor[El("FE")], 1);
    EXPECT_EQ(phase->ElementStatus[El("FE")], CVXPhase::ElementSubstitutional);
    EXPECT_EQ(phase->ElementStatus[El("CR")], CVXPhase::ElementSubstitutional);
    EXPECT_EQ(phase->ElementStatus[El("C")], CVXPhase::ElementInterstitial);
    EXPECT_EQ(phase->ElementStatus[El("VA")], CVXPhase::ElementInterstitial);
    EXPECT_EQ(phase->TotalSites, 4.0);
    EXPECT_EQ(phase->RefSublattice, 0);
    EXPECT_EQ(phase->RefPosition, 0);
    EXPECT_EQ(phase->VaSublattice, 1);
    EXPECT_EQ(phase->VaPosition, 1);
    EXPECT_STREQ(phase->FullName, "BCC");

    CVXString full;
    phase->GetConstituentsText(full, 0);
    EXPECT_STREQ(full.GetString(), "FE%,CR:C,VA");
}

TEST_F(PhaseTest, UnselectedElementsAreSkipped)
{
    Select({"VA", "C", "FE"});
    auto phase = Make(Record("BCC", ":FE%,CR:C,VA:", {1, 3}));
    EXPECT_EQ(phase->NumConstituentsOn[0], 1);
    EXPECT_EQ(phase->NumConstituents, 3);
    EXPECT_EQ(phase->GetConstituentPosition(0, El("FE")), 1);
}

TEST_F(PhaseTest, RejectedRecords)
{
    Select({"VA", "C", "FE"});
    const struct
    {
        const char* name;
        const char* text;
        std::vector<double> sites;
    } cases[] = {
        {"NO_OPENING_COLON", "FE%,CR:C,VA:", {1, 3}},
        {"NOTHING_SELECTED", ":NI,AL:", {1}},
        {"EMPTY_SUBLATTICE", ":FE:AL:", {1, 1}}, // nothing left to put there
        {"SPECIES_ONLY", ":FE+2:VA:", {1, 1}},
        {"SPLIT_FIRST", ":FE:C,VA:", {-1, 3}},   // no sublattice to share sites with
        {"NO_SUBLATTICE", ":FE:", {}},
    };
    for (const auto& c : cases) {
        CVXPhase phase(&gibbs_);
        EXPECT_EQ(phase.SetupFromDBPhase(Record(c.name, c.text, c.sites), &data_, &gibbs_), -1) << c.name;
    }
}

TEST_F(PhaseTest, SplitSiteSublatticeSharesTheSitesBeforeIt)
{
    Select({"VA", "C", "FE"});
    auto phase = Make(Record("SPLIT", ":FE:FE,VA:C,VA:", {2, -2, 1}));
    EXPECT_EQ(phase->SplitSublattice, 1);
    EXPECT_EQ(phase->SplitSites, 2.0);
    EXPECT_EQ(phase->DBPhase.Sites[1], 2.0);
    EXPECT_EQ(phase->TotalSites, 5.0);
}

TEST_F(PhaseTest, InterstitialByMassOrByCarbonAndNitrogenRules)
{
    Select({"VA", "B", "C", "N", "FE"});
    // One sublattice without reference element and vacancy: the mass decides.
    auto light = Make(Record("LIGHT", ":N,B:", {1}));
    light->SetupPhase(0);
    EXPECT_EQ(light->ElementStatus[El("N")], CVXPhase::ElementInterstitial); // 14.007 g/mol
    EXPECT_EQ(light->ElementStatus[El("B")], CVXPhase::ElementSubstitutional); // 10.811 g/mol: kept as read

    // Several sublattices: a sublattice holding C or N makes all its
    // constituents interstitial.
    auto carbide = Make(Record("CARBIDE", ":FE:B,C:", {3, 1}));
    carbide->SetupPhase(0);
    EXPECT_EQ(carbide->ElementStatus[El("B")], CVXPhase::ElementInterstitial);
    EXPECT_EQ(carbide->ElementStatus[El("C")], CVXPhase::ElementInterstitial);
    EXPECT_EQ(carbide->ElementStatus[El("FE")], CVXPhase::ElementSubstitutional);
}

TEST_F(PhaseTest, UnknownNumberingAndResult)
{
    Select({"VA", "C", "CR", "FE"});
    auto phase = Make(Record("BCC", ":FE%,CR:C,VA:", {1, 3}));
    EXPECT_EQ(phase->SetupPhase(10), 5);

    const struct
    {
        std::uint32_t flags;
        int result;
    } cases[] = {{CVXPhase::FlagActive, 5}, {CVXPhase::FlagDormant, 0}, {CVXPhase::FlagFixed, 1}};
    for (const auto& c : cases) {
        phase->flags = c.flags;
        EXPECT_EQ(phase->SetupVariableIndex(10), c.result) << c.flags;
        EXPECT_EQ(phase->AmountPos, 10);
        EXPECT_EQ(phase->SiteFractionPos, 11);
        EXPECT_EQ(phase->NumUnknowns, 4);
        EXPECT_EQ(phase->TrapUnknownPos, 15);
        // FE 11, CR 12, C 13, VA 14 in the system vector.
        const int expected[2][2] = {{0, 1}, {2, 3}};
        for (int s = 0; s < 2; ++s) {
            for (int j = 0; j < 2; ++j) {
                EXPECT_EQ(phase->VariableIndex(s, j), expected[s][j]);
                EXPECT_EQ(phase->UnknownPosition(0, expected[s][j]), s);
                EXPECT_EQ(phase->UnknownPosition(1, expected[s][j]), j);
            }
        }
    }
}

TEST_F(PhaseTest, ReferencePhaseWithAmountFromBalanceTakesNoAmountUnknown)
{
    Select({"VA", "C", "FE"});
    auto phase = Make(Record("BCC", ":FE:C,VA:", {1, 3}));
    phase->SetupPhase(0);
    phase->flags = CVXPhase::FlagActive;
    gibbs_.RefPhase = phase.get();
    gibbs_.RefPhaseAmountFromBalance = 1;
    EXPECT_EQ(phase->SetupVariableIndex(4), 3);
    EXPECT_EQ(phase->SiteFractionPos, 4);
    gibbs_.RefPhase.clear();
}

TEST_F(PhaseTest, LookupsOutsideThePhase)
{
    Select({"VA", "C", "CR", "FE"});
    auto phase = Make(Record("BCC", ":FE:C,VA:", {1, 3}));
    phase->SetupPhase(0);
    EXPECT_EQ(phase->GetConstituentPosition(2, El("FE")), 0);
    EXPECT_EQ(phase->GetConstituentPosition(-1, El("FE")), 0);
    EXPECT_EQ(phase->GetConstituentPosition(1, El("CR")), 0);
    EXPECT_EQ(phase->GetSiteFractionPtr(0, El("C")), nullptr);
    EXPECT_EQ(phase->GetSiteFractionPtr(1, El("C")), &phase->y(1, 0));
    EXPECT_FALSE(phase->HasConstituent(El("CR")));
    EXPECT_TRUE(phase->HasConstituent(El("C")));

    // FE sits alone on its sublattice: it cannot be fixed; C can.
    EXPECT_TRUE(phase->CanFixElement(0, El("FE")));
    EXPECT_FALSE(phase->CanFixElement(2, El("FE")));
    EXPECT_TRUE(phase->CanFixElement(3, El("C")));
    EXPECT_FALSE(phase->CanFixElement(4, El("C")));
}

TEST_F(PhaseTest, MajorTextModes)
{
    Select({"VA", "C", "CR", "FE"});
    auto phase = Make(Record("BCC", ":FE%,CR:C,VA%:", {1, 3}));
    CVXString majors;
    phase->GetConstituentsText(majors, 7);
    EXPECT_STREQ(majors.GetString(), ":FE:VA:");

    // Mode 0: every listed constituent is major; mode 1 only the marked ones.
    phase->SetupConstituents(":CR:C,VA%:", 0);
    EXPECT_EQ(phase->Major(0, 0), 0);
    EXPECT_EQ(phase->Major(0, 1), 1);
    EXPECT_EQ(phase->Major(1, 0), 1);
    EXPECT_EQ(phase->Major(1, 1), 1);
    phase->SetupConstituents(":CR:C,VA%:", 1);
    EXPECT_EQ(phase->Major(0, 1), 0);
    EXPECT_EQ(phase->Major(1, 0), 0);
    EXPECT_EQ(phase->Major(1, 1), 1);
    EXPECT_EQ(phase->SetupConstituents("CR:C:", 0), -1);
}

TEST_F(PhaseTest, DisorderedPartTables)
{
    Select({"VA", "C", "AL", "NI"}, "NI");
    auto phase = MakeNumbered(DatabaseRecord("L12"));
    ASSERT_EQ(phase->NumMergedSublattices, 4);
    EXPECT_EQ(phase->DBPhase.Model, CVXDBPhase::OrderDisorder);
    EXPECT_EQ(phase->NumDisorderedConstituents, 4);
    ASSERT_EQ(phase->NumDisorderedConstituentsOn.GetSize(), 2);
    EXPECT_EQ(phase->NumDisorderedConstituentsOn[0], 2);
    EXPECT_EQ(phase->NumDisorderedConstituentsOn[1], 2);
    EXPECT_EQ(phase->DisorderedConstituents(1, 0), El("C"));
    EXPECT_EQ(phase->GetDisorderedVariableIndex(1, El("VA")), 3);
    EXPECT_EQ(phase->DisorderedUnknownPosition(0, 2), 1);
    EXPECT_EQ(phase->DisorderedUnknownPosition(1, 2), 0);
    // Offsets inside the disordered blocks: the merged sublattices share one
    // order, the interstitial sublattice continues after the last merged one.
    const int offsets[] = {0, 1, 0, 1, 0, 1, 0, 1, 2, 3};
    for (int u = 0; u < 10; ++u) EXPECT_EQ(phase->DisorderedOffset[u], offsets[u]) << u;
    EXPECT_EQ(phase->Ydis.Rows(), 2);
    EXPECT_EQ(phase->dYdisdY.Rows(), 4);
    EXPECT_EQ(phase->dYdisdY.Cols(), 10);
}

} // namespace

namespace {

using vx::test::PhaseTest;

TEST_F(PhaseTest, EndMemberParametersAreMarkedWithTheirElement)
{
    Select({"VA", "C", "CR", "FE"});
    auto phase = Make(Record("BCC", ":FE,CR:C,VA:", {1, 3}));
    phase->ThermFunctions = new TThermFktMgr("BCC");
    const char* statements[] = {
        "G(BCC,FE:VA;0) 298.15 -1000; 6000 N",  // FE
        "G(BCC,CR:C;0) 298.15 -1000; 6000 N",   // two elements: none
        "G(BCC,FE:C,VA;0) 298.15 -1000; 6000 N", // an interaction: not marked
        "G(BCC,VA:VA;0) 298.15 0; 6000 N",      // only vacancies: the reference element
        "TC(BCC,CR:VA;0) 298.15 -311.5; 6000 N", // CR
    };
    for (const char* text : statements) {
        TThermFkt::ParameterParse parsed = TThermFkt::ParseParameter(text, {});
        ASSERT_EQ(parsed.status, TThermFkt::ParameterParse::Parsed) << text << parsed.error.GetString();
        phase->ThermFunctions->Add(std::move(parsed.function));
    }
    gibbs_.OwnsSolverWorkArea = 1;
    phase->SetupPhase(0);
    const int expected[] = {El("FE"), -1, -1, El("FE"), El("CR")};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(phase->ThermFunctions->At(i)->elementMark, expected[i]) << statements[i];
}

} // namespace
