// The phase operations behind the exported phase functions: handle checks,
// list walking, flags, amounts, constituent texts, element status and the
// ortho- and para-equilibrium constraints.
#include "gibbs_fixture.h"

#include "api/vx_core.h"

#include <cmath>
#include <memory>
#include <string>

namespace {

using vx::test::GibbsTest;

constexpr const char* kInvalidHandle = "VIRiveva exception: Invalid phase handle";

QString FixturePath(const char* name) { return QString::fromUtf8(VX_TESTS_DIR) + "/vx_core/" + name; }

class PhaseAccessors : public GibbsTest
{
protected:
    void SetUp() override
    {
        GibbsTest::SetUp();
        ASSERT_TRUE(Read(FixturePath("gibbs/fixtures/fe_c_sets.tdb"), {}, "FE"));
        fcc_ = Gibbs().GetPhaseHandleByName("FCC_A1", true).unchecked();
        graphite_ = Gibbs().GetPhaseHandleByName("GRAPHITE", true).unchecked();
        ASSERT_NE(fcc_, nullptr);
        ASSERT_NE(graphite_, nullptr);
        fe_ = Gibbs().GetElementIndex("FE");
        c_ = Gibbs().GetElementIndex("C");
        va_ = Gibbs().VacancyIndex;
        printed_.Clear();
    }

    CVXPhase* fcc_ = nullptr;
    CVXPhase* graphite_ = nullptr;
    int fe_ = -1;
    int c_ = -1;
    int va_ = -1;
};

TEST_F(PhaseAccessors, WalkTheListByHandleAndIndex)
{
    std::vector<std::string> names;
    for (CVXPhase* p = Gibbs().GetNextPhaseHandle(nullptr); p; p = Gibbs().GetNextPhaseHandle(p))
        names.push_back(Gibbs().GetPhaseName(p).toStdString());
    EXPECT_EQ(names, (std::vector<std::string>{"BCC_A2", "FCC_A1", "GRAPHITE"}));
    EXPECT_EQ(Gibbs().GetNumPhases(), 3);
    EXPECT_EQ(Gibbs().GetPhaseHandleByIndex(1), fcc_);
    EXPECT_EQ(Gibbs().GetPhaseNameFromIndex(2), "GRAPHITE");
    EXPECT_EQ(printed_.All(), "");

    EXPECT_EQ(Gibbs().GetPhaseHandleByIndex(-1), nullptr);
    EXPECT_EQ(Gibbs().GetPhaseNameFromIndex(-1), "");
    EXPECT_EQ(Gibbs().GetPhaseNameFromIndex(3), "");
    EXPECT_EQ(printed_.All(), "");
    EXPECT_EQ(Gibbs().GetPhaseHandleByIndex(3), nullptr);
    EXPECT_EQ(printed_.In(vx::io::Error), kInvalidHandle);

    // Precipitates are counted among themselves.
    printed_.Clear();
    EXPECT_EQ(Gibbs().GetPrecPhaseHandleByIndex(0), nullptr);
    EXPECT_EQ(printed_.In(vx::io::Error), kInvalidHandle);
    int error = 0;
    CVXPhase* precipitate = Gibbs().CreateNewPrecipitateFrom(fcc_, error, nullptr).unchecked();
    EXPECT_EQ(Gibbs().GetPrecPhaseHandleByIndex(0), precipitate);
    EXPECT_EQ(Gibbs().GetParentPhaseHandle(precipitate), fcc_);
    EXPECT_EQ(Gibbs().GetParentPhaseHandle(fcc_), nullptr);

    Gibbs().RemoveAllPhases();
    EXPECT_EQ(Gibbs().GetNextPhaseHandle(nullptr), nullptr);
}

// No phase gives each operation's failure value: silently for null, with the
// message for a phase that was removed.
TEST_F(PhaseAccessors, RefusedHandlesGiveTheFailureValues)
{
    CVXGibbs& g = Gibbs();
    auto failuresOf = [&](CVXPhase* p) {
        int s = 7;
        int j = 7;
        const char* text = "unchanged";
        EXPECT_EQ(g.GetPhaseAmount(p), -1.0);
        EXPECT_EQ(g.GetUPhaseAmount(p), -1.0);
        EXPECT_FALSE(g.SetPhaseAmount(p, 0.5));
        EXPECT_EQ(g.GetPhaseFlags(p), 0u);
        EXPECT_EQ(g.SetPhaseFlags(p, 1, 1), 0);
        EXPECT_EQ(g.GetPhaseConstituents(p), nullptr);
        EXPECT_EQ(g.GetPhaseName(p), "");
        EXPECT_EQ(g.GetNumOfSublattices(p), 0);
        EXPECT_EQ(g.GetElementIndexOfSiteFractionVar(p, 0), -1);
        EXPECT_EQ(g.GetAmountOfElementInPhase(p, 0, false), -1.0);
        EXPECT_EQ(g.GetStructuralDefectFraction(p, &text), 0.0);
        EXPECT_EQ(text, nullptr);
        EXPECT_EQ(g.GetSublatticeAndPosFromSFVar(p, 0, &s, &j), 0);
        EXPECT_EQ(s, -1);
        EXPECT_EQ(j, -1);
        EXPECT_FALSE(g.SetPhaseAsReferencePhase(p));
    };
    failuresOf(nullptr);
    EXPECT_EQ(printed_.All(), "");

    CVXPhase* removed = graphite_;
    ASSERT_EQ(g.RemovePhase(removed, 1), 1);
    printed_.Clear();
    failuresOf(removed);
    const std::string errors = printed_.In(vx::io::Error);
    EXPECT_NE(errors.find(kInvalidHandle), std::string::npos);
    EXPECT_EQ(errors.find("Invalid element"), std::string::npos);

    // A live phase of another system is served.
    auto node = std::make_unique<CVXGibbs>();
    auto* foreign = new CVXPhase(node.get());
    node->PhaseList = foreign;
    foreign->f = 0.25;
    printed_.Clear();
    EXPECT_EQ(g.GetPhaseAmount(foreign), 0.25);
    EXPECT_EQ(printed_.All(), "");
}

TEST_F(PhaseAccessors, FlagsAndAmounts)
{
    CVXGibbs& g = Gibbs();
    const std::uint32_t before = g.GetPhaseFlags(fcc_);
    EXPECT_EQ(g.SetPhaseFlags(fcc_, 0x21, 1), 1);
    EXPECT_EQ(g.GetPhaseFlags(fcc_), before | 0x21u);
    // Only the low byte of the switch counts: 256 clears.
    EXPECT_EQ(g.SetPhaseFlags(fcc_, 0x21, 256), 1);
    EXPECT_EQ(g.GetPhaseFlags(fcc_), before & ~0x21u);
    EXPECT_EQ(VXC_SetPhaseFlags(fcc_, 0x40, 0x101), 1);
    EXPECT_TRUE(fcc_->flags & 0x40u);
    EXPECT_EQ(VXC_SetPhaseFlags(nullptr, 0x40, 1), 0);

    const struct
    {
        bool (CVXGibbs::*set)(CVXPhase*, double);
        double (CVXGibbs::*get)(CVXPhase*) const;
        double CVXPhase::*member;
    } amounts[] = {
        {&CVXGibbs::SetPhaseAmount, &CVXGibbs::GetPhaseAmount, &CVXPhase::f},
        {&CVXGibbs::SetUPhaseAmount, &CVXGibbs::GetUPhaseAmount, &CVXPhase::PhaseFraction},
        {&CVXGibbs::SetFixedUPhaseAmount, &CVXGibbs::GetFixedUPhaseAmount, &CVXPhase::FixedFormulaUnits},
    };
    double value = 0.125;
    for (const auto& a : amounts) {
        value *= 2.0;
        EXPECT_TRUE((g.*a.set)(fcc_, value));
        EXPECT_EQ(fcc_->*a.member, value);
        EXPECT_EQ((g.*a.get)(fcc_), value);
    }

    EXPECT_TRUE(g.SetPhaseAsReferencePhase(graphite_));
    EXPECT_EQ(g.RefPhase.unchecked(), graphite_);

    EXPECT_EQ(g.SetStructuralDefectFraction(fcc_, "0.25"), 1);
    const char* text = nullptr;
    EXPECT_DOUBLE_EQ(g.GetStructuralDefectFraction(fcc_, &text), 0.25);
    EXPECT_STREQ(text, "0.25");
}

TEST_F(PhaseAccessors, ConstituentTextsShareOneBuffer)
{
    CVXGibbs& g = Gibbs();
    EXPECT_STREQ(g.GetPhaseConstituents(fcc_), ":FE%:C,VA%:");
    const char* majors = g.GetPhaseMajorConstituents(fcc_, 0);
    EXPECT_STREQ(majors, ":FE%:VA%:");
    const char* bare = g.GetPhaseMajorConstituents(fcc_, 1);
    EXPECT_EQ(majors, bare); // the first text is overwritten
    EXPECT_STREQ(majors, ":FE:VA:");

    EXPECT_EQ(g.SetPhaseMajorConstituents(fcc_, ":FE:C:"), 1);
    EXPECT_STREQ(g.GetPhaseMajorConstituents(fcc_, 0), ":FE%:C%:");
    EXPECT_EQ(g.SetPhaseMajorConstituents(fcc_, "FE:C"), 0);
}

TEST_F(PhaseAccessors, StartValuesFollowTheMajorConstituents)
{
    fcc_->y(1, 0) = 0.6;
    fcc_->y(1, 1) = 0.4;
    EXPECT_EQ(Gibbs().SetPhaseStartValues(fcc_), 1);
    EXPECT_DOUBLE_EQ(fcc_->y(0, 0), 1.0);
    EXPECT_DOUBLE_EQ(fcc_->y(1, 0), 1.0 / 1001.0); // C
    EXPECT_DOUBLE_EQ(fcc_->y(1, 1), 1000.0 / 1001.0); // VA, major
    EXPECT_EQ(Gibbs().SetPhaseStartValues(nullptr), 0);
}

TEST_F(PhaseAccessors, ElementContentsOfAPhase)
{
    CVXGibbs& g = Gibbs();
    // Fe C0.1: x(C) = 0.1 / 1.1.
    fcc_->y(1, 0) = 0.1;
    fcc_->y(1, 1) = 0.9;
    fcc_->CalcMoleFractions(2);
    const double mC = 12.011;
    const double mFe = 55.847;
    EXPECT_NEAR(g.GetAmountOfElementInPhase(fcc_, c_, false), 0.1 / 1.1, 1e-15);
    EXPECT_NEAR(g.GetAmountOfElementInPhase(fcc_, c_, true), 100.0 * 0.1 * mC / (0.1 * mC + mFe), 1e-12);
    // Carbon is interstitial: its u-fraction is per iron atom.
    EXPECT_NEAR(g.GetUFractionOfElementInPhase(fcc_, c_), 0.1, 1e-15);
    EXPECT_NEAR(g.GetUFractionOfElementInPhase(fcc_, fe_), 1.0, 1e-15);

    const int n = g.GetNumElements();
    printed_.Clear();
    EXPECT_EQ(g.GetAmountOfElementInPhase(fcc_, -1, false), -1.0);
    EXPECT_EQ(printed_.All(), "");
    const struct
    {
        const char* what;
        double value;
        double failure;
    } invalid[] = {
        {"amount", g.GetAmountOfElementInPhase(fcc_, n, true), -1.0},
        {"u-fraction", g.GetUFractionOfElementInPhase(fcc_, n), -1.0},
        {"status", static_cast<double>(g.GetElementStatusInPhase(fcc_, n, nullptr, nullptr)), 0.0},
        {"set status", static_cast<double>(g.SetElementStatusInPhase(fcc_, n, 0, 0.0)), 0.0},
        {"sublattice type", static_cast<double>(g.GetElementSublatticeTypeInPhase(fcc_, n, nullptr)), 0.0},
    };
    for (const auto& c : invalid) EXPECT_EQ(c.value, c.failure) << c.what;
    std::string errors = printed_.In(vx::io::Error);
    int reports = 0;
    for (size_t at = errors.find("Invalid element"); at != std::string::npos; at = errors.find("Invalid element", at + 1))
        ++reports;
    EXPECT_EQ(reports, 5) << errors;

    printed_.Clear();
    EXPECT_TRUE(g.ExistsElementInPhase(fcc_, "fe"));
    EXPECT_FALSE(g.ExistsElementInPhase(graphite_, "FE"));
    EXPECT_EQ(g.ExistsElementOnSublattice(fcc_, "C", 1), 1);
    EXPECT_EQ(g.ExistsElementOnSublattice(fcc_, "C", 0), 0);
    EXPECT_EQ(g.ExistsElementOnSublattice(fcc_, "C", 5), 0);
    EXPECT_EQ(printed_.All(), "");
    EXPECT_FALSE(g.ExistsElementInPhase(fcc_, "XX"));
    EXPECT_EQ(g.ExistsElementOnSublattice(fcc_, "XX", 0), 0);
    EXPECT_EQ(printed_.In(vx::io::Error), "Invalid elementInvalid element");
}

TEST_F(PhaseAccessors, SublatticesAndSiteFractionVariables)
{
    CVXGibbs& g = Gibbs();
    EXPECT_EQ(g.GetNumOfSublattices(fcc_), 2);
    EXPECT_EQ(g.GetNumOfSiteFractionVars(fcc_), 3);
    const struct
    {
        int sublattice;
        int count;
    } counts[] = {{0, 1}, {1, 2}, {2, 0}, {-1, 0}};
    for (const auto& c : counts) EXPECT_EQ(g.GetNumOfElementsOnSublattice(fcc_, c.sublattice), c.count) << c.sublattice;

    const struct
    {
        int sublattice;
        int position;
        int element;
    } positions[] = {{0, 0, fe_}, {1, 0, c_}, {1, 1, va_}, {1, 2, -1}, {0, -1, -1}, {2, 0, -1}, {-1, 0, -1}};
    for (const auto& p : positions)
        EXPECT_EQ(g.GetElementIndexOnSiteFractionPos(fcc_, p.sublattice, p.position), p.element)
            << p.sublattice << "," << p.position;

    // Variables in unknown order map onto the same table.
    for (int k = 0; k < 3; ++k) {
        int s = -1;
        int j = -1;
        ASSERT_EQ(g.GetSublatticeAndPosFromSFVar(fcc_, k, &s, &j), 1);
        EXPECT_EQ(g.GetElementIndexOfSiteFractionVar(fcc_, k), fcc_->Constituents(s, j));
    }
    int s = 9;
    int j = 9;
    EXPECT_EQ(g.GetSublatticeAndPosFromSFVar(fcc_, 3, &s, &j), 0);
    EXPECT_EQ(s, 9);
    EXPECT_EQ(j, 9);
    EXPECT_EQ(g.GetElementIndexOfSiteFractionVar(fcc_, -1), -1);
    EXPECT_EQ(printed_.All(), "");
}

TEST_F(PhaseAccessors, ElementStatusRespectsWhatCanBeFixed)
{
    CVXGibbs& g = Gibbs();
    int type = 9;
    double value = 9.0;
    // Graphite holds no iron.
    EXPECT_EQ(g.GetElementStatusInPhase(graphite_, fe_, &type, &value), 1);
    EXPECT_EQ(type, -1);
    EXPECT_EQ(value, 0.0);
    EXPECT_EQ(g.SetElementStatusInPhase(graphite_, fe_, 0, 0.0), 0);

    // Iron alone on its sublattice cannot be held; carbon shares its sublattice.
    EXPECT_EQ(g.SetElementStatusInPhase(fcc_, fe_, 3, 0.5), 0);
    EXPECT_EQ(g.SetElementStatusInPhase(fcc_, c_, 3, 0.02), 1);
    EXPECT_EQ(g.GetElementStatusInPhase(fcc_, c_, &type, &value), 1);
    EXPECT_EQ(type, 3);
    EXPECT_EQ(value, 0.02);
    EXPECT_EQ(g.SetElementStatusInPhase(fcc_, c_, 4, 0.02), 0);

    // Ortho-equilibrium frees every element.
    EXPECT_EQ(g.SetOrthoEquilibriumConstraints(fcc_), 1);
    EXPECT_EQ(fcc_->IsFixedElementType[c_], 0);
    EXPECT_EQ(g.SetOrthoEquilibriumConstraints(nullptr), 0);

    // Para-equilibrium without a reference phase needs substitutional
    // elements in the system; the ortho step has run before it refuses.
    ASSERT_EQ(g.SetElementStatusInPhase(fcc_, c_, 3, 0.02), 1);
    g.Elements[fe_].MoleFraction = 0.0;
    EXPECT_EQ(g.SetParaEquilibriumConstraints(fcc_, nullptr), 0);
    EXPECT_EQ(fcc_->IsFixedElementType[c_], 0);
}

// Fe-Ni fcc: nickel, the only substitutional element besides the reference,
// is held at its u-fraction; the vacancy and the reference stay free.
TEST_F(GibbsTest, ParaEquilibriumHoldsTheSubstitutionalRatio)
{
    ASSERT_TRUE(Read(FixturePath("phase/fixtures/sgte_unary.tdb"), {"FE", "NI"}, "FE"));
    CVXGibbs& g = Gibbs();
    const int fe = g.GetElementIndex("FE");
    const int ni = g.GetElementIndex("NI");
    CVXPhase* fcc = g.GetPhaseHandleByName("FCC_A1", true).unchecked();
    CVXPhase* liquid = g.GetPhaseHandleByName("LIQUID", true).unchecked();
    ASSERT_NE(fcc, nullptr);
    ASSERT_NE(liquid, nullptr);
    g.Elements[fe].MoleFraction = 0.56;
    g.Elements[ni].MoleFraction = 0.24;

    EXPECT_EQ(g.SetParaEquilibriumConstraints(fcc, nullptr), 1);
    EXPECT_EQ(fcc->IsFixedElementType[ni], 3);
    EXPECT_NEAR(fcc->Fixed_X[ni], 0.3, 1e-15);
    EXPECT_EQ(fcc->IsFixedElementType[fe], 0);
    EXPECT_EQ(fcc->IsFixedElementType[g.VacancyIndex], 0);

    // From a reference phase: its u-fraction, here of a liquid without nickel.
    EXPECT_EQ(g.SetParaEquilibriumConstraints(fcc, liquid), 1);
    EXPECT_EQ(fcc->IsFixedElementType[ni], 3);
    EXPECT_EQ(fcc->Fixed_X[ni], 0.0);
}

TEST_F(PhaseAccessors, KineticAliasAndStopRequestThroughTheExports)
{
    EXPECT_EQ(VXC_SetKineticPropertyFromHandle(fcc_, 2, 0, 0.0, "GAMMA"), 1);
    char* text = nullptr;
    EXPECT_EQ(VXC_GetKineticPropertyFromHandle(fcc_, 2, nullptr, nullptr, &text), 1);
    EXPECT_STREQ(text, "GAMMA");
    EXPECT_EQ(VXC_GetKineticPropertyFromHandle(nullptr, 2, nullptr, nullptr, &text), 0);
    EXPECT_EQ(VXC_SetKineticPropertyFromHandle(fcc_, 123456, 0, 0.0, "X"), 0);

    EXPECT_FALSE(VXC_IsStopActivity());
    App().SetStopRequested(true);
    EXPECT_TRUE(VXC_IsStopActivity());
    App().SetStopRequested(false);
}

} // namespace
