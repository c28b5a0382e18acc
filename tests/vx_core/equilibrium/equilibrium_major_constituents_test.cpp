// Phases that must keep their major constituents, the driving force that the
// step checks add up, the refresh of kinetic precipitates after a run, and
// the gamma + gamma-prime field of Ni-Cr-Al, where an ordered phase and the
// disordered solution share one Gibbs energy description (its ordered part
// written with "*" parameters beside explicit ones).
#include "../database/thermfkt_support.h"
#include "../gibbs/gibbs_fixture.h"
#include "ideal_fixtures.h"
#include "step_check_state.h"

#include "api/vx_core.h"
#include "numerics/CVXSolverWorkArea.h"

#include "ChunkedDataStream.h"

#include <QBuffer>
#include <QDataStream>

#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace {

using vx::test::GibbsTest;

using vx::test::kGasConstant;
using vx::test::kMeltA;
using vx::test::kMeltB;
using vx::test::LensAt;
using vx::test::LensCompositions;

double FusionEnergy(double Tm, double T) { return vx::test::kFusionEntropy * (Tm - T); }

class LensTest : public vx::test::IdealLensTest
{
protected:
    void SetUp() override
    {
        IdealLensTest::SetUp();
        if (HasFatalFailure()) return;
        // The solid is meant to be A-rich.
        ASSERT_EQ(Gibbs().SetPhaseMajorConstituents(solid_, ":A%:"), 1) << printed_.All();
        // A leftover user break of an earlier run would end every addition scan.
        VXS_GetSolverResultPtr()->code = VXS_REQUEST_STEP_CHECK;
    }

    void SetComposition(double xB)
    {
        std::vector<double> content(static_cast<size_t>(Gibbs().Elements.GetSize()), 0.0);
        content[static_cast<size_t>(a_)] = 1.0 - xB;
        content[static_cast<size_t>(b_)] = xB;
        ASSERT_TRUE(Gibbs().SetCompositionFromArray(content.data()));
    }

    void SetSiteFractionOfB(CVXPhase* p, double yB)
    {
        for (int k = 0; k < p->NumConstituentsOn[0]; ++k) p->y(0, k) = p->Constituents(0, k) == b_ ? yB : 1.0 - yB;
        p->CalcMoleFractions(2);
    }

    struct PhaseState
    {
        std::uint32_t flags; // status bits on top of "in system"
        double amount;
        double yB;
    };

    // The system at T and content xB with both phases in the given states,
    // its equations set up and the solver vector filled, as in a run.
    void Prepare(double T, double xB, PhaseState liquid, PhaseState solid)
    {
        CVXGibbs& g = Gibbs();
        g.CalcMode = 2;
        SetComposition(xB);
        g.SetTemperature(T, true);
        const std::uint32_t cleared = CVXPhase::FlagActive | CVXPhase::FlagSuspended | CVXPhase::FlagFixed |
                                      CVXPhase::FlagFixedAtZero | CVXPhase::FlagEnforceMajorConstituents;
        for (auto [p, s] : {std::pair{liquid_, liquid}, std::pair{solid_, solid}}) {
            p->flags = (p->flags & ~cleared) | s.flags;
            p->f = s.amount;
            SetSiteFractionOfB(p, s.yB);
        }
        vx::test::LoadStepCheckState(g, x_, dx_);
    }

    // One step check with a zero step.
    int Check()
    {
        int n = 0;
        int m = 0;
        return Gibbs().CheckNewtonStep(x_, dx_.data(), n, m, 5);
    }

    double* x_ = nullptr;
    std::vector<double> dx_;
};

constexpr std::uint32_t kActive = CVXPhase::FlagActive;
constexpr std::uint32_t kEnforce = CVXPhase::FlagEnforceMajorConstituents;

// ---- the accumulated driving force ----

struct AccumulationCase
{
    const char* name;
    std::uint32_t liquidFlags;
    bool accumulates;
};

class DrivingForceAccumulation : public LensTest, public ::testing::WithParamInterface<AccumulationCase>
{
};

TEST_P(DrivingForceAccumulation, EveryStepCheckAddsTheDrivingForceOfPhasesOutsideTheReference)
{
    const AccumulationCase& c = GetParam();
    const double T = 1100.0;
    // The solid alone at x_B = 0.5 sets the potentials mu_i = RT ln 0.5; the
    // liquid is held at y_B = 0.7, away from the tangent.
    Prepare(T, 0.5, {c.liquidFlags, 0.0, 0.7}, {kActive, 1.0, 0.5});
    ASSERT_EQ(Gibbs().RefPhase.unchecked(), solid_);
    // No phase may join, so that the set stays as prepared.
    Gibbs().ExtraIteration = true;
    liquid_->AccumulatedDrivingForce = 0.0;
    solid_->AccumulatedDrivingForce = 0.0;

    const double yL[2] = {0.3, 0.7}; // A, B
    const double gLiquid = yL[0] * FusionEnergy(kMeltA, T) + yL[1] * FusionEnergy(kMeltB, T) +
                           kGasConstant * T * (yL[0] * std::log(yL[0]) + yL[1] * std::log(yL[1]));
    const double drivingForce = kGasConstant * T * std::log(0.5) - gLiquid;
    ASSERT_LT(drivingForce, -1000.0);

    for (int check = 1; check <= 3; ++check) {
        EXPECT_EQ(Check(), 0) << printed_.All();
        EXPECT_NEAR(liquid_->AccumulatedDrivingForce, c.accumulates ? check * drivingForce : 0.0, 1e-8 * check)
            << "after check " << check;
    }
    // The reference phase defines the potentials and adds nothing.
    EXPECT_EQ(solid_->AccumulatedDrivingForce, 0.0);
}

const AccumulationCase kAccumulationCases[] = {
    {"Inactive", 0u, true},
    {"Suspended", CVXPhase::FlagSuspended, false},
    {"FixedAtZero", CVXPhase::FlagFixed | CVXPhase::FlagFixedAtZero, false},
};

INSTANTIATE_TEST_SUITE_P(Liquid, DrivingForceAccumulation, ::testing::ValuesIn(kAccumulationCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- enforcement in the convergence test ----

struct EnforcementCase
{
    const char* name;
    std::uint32_t solidFlags;
    double solidAmount;
    double solidB;
    int countBefore;
    bool reset;
    double amountAfter;
};

class MajorConstituentEnforcement : public LensTest, public ::testing::WithParamInterface<EnforcementCase>
{
};

TEST_P(MajorConstituentEnforcement, AnActiveSetOnTheWrongSideStartsAgainFromItsStartValues)
{
    const EnforcementCase& c = GetParam();
    const LensCompositions lens = LensAt(1100.0);
    Prepare(1100.0, 0.48, {kActive, 1.0 - c.solidAmount, lens.liquidB}, {c.solidFlags, c.solidAmount, c.solidB});
    ASSERT_EQ(Gibbs().RefPhase.unchecked(), c.solidAmount > 0.5 ? solid_ : liquid_);
    solid_->MajorEnforcementCount = c.countBefore;

    VXS_Result record{};
    record.residualNorm = 1.0; // not converged: only the phase checks run
    EXPECT_FALSE(Gibbs().IsCalcFinished(&record));

    EXPECT_EQ(solid_->MajorEnforcementCount, c.countBefore + (c.reset ? 1 : 0));
    EXPECT_DOUBLE_EQ(solid_->f, c.amountAfter);
    // Start values: the major constituent 1000 times any other, normalised.
    const double yB = c.reset ? 1.0 / 1001.0 : c.solidB;
    const int kB = solid_->GetConstituentPosition(0, b_) - 1;
    EXPECT_NEAR(solid_->y(0, kB), yB, 1e-15);
    EXPECT_NEAR(solid_->x[b_], yB, 1e-15);
    // The solver goes on from the reset phase.
    if (!(c.solidFlags & kActive)) return;
    for (int j = 0; j < solid_->NumUnknowns; ++j) {
        const double y = solid_->y(solid_->UnknownPosition(0, j), solid_->UnknownPosition(1, j));
        EXPECT_EQ(x_[solid_->SiteFractionPos + j], y) << j;
    }
}

// The lens at 1100 K: the solid side lies at x_B = 0.527, where B is the
// largest constituent of a phase declared A-rich.
const EnforcementCase kEnforcementCases[] = {
    {"WrongSideSmallAmount", kActive | kEnforce, 0.1, 0.527, 0, true, 0.0},
    {"WrongSideLargeAmount", kActive | kEnforce, 0.3, 0.527, 0, true, 0.3},
    {"FifthReset", kActive | kEnforce, 0.3, 0.527, 4, true, 0.3},
    {"NoSixthReset", kActive | kEnforce, 0.3, 0.527, 5, false, 0.3},
    {"WithoutEnforceBit", kActive, 0.3, 0.527, 0, false, 0.3},
    {"RightSide", kActive | kEnforce, 0.3, 0.3, 0, false, 0.3},
    {"Inactive", kEnforce, 0.0, 0.527, 0, false, 0.0},
    {"ReferencePhase", kActive | kEnforce, 0.9, 0.527, 0, false, 0.9},
};

INSTANTIATE_TEST_SUITE_P(Solid, MajorConstituentEnforcement, ::testing::ValuesIn(kEnforcementCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- enforcement over whole runs ----

class EnforcedRun : public LensTest
{
protected:
    // A run in the lens at 1100 K and x_B = 0.48: liquid x_B = 0.473 and
    // solid x_B = 0.527 with 13 % solid, which its declared A cannot follow.
    int Run(bool enforce)
    {
        CVXGibbs& g = Gibbs();
        SetComposition(0.48);
        g.SetTemperature(1100.0, true);
        g.SetPhaseFlags(solid_, kEnforce, enforce ? 1 : 0);
        g.SetAllStartValues(0);
        printed_.Clear();
        return g.CalcEquilibrium(1, 0x10000);
    }
};

TEST_F(EnforcedRun, APhaseThatStaysOnTheWrongSideIsResetFiveTimesThenReported)
{
    ASSERT_LE(Run(true), 0) << printed_.All();
    EXPECT_EQ(solid_->MajorEnforcementCount, 5);
    EXPECT_EQ(printed_.In(vx::io::CalcWarning),
              "*** warning *** major constituents inconsistent in phase /SOLID/ (5x enforced) ...\n");
    // The resets do not spoil the equilibrium.
    const LensCompositions lens = LensAt(1100.0);
    EXPECT_NEAR(solid_->x[b_], lens.solidB, 1e-7);
    EXPECT_NEAR(liquid_->x[b_], lens.liquidB, 1e-7);
    EXPECT_NEAR(solid_->f, (0.48 - lens.liquidB) / (lens.solidB - lens.liquidB), 1e-7);

    // The count belongs to one run: without the bit nothing is reset and the
    // count of the run before is gone.
    ASSERT_LE(Run(false), 0) << printed_.All();
    EXPECT_EQ(solid_->MajorEnforcementCount, 0);
    EXPECT_EQ(printed_.In(vx::io::CalcWarning), "");
}

TEST_F(EnforcedRun, APhaseOnItsSideIsNeitherResetNorReported)
{
    // At x_B = 0.3 the whole system is A-rich solid.
    CVXGibbs& g = Gibbs();
    SetComposition(0.3);
    g.SetTemperature(1100.0, true);
    g.SetPhaseFlags(solid_, kEnforce, 1);
    g.SetAllStartValues(0);
    printed_.Clear();
    ASSERT_LE(g.CalcEquilibrium(1, 0x10000), 0) << printed_.All();
    EXPECT_EQ(solid_->MajorEnforcementCount, 0);
    EXPECT_EQ(printed_.In(vx::io::CalcWarning), "");
}

TEST_F(EnforcedRun, EveryStepOfASteppedCalculationMayResetAgain)
{
    // Cooling from the two-phase field at 1100 K, where the solid is reset
    // five times, to 950 K, where it is all A-rich solid: the last step
    // needs no reset and counts none.
    ASSERT_LE(Run(true), 0) << printed_.All();
    ASSERT_EQ(solid_->MajorEnforcementCount, 5);
    ASSERT_GE(Gibbs().CreateNewBuffer("steps"), 0);
    printed_.Clear();
    ASSERT_EQ(Gibbs().CalcEquilibriumStep(1, 0, nullptr, nullptr, nullptr, 0.0, 0.0, 1100.0, 950.0, 50.0, nullptr,
                                          nullptr, 0),
              1)
        << printed_.All();
    EXPECT_EQ(solid_->MajorEnforcementCount, 0) << printed_.All();
    // The steps in the two-phase field still report the phase.
    EXPECT_NE(printed_.In(vx::io::CalcWarning).find("*** warning *** major constituents inconsistent"),
              std::string::npos)
        << printed_.All();
}

// ---- a reference phase that lost its major constituents ----

// DIS and ORD of A and B: ORD with both sublattices alike is DIS. Declared
// A on the first and B on the second sublattice, ORD at x_B = 0.4 and alike
// sublattices has lost its major constituents; as the phase alone it is the
// reference phase and DIS has no driving force against it.
class OrderingTwins : public GibbsTest
{
protected:
    static constexpr double kT = 1000.0;
    static constexpr double kXB = 0.4;

    void SetUp() override
    {
        GibbsTest::SetUp();
        const QString path = QString::fromUtf8(VX_TESTS_DIR) + "/vx_core/equilibrium/fixtures/ordering_twins.tdb";
        ASSERT_TRUE(Read(path, {"VA", "A", "B"}, "A")) << printed_.All();
        CVXGibbs& g = Gibbs();
        dis_ = g.GetPhaseHandleByName("DIS", true).unchecked();
        ord_ = g.GetPhaseHandleByName("ORD", true).unchecked();
        ASSERT_TRUE(dis_ && ord_);
        a_ = g.GetElementIndex("A");
        ASSERT_TRUE(g.SetTotalAmountOfElementByName("B", kXB, false, 1));
        g.SetTemperature(kT, true);
        ASSERT_EQ(g.SetPhaseMajorConstituents(ord_, ":A%:B%:"), 1) << printed_.All();
        g.SetPhaseFlags(ord_, kEnforce, 1);
        VXS_GetSolverResultPtr()->code = VXS_REQUEST_STEP_CHECK;
    }

    // ORD alone with alike sublattices at the overall composition, DIS
    // inactive at the same constitution (suspended when asked), the equations
    // set up as in a converged run.
    void Prepare(bool twinSuspended)
    {
        CVXGibbs& g = Gibbs();
        g.CalcMode = 2;
        for (CVXPhase* p : {dis_, ord_})
            for (int s = 0; s < p->GetNumSublattices(); ++s)
                for (int k = 0; k < p->NumConstituentsOn[s]; ++k)
                    p->y(s, k) = p->Constituents(s, k) == a_ ? 1.0 - kXB : kXB;
        ord_->flags |= kActive;
        ord_->f = 1.0;
        dis_->flags &= ~static_cast<std::uint32_t>(kActive);
        dis_->f = 0.0;
        g.SetPhaseFlags(dis_, CVXPhase::FlagSuspended, twinSuspended ? 1 : 0);
        for (CVXPhase* p : {dis_, ord_}) p->CalcMoleFractions(2);
        g.ExtraIteration = false;
        vx::test::LoadStepCheckState(g, x_, dx_);
        ASSERT_EQ(g.RefPhase.unchecked(), ord_);
        ASSERT_EQ(ord_->CheckMajorConstituents(), 0);
    }

    CVXPhase* dis_ = nullptr;
    CVXPhase* ord_ = nullptr;
    int a_ = -1;
    double* x_ = nullptr;
    std::vector<double> dx_;
};

TEST_F(OrderingTwins, ConvergedStateIsNotFinishedWhileATwinCanTakeItOver)
{
    for (const bool twinSuspended : {false, true}) {
        SCOPED_TRACE(twinSuspended ? "twin suspended" : "twin inactive");
        Prepare(twinSuspended);
        VXS_Result record{};
        record.residualNorm = 0.0;
        EXPECT_EQ(Gibbs().IsCalcFinished(&record), twinSuspended);
    }
}

TEST_F(OrderingTwins, StepCheckHandsTheStateToTheTwin)
{
    struct Case
    {
        const char* name;
        bool twinSuspended;
        int countBefore;
        bool handOver;
    };
    const Case cases[] = {
        {"first time", false, 0, true},
        {"fifth time", false, 4, true},
        {"no sixth time", false, 5, false},
        {"no twin", true, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Prepare(c.twinSuspended);
        ord_->MajorEnforcementCount = c.countBefore;
        int n = 0, m = 0;
        EXPECT_EQ(Gibbs().CheckNewtonStep(x_, dx_.data(), n, m, 5), c.handOver ? 1 : 0);
        EXPECT_EQ(ord_->MajorEnforcementCount, c.countBefore + (c.handOver ? 1 : 0));
        if (!c.handOver) {
            EXPECT_TRUE(ord_->flags & kActive);
            EXPECT_EQ(ord_->f, 1.0);
            continue;
        }
        EXPECT_TRUE(dis_->flags & kActive);
        EXPECT_EQ(dis_->f, 1.0);
        EXPECT_FALSE(ord_->flags & kActive);
        EXPECT_EQ(ord_->f, 0.0);
        EXPECT_EQ(Gibbs().RefPhase.unchecked(), dis_);
        EXPECT_TRUE(Gibbs().ExtraIteration);
        // Back at its start values: the major constituent 1000 times the
        // other on each sublattice.
        EXPECT_EQ(ord_->CheckMajorConstituents(), 1);
        EXPECT_NEAR(ord_->y(0, ord_->GetConstituentPosition(0, a_) - 1), 1000.0 / 1001.0, 1e-12);
        EXPECT_NEAR(ord_->y(1, ord_->GetConstituentPosition(1, a_) - 1), 1.0 / 1001.0, 1e-12);
    }
}

TEST_F(OrderingTwins, RunFromTheStrayPhaseEndsWithTheTwinAlone)
{
    // Ordering gains no energy here and costs mixing entropy: the solution
    // alone is stable with G = RT (x_A ln x_A + x_B ln x_B); ORD, sent back
    // to its major constituents once, does not return.
    Prepare(false);
    ASSERT_LE(Gibbs().CalcEquilibrium(1, 0x10000), 0) << printed_.All();
    EXPECT_TRUE(dis_->flags & kActive);
    EXPECT_NEAR(dis_->f, 1.0, 1e-12);
    EXPECT_FALSE((ord_->flags & kActive) && ord_->f > 0.0);
    EXPECT_EQ(ord_->MajorEnforcementCount, 1);
    EXPECT_NEAR(Gibbs().SystemGibbsEnergy, kGasConstant * kT * ((1 - kXB) * std::log(1 - kXB) + kXB * std::log(kXB)), 1e-6);
}

// ---- kinetic precipitates after a run ----

TEST_F(LensTest, AKineticPrecipitateWithAParentGetsItsNucleationDataAfterARun)
{
    CVXGibbs& g = Gibbs();
    int error = -1;
    CVXPhase* precipitate = g.CreateNewPrecipitateFrom(solid_, error, nullptr).unchecked();
    ASSERT_TRUE(precipitate) << error;
    ASSERT_EQ(precipitate->Parent.unchecked(), solid_);
    // The kinetics hold the matrix at its amount; here it takes part freely.
    g.SetPhaseFlags(solid_, CVXPhase::FlagFixed, 0);
    CVXPhase* set = g.CreateNewCompositionSetFrom(liquid_, nullptr, nullptr).unchecked();
    ASSERT_TRUE(set);
    // A plain composition set has a parent too, but takes no part in the
    // kinetics.
    set->KinMgr.nucleationDataCurrent = false;
    precipitate->KinMgr.nucleationDataCurrent = false;
    // Inactive precipitates count as well.
    ASSERT_TRUE(precipitate->flags & CVXPhase::FlagDormant);
    precipitate->flags |= CVXPhase::FlagSuspended;

    SetComposition(0.3);
    g.SetTemperature(1100.0, true);
    g.SetAllStartValues(0);
    ASSERT_LE(g.CalcEquilibrium(1, 0x10000), 0) << printed_.All();
    EXPECT_TRUE(precipitate->KinMgr.nucleationDataCurrent);
    EXPECT_FALSE(set->KinMgr.nucleationDataCurrent);
}

// ---- ordered phases written with "*" ----

// An ordered phase whose interaction on the first sublattice is written once
// with the second sublattice's constituent and once with "*" for any: the
// two terms add, as when the sum is written out, also after the phase is
// linked into a system.
class WildcardParameter : public GibbsTest
{
};

TEST_F(WildcardParameter, AddsToTheExplicitOneOfTheSameConstituents)
{
    const auto energy = [this](const char* interactions) {
        const std::string text = std::string(vx::test::kGibbsTestElements) +
                                 "PHASE ORD % 2 1 1 !\n"
                                 "CONSTITUENT ORD :FE,CR:FE,CR: !\n"
                                 "PARAMETER G(ORD,FE:CR;0) 298.15 -1000; 6000 N !\n"
                                 "PARAMETER G(ORD,CR:FE;0) 298.15 -1000; 6000 N !\n" +
                                 interactions;
        EXPECT_TRUE(ReadText(QByteArray::fromStdString(text), {"VA", "FE", "CR"}, "FE")) << printed_.All();
        CVXPhase* p = Gibbs().GetPhaseHandleByName("ORD", true).unchecked();
        if (!p) return 0.0;
        const int fe = Gibbs().GetElementIndex("FE");
        const double first[2] = {0.3, 0.8}; // FE fraction per sublattice
        for (int s = 0; s < 2; ++s)
            for (int k = 0; k < 2; ++k) p->y(s, k) = p->Constituents(s, k) == fe ? first[s] : 1.0 - first[s];
        p->CalcMoleFractions(2);
        p->CalcGibbsEnergy(0);
        return p->gm;
    };
    const double written = energy("PARAMETER L(ORD,CR,FE:FE;0) 298.15 2000; 6000 N !\n"
                                  "PARAMETER L(ORD,CR,FE:*;0) 298.15 500; 6000 N !\n");
    const double spelledOut = energy("PARAMETER L(ORD,CR,FE:FE;0) 298.15 2500; 6000 N !\n"
                                     "PARAMETER L(ORD,CR,FE:CR;0) 298.15 500; 6000 N !\n");
    const double replaced = energy("PARAMETER L(ORD,CR,FE:FE;0) 298.15 500; 6000 N !\n"
                                   "PARAMETER L(ORD,CR,FE:CR;0) 298.15 500; 6000 N !\n");
    EXPECT_NEAR(written, spelledOut, 1e-9);
    // The check tells the two readings apart: y'(FE) y'(CR) y''(FE) 2000 per
    // formula unit of two sites, per mole of atoms.
    EXPECT_NEAR(spelledOut - replaced, 0.3 * 0.7 * 0.8 * 2000.0 / 2.0, 1e-9);
}

// A phase read back from a state file is linked again: its copies of a "*"
// statement must still be told apart from the explicit statement.
TEST(WildcardParameterStream, CopiesKeepTheirOriginThroughTheStream)
{
    TThermFktMgr functions("ORD");
    functions.Add(vx::test::MustParseParameter("L(ORD,CR,FE:FE;0) 298.15 2000; 6000 N"));
    functions.Add(vx::test::MustParseParameter("L(ORD,CR,FE:*;0) 298.15 500; 6000 N"));
    const TThermFkt::Sublattices constituents{{"CR", "FE"}, {"CR", "FE"}};
    ASSERT_EQ(functions.ExpandWildcards([&](const QByteArray&) { return &constituents; }), 2);

    QBuffer device;
    device.open(QIODevice::ReadWrite);
    QDataStream data(&device);
    ChunkedDataStream stream;
    stream.stream = &data;
    ASSERT_TRUE(functions.Write(stream));
    device.seek(0);
    TThermFktMgr copy;
    ASSERT_TRUE(copy.Read(stream));
    ASSERT_EQ(copy.GetSize(), 3);
    EXPECT_EQ(copy.ReportDuplicates(nullptr), 0);
    for (int i = 0; i < copy.GetSize(); ++i) EXPECT_FALSE(copy.At(i)->disabled) << i;
}

// ---- Ni-Cr-Al: gamma + gamma-prime ----

// Ni-10Al-10Cr (at.%) at 1073 K lies inside the gamma + gamma-prime field of
// the Dupin-Ansara description: gamma-prime solves below about 1150 K for
// such alloys. Gamma-prime is L1_2 Ni3(Al,Cr) with Ni on the 3/4 sublattice.
constexpr double kNiCrAlT = 1073.0;
constexpr double kNiCrAlAl = 0.10;
constexpr double kNiCrAlCr = 0.10;

class NiCrAl : public GibbsTest
{
protected:
    void SetUp() override
    {
        GibbsTest::SetUp();
        VX_REQUIRE_TESTDATA(databases, "databases");
        const QString path = QString::fromStdString(databases) + "/NiCrAl.tdb";
        ASSERT_TRUE(Read(path, {"VA", "AL", "CR", "NI"}, "NI")) << printed_.All();
        CVXGibbs& g = Gibbs();
        ASSERT_TRUE(g.SetTotalAmountOfElementByName("AL", kNiCrAlAl, false, 1));
        ASSERT_TRUE(g.SetTotalAmountOfElementByName("CR", kNiCrAlCr, false, 1));
        g.SetTemperature(kNiCrAlT, true);
        al_ = g.GetElementIndex("AL");
        cr_ = g.GetElementIndex("CR");
        ni_ = g.GetElementIndex("NI");
        ordered_ = g.GetPhaseHandleByName("FCC_L12", true).unchecked();
        disordered_ = g.GetPhaseHandleByName("FCC_A1", true).unchecked();
        ASSERT_TRUE(ordered_ && disordered_);
    }

    static bool Present(const CVXPhase* p) { return (p->flags & CVXPhase::FlagActive) && p->f > 0.0; }

    // The equilibrium conditions: the stable phases share the potentials of
    // the system and touch the tangent plane, every other phase lies above
    // it, the amounts sum to 1 and the elements balance. The names of the
    // stable phases.
    std::set<std::string> CheckEquilibrium()
    {
        CVXGibbs& g = Gibbs();
        const int n = g.Elements.GetSize();
        std::set<std::string> stable;
        double amounts = 0.0;
        std::vector<double> balance(static_cast<size_t>(n), 0.0);
        for (CVXPhase* phase : Phases()) {
            if (phase->flags & CVXPhase::FlagSuspended) continue;
            const std::string name = phase->GetName().toStdString();
            amounts += phase->f;
            const bool present = Present(phase);
            if (!present) phase->SetSFWithMaxDrivingForce(0);
            phase->UpdateChemicalPotentials();
            const double drivingForce = g.GetDrivingForce(phase, nullptr, true);
            if (!present) {
                EXPECT_LT(drivingForce, 0.0) << name;
                continue;
            }
            stable.insert(name);
            // Energies are of the size RT ~ 1e4 J/mol.
            EXPECT_NEAR(drivingForce, 0.0, 1e-5) << name;
            for (int i = 0; i < n; ++i) {
                if (i == g.VacancyIndex) continue;
                balance[static_cast<size_t>(i)] += phase->f * phase->x[i];
                const double mu = g.SystemChemicalPotentials[i];
                EXPECT_NEAR(phase->GetChemicalPotential(i), mu, 1e-6 * std::fabs(mu)) << name << " " << i;
            }
        }
        EXPECT_NEAR(amounts, 1.0, 1e-12);
        for (int i = 0; i < n; ++i) {
            if (i == g.VacancyIndex) continue;
            EXPECT_NEAR(balance[static_cast<size_t>(i)], g.Elements[i].MoleFraction, 1e-9) << i;
        }
        return stable;
    }

    // Gamma-prime against gamma: ordered with Ni on the first sublattice and
    // Al on the second, near Ni3Al, richer in Al and poorer in Cr.
    void CheckGammaPrime(const CVXPhase& gammaPrime, const CVXPhase& gamma) const
    {
        const int niFirst = gammaPrime.GetConstituentPosition(0, ni_) - 1;
        const int alSecond = gammaPrime.GetConstituentPosition(1, al_) - 1;
        ASSERT_GE(niFirst, 0);
        ASSERT_GE(alSecond, 0);
        EXPECT_GT(gammaPrime.y(0, niFirst), 0.95);
        EXPECT_GT(gammaPrime.y(1, alSecond), 0.5);
        EXPECT_NEAR(gammaPrime.x[ni_], 0.75, 0.03);
        EXPECT_GT(gammaPrime.x[al_], gamma.x[al_]);
        EXPECT_LT(gammaPrime.x[cr_], gamma.x[cr_]);
    }

    int al_ = -1;
    int cr_ = -1;
    int ni_ = -1;
    CVXPhase* ordered_ = nullptr;
    CVXPhase* disordered_ = nullptr;
};

TEST_F(NiCrAl, GammaAndGammaPrimeObeyTheEquilibriumConditions)
{
    CVXGibbs& g = Gibbs();
    // The disordered state of FCC_L12 is a stationary point with the same
    // energy as FCC_A1; told to keep Ni on the first and Al on the second
    // sublattice, it stays gamma-prime from any start.
    ASSERT_EQ(g.SetPhaseMajorConstituents(ordered_, ":NI%:AL%:VA%:"), 1);
    g.SetPhaseFlags(ordered_, kEnforce, 1);
    g.SetAllStartValues(0);
    ASSERT_LE(g.CalcEquilibrium(1, 0x10000), 0) << printed_.All();
    EXPECT_EQ(CheckEquilibrium(), (std::set<std::string>{"FCC_A1", "FCC_L12"}));
    CheckGammaPrime(*ordered_, *disordered_);
    // The disordered solution is the matrix.
    EXPECT_GT(disordered_->f, 0.5);

    // Started from other phases alone, solutions and compounds, the run
    // reaches the same minimum of the total Gibbs energy. From LIQUID the run
    // passes through FCC_L12 alone in its disordered state, a stationary
    // point with the energy of FCC_A1 (which then has no driving force to
    // join); FCC_L12 as the reference phase hands that state to FCC_A1.
    const double G = g.SystemGibbsEnergy;
    for (const char* name : {"LIQUID", "BCC_A2", "FCC_A1", "HCP_A3", "BCC_B2", "FCC_L12", "C15_LAVES", "SIGMA", "AL3NI2", "ALCR2"}) {
        SCOPED_TRACE(name);
        CVXPhase* start = g.GetPhaseHandleByName(name, true).unchecked();
        ASSERT_TRUE(start);
        ExpectSameMinimumFrom(*start, G);
    }
}

TEST_F(NiCrAl, TwoCompositionSetsOfTheOrderedPhaseGiveTheSameEquilibrium)
{
    CVXGibbs& g = Gibbs();
    g.SetAllStartValues(0);
    ASSERT_LE(g.CalcEquilibrium(1, 0x10000), 0) << printed_.All();
    const double G = g.SystemGibbsEnergy;

    // Gamma as the disordered state of FCC_L12, gamma-prime as a second set
    // that is told to keep Ni on the first and Al on the second sublattice.
    CVXPhase* gammaPrime = g.CreateNewCompositionSetFrom(ordered_, nullptr, nullptr).unchecked();
    ASSERT_TRUE(gammaPrime);
    ASSERT_EQ(g.SetPhaseMajorConstituents(gammaPrime, ":NI%:AL%:VA%:"), 1);
    g.SetPhaseFlags(gammaPrime, kEnforce, 1);
    g.SetPhaseFlags(disordered_, CVXPhase::FlagSuspended, 1);
    g.SetAllStartValues(0);
    ASSERT_LE(g.CalcEquilibrium(1, 0x10000), 0) << printed_.All();

    EXPECT_EQ(CheckEquilibrium(), (std::set<std::string>{"FCC_L12", "FCC_L12#01"}));
    EXPECT_NEAR(g.SystemGibbsEnergy, G, 1e-9 * std::fabs(G));
    EXPECT_EQ(gammaPrime->CheckMajorConstituents(), 1);
    CheckGammaPrime(*gammaPrime, *ordered_);
    // The first set is gamma: both substitutional sublattices alike.
    for (int k = 0; k < ordered_->NumConstituentsOn[0]; ++k) EXPECT_NEAR(ordered_->y(0, k), ordered_->y(1, k), 1e-6);
    EXPECT_EQ(printed_.In(vx::io::CalcWarning), "");
}

} // namespace
