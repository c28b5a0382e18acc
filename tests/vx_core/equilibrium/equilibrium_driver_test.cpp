// The equilibrium driver on small systems whose equilibria have closed forms:
// the physics of the converged state, the report texts of the output flags
// and the bookkeeping around a run (signals, flags, error record, stops).
#include "../gibbs/gibbs_fixture.h"
#include "ideal_fixtures.h"

#include "api/vx_core.h"
#include "app/calculation_activity.h"

#include <QObject>
#include <QRegularExpression>

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

using vx::test::GibbsTest;

using vx::test::kGasConstant;
constexpr int kQuiet = 0x10000;
constexpr int kStatusOnly = 0x20000;
constexpr int kNormal = 0x40000;
constexpr int kShort = 0x80000;

std::string Format(const char* format, auto... args)
{
    char text[400];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

// Counts the calculationDone signals of a system while it lives.
class DoneCounter
{
public:
    explicit DoneCounter(CVXGibbs& g)
    {
        connection_ = QObject::connect(&g, &CVXGibbs::calculationDone, [this] { ++count; });
    }
    ~DoneCounter() { QObject::disconnect(connection_); }
    DoneCounter(const DoneCounter&) = delete;
    DoneCounter& operator=(const DoneCounter&) = delete;
    int count = 0;

private:
    QMetaObject::Connection connection_;
};

// The ideal lens at 1100 K and x_B = 0.5, between both melting points:
// liquid and solid coexist.
class IdealLens : public vx::test::IdealLensTest
{
protected:
    void SetUp() override
    {
        IdealLensTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(App().IsFlagSet(CVX_coreApp::SystemLinked));
        ASSERT_TRUE(Gibbs().SetTotalAmountOfElementByName("B", 0.5, false, 1));
        ASSERT_DOUBLE_EQ(Gibbs().Elements[a_].MoleFraction, 0.5);
        Gibbs().SetTemperature(1100.0, true);
        Start(liquid_, 1.0);
        Start(solid_, 0.0);
        solid_->flags &= ~static_cast<std::uint32_t>(CVXPhase::FlagActive);
        printed_.Clear();
    }

    // Active with the amount and the overall composition on its sublattice.
    void Start(CVXPhase* p, double amount)
    {
        p->flags = (p->flags | CVXPhase::FlagActive) & ~static_cast<std::uint32_t>(CVXPhase::FlagSuspended);
        p->f = amount;
        p->y(0, p->GetConstituentPosition(0, a_) - 1) = 0.5;
        p->y(0, p->GetConstituentPosition(0, b_) - 1) = 0.5;
        p->CalcMoleFractions(2);
    }

};

TEST_F(IdealLens, TwoPhaseEquilibriumMatchesTheClosedForm)
{
    ASSERT_LE(Gibbs().CalcEquilibrium(1, kNormal), 0) << printed_.All();
    const auto [xbL, xbS] = vx::test::LensAt(1100.0);
    ASSERT_TRUE(liquid_->flags & CVXPhase::FlagActive);
    ASSERT_TRUE(solid_->flags & CVXPhase::FlagActive);
    EXPECT_NEAR(liquid_->x[b_], xbL, 1e-7);
    EXPECT_NEAR(solid_->x[b_], xbS, 1e-7);

    // Lever rule, mass balance, amounts.
    EXPECT_NEAR(liquid_->f, (xbS - 0.5) / (xbS - xbL), 1e-7);
    EXPECT_NEAR(liquid_->f + solid_->f, 1.0, 1e-12);
    for (int i : {a_, b_})
        EXPECT_NEAR(liquid_->f * liquid_->x[i] + solid_->f * solid_->x[i], Gibbs().Elements[i].MoleFraction, 1e-9);

    // Common tangent: the solids are the reference states, so mu_i equals
    // RT ln x_i^S; the liquid and the system agree with it.
    Gibbs().UpdatePhaseChemicalPotentials();
    for (int i : {a_, b_}) {
        const double mu = kGasConstant * 1100.0 * std::log(solid_->x[i]);
        EXPECT_NEAR(solid_->ChemicalPotentials[i], mu, 1e-6 * std::fabs(mu)) << i;
        EXPECT_NEAR(liquid_->ChemicalPotentials[i], mu, 1e-6 * std::fabs(mu)) << i;
        EXPECT_NEAR(Gibbs().SystemChemicalPotentials[i], mu, 1e-6 * std::fabs(mu)) << i;
    }

    // The total energy is the amount-weighted sum and lies below either
    // phase alone at the overall composition (both RT ln 0.5 here).
    const double total = liquid_->f * liquid_->gm + solid_->f * solid_->gm;
    EXPECT_NEAR(Gibbs().SystemGibbsEnergy, total, 1e-9 * std::fabs(total));
    EXPECT_LT(total, kGasConstant * 1100.0 * std::log(0.5));

    // The result check found nothing to warn about.
    EXPECT_EQ(printed_.All().find("Warning"), std::string::npos) << printed_.All();
}

TEST_F(IdealLens, ReportTextsFollowTheOutputFlags)
{
    const std::string celsius = Format("T: %4g C (%4g K)", 1100.0 - 273.15, 1100.0);
    struct Case
    {
        int flags;
        const char* pattern; // %1 iterations, %2 temperature, %3 energy
    };
    const Case cases[] = {
        {0, "- OK -\n"},
        {kQuiet, ""},
        {kStatusOnly, ""},
        {kNormal, "iter: %1, time used: [0-9]+\\.[0-9]{2} s\n%2, GibbsEnergy: %3 J\n- OK -\n"},
        {kShort, "its: %1, %2: - OK -\n"},
    };
    for (const Case& c : cases) {
        SetUp();
        ASSERT_LE(Gibbs().CalcEquilibrium(1, c.flags), 0) << c.flags;
        const std::string energy = Format("%8.8g", Gibbs().SystemGibbsEnergy);
        const QString pattern =
            QString(c.pattern)
                .replace("%1", QString::number(Gibbs().SolverIterations))
                .replace("%2", QRegularExpression::escape(QString::fromStdString(celsius)))
                .replace("%3", QRegularExpression::escape(QString::fromStdString(energy)));
        const QRegularExpression expected(QRegularExpression::anchoredPattern(pattern));
        const QString text = QString::fromStdString(printed_.All());
        EXPECT_TRUE(expected.match(text).hasMatch()) << std::hex << c.flags << ": " << text.toStdString();
        EXPECT_EQ(Gibbs().OutputFlags, -1);
    }
}

// Status-line texts with their force switch.
std::vector<std::pair<std::string, bool>>& StatusLines()
{
    static std::vector<std::pair<std::string, bool>> lines;
    return lines;
}

void RecordStatus(const char* text, bool force)
{
    EXPECT_TRUE(vx::app::IsCalculationRunning());
    StatusLines().emplace_back(text, force);
}

TEST_F(IdealLens, ProgressLinesGoToTheStatusLine)
{
    const QRegularExpression progress(
        QRegularExpression::anchoredPattern("its [0-9]+, fv: \\S+p? [0-9]+/[0-9]+( LIQUID| SOLID)+"));
    for (const int flags : {kStatusOnly, kNormal}) {
        App().SetStatusHook(nullptr); // reading the database shows its own lines
        SetUp();
        App().SetStatusHook(&RecordStatus);
        StatusLines().clear();
        ASSERT_LE(Gibbs().CalcEquilibrium(1, flags), 0);
        ASSERT_GE(StatusLines().size(), 2u);
        // The first poll comes before any iteration, with the phase set
        // still to be confirmed; the run ends by clearing the line.
        EXPECT_EQ(StatusLines().front().first.rfind("its 0, fv: ", 0), 0u) << StatusLines().front().first;
        EXPECT_NE(StatusLines().front().first.find("p "), std::string::npos) << StatusLines().front().first;
        // The phase-set control shows its own lines in between.
        for (const auto& [text, force] : StatusLines()) {
            if (text.rfind("its ", 0) != 0) continue;
            EXPECT_TRUE(progress.match(QString::fromStdString(text)).hasMatch()) << text;
            EXPECT_FALSE(force);
        }
        EXPECT_EQ(StatusLines().back(), std::make_pair(std::string(), true));
    }
    // Without the progress flags no progress line is built; quiet runs do
    // not clear the line either.
    for (const int flags : {kQuiet, 0}) {
        App().SetStatusHook(nullptr); // reading the database shows its own lines
        SetUp();
        App().SetStatusHook(&RecordStatus);
        StatusLines().clear();
        ASSERT_LE(Gibbs().CalcEquilibrium(1, flags), 0);
        for (const auto& line : StatusLines()) EXPECT_NE(line.first.rfind("its ", 0), 0u) << line.first;
        EXPECT_EQ(!StatusLines().empty() && StatusLines().back() == std::make_pair(std::string(), true), flags == 0)
            << flags;
    }
    App().SetStatusHook(nullptr);
    EXPECT_FALSE(vx::app::IsCalculationRunning());
}

// ---- bookkeeping ----

TEST_F(GibbsTest, UnlinkedSystemFailsWithOneSignal)
{
    DoneCounter done(Gibbs());
    EXPECT_EQ(VXC_CalcEquilibrium(1, kNormal), 1);
    EXPECT_EQ(done.count, 1);
    EXPECT_EQ(Gibbs().CalcStatus, 1);
    EXPECT_EQ(printed_.In(vx::io::Error), "*** error *** Gibbs system not linked\n");
    EXPECT_FALSE(vx::app::IsCalculationRunning());
}

TEST_F(IdealLens, AllPhasesSuspendedIsTheTrivialEquilibrium)
{
    liquid_->flags |= CVXPhase::FlagSuspended;
    solid_->flags |= CVXPhase::FlagSuspended;
    DoneCounter done(Gibbs());
    EXPECT_EQ(Gibbs().CalcEquilibrium(1, 0), 0);
    EXPECT_EQ(done.count, 1);
    EXPECT_EQ(Gibbs().SolverIterations, 0);
}

TEST_F(IdealLens, TrivialEquilibriumGivesTheRemainderToTheLowestUnfixedPhase)
{
    // Liquid held at 0.3; the solid is not active, so the trivial solution
    // gives it what is left.
    liquid_->flags |= CVXPhase::FlagFixed;
    liquid_->f = 0.3;
    Gibbs().SetupEquilibriumVariables();
    EXPECT_EQ(Gibbs().CalcTrivialEquilibrium(), 0);
    EXPECT_DOUBLE_EQ(liquid_->f, 0.3);
    EXPECT_DOUBLE_EQ(solid_->f, 0.7);
    EXPECT_NEAR(Gibbs().SystemGibbsEnergy, 0.3 * liquid_->gm + 0.7 * solid_->gm, 1e-9);
    EXPECT_EQ(Gibbs().SolverIterations, 1);
    EXPECT_EQ(Gibbs().CalcStatus, 0);

    // With the active unfixed phases all fixed, nothing changes.
    Start(solid_, 0.25);
    solid_->flags |= CVXPhase::FlagFixed;
    Gibbs().SetupEquilibriumVariables();
    EXPECT_EQ(Gibbs().CalcTrivialEquilibrium(), 0);
    EXPECT_DOUBLE_EQ(solid_->f, 0.25);
}

TEST_F(IdealLens, InactivePhasesStartAtZeroAmount)
{
    solid_->f = 0.4; // inactive, but with an amount left from elsewhere
    ASSERT_LE(Gibbs().CalcEquilibrium(1, kQuiet), 0);
    const auto [xbL, xbS] = vx::test::LensAt(1100.0);
    EXPECT_NEAR(solid_->x[b_], xbS, 1e-7);
    EXPECT_NEAR(liquid_->f + solid_->f, 1.0, 1e-12);
}

TEST_F(IdealLens, NumericalJacobianConvergesToTheLooserTolerance)
{
    Gibbs().AnalyticJacobian = false;
    Gibbs().AccuracyExponent = 7;
    ASSERT_LE(Gibbs().CalcEquilibrium(1, kQuiet), 0) << printed_.All();
    const auto [xbL, xbS] = vx::test::LensAt(1100.0);
    EXPECT_NEAR(liquid_->x[b_], xbL, 1e-3);
    EXPECT_NEAR(solid_->x[b_], xbS, 1e-3);
}

TEST_F(IdealLens, StopBeforeTheRunIsAUserBreak)
{
    vx::app::ClearLastEquilibriumError();
    App().SetStopRequested(true);
    DoneCounter done(Gibbs());
    EXPECT_EQ(Gibbs().RunEquilibrium(kNormal), 5);
    EXPECT_EQ(done.count, 1);
    EXPECT_EQ(printed_.In(vx::io::CalcError), "*** Error ***: *** User Break ***\n");
    const vx::app::EquilibriumError error = vx::app::GetLastEquilibriumError();
    EXPECT_EQ(error.status, 5);
    EXPECT_EQ(error.text, "*** User Break ***");
    App().SetStopRequested(false);

    // The entry clears a stale stop request before it runs.
    App().SetStopRequested(true);
    EXPECT_LE(Gibbs().CalcEquilibrium(1, kQuiet), 0);
}

TEST_F(IdealLens, ExhaustedIterationsAreAReportedFailure)
{
    char text[1000];
    VXS_GetSolverErrorText(VXS_STATUS_ITERATION_LIMIT, text, sizeof text);
    vx::app::ClearLastEquilibriumError();
    Gibbs().IterationLimit = 1;
    EXPECT_EQ(Gibbs().CalcEquilibrium(1, 0x100 | kNormal), VXS_STATUS_ITERATION_LIMIT);
    EXPECT_EQ(printed_.In(vx::io::CalcError), std::string("*** Error ***: ") + text + "\n");
    EXPECT_EQ(printed_.All().find("- OK -"), std::string::npos);
    EXPECT_EQ(vx::app::GetLastEquilibriumError().status, VXS_STATUS_ITERATION_LIMIT);
    EXPECT_EQ(vx::app::GetLastEquilibriumError().text, text);

    // Allowed once, the doubled limit is still far too small; a sensible
    // limit converges.
    SetUp();
    Gibbs().IterationLimit = 1;
    EXPECT_EQ(Gibbs().CalcEquilibrium(1, kQuiet), VXS_STATUS_ITERATION_LIMIT);
    SetUp();
    Gibbs().IterationLimit = 150;
    EXPECT_LE(Gibbs().CalcEquilibrium(1, kQuiet), 0);
}

TEST_F(IdealLens, IterationLimitIsRaisedOnlyWhenAllowed)
{
    int limit = 7, n = 0, m = 0;
    Gibbs().NoLimitExtension = true;
    EXPECT_EQ(Gibbs().ExtendIterationLimit(limit, n, m), 1);
    EXPECT_EQ(limit, 7);

    Gibbs().NoLimitExtension = false;
    Gibbs().SetupEquilibriumVariables();
    EXPECT_EQ(Gibbs().ExtendIterationLimit(limit, n, m), 0);
    EXPECT_EQ(limit, 14);
    EXPECT_EQ(n, Gibbs().NumPrimaryUnknowns + Gibbs().NumMultipliers + Gibbs().NumSignUnknowns);
    EXPECT_EQ(m, n);
    EXPECT_TRUE(Gibbs().ExtraIteration);
    EXPECT_EQ(Gibbs().ExtendIterationLimit(limit, n, m), 1);
    EXPECT_EQ(limit, 14);
}

// The restart after the iteration limit must not begin where the run got
// stuck: from the phase the run still held, the start values would lead down
// the same path again.
TEST_F(IdealLens, RestartAvoidsTheStartPhaseTheRunHeld)
{
    CVXGibbs& g = Gibbs();
    g.SetAllStartValues(0);
    CVXPhase* const usual = (liquid_->flags & CVXPhase::FlagActive) ? liquid_ : solid_;
    CVXPhase* const other = usual == liquid_ ? solid_ : liquid_;
    ASSERT_FALSE(other->flags & CVXPhase::FlagActive);
    const auto activeAfterRestart = [&](std::vector<CVXPhase*> held) {
        for (CVXPhase* p : {liquid_, solid_}) {
            p->flags &= ~static_cast<std::uint32_t>(CVXPhase::FlagActive);
            p->f = 0.0;
        }
        for (CVXPhase* p : held) Start(p, 1.0 / static_cast<double>(held.size()));
        g.SetupEquilibriumVariables();
        g.NoLimitExtension = false;
        int limit = 10, n = 0, m = 0;
        EXPECT_EQ(g.ExtendIterationLimit(limit, n, m), 0);
        std::vector<CVXPhase*> active;
        for (CVXPhase* p : {liquid_, solid_})
            if (p->flags & CVXPhase::FlagActive) {
                active.push_back(p);
                EXPECT_EQ(p->f, 1.0);
            } else if (!(p->flags & CVXPhase::FlagSuspended)) {
                EXPECT_EQ(p->f, 0.0);
            }
        return active;
    };
    struct Case
    {
        const char* name;
        std::vector<CVXPhase*> held;
        std::vector<CVXPhase*> start;
    };
    const Case cases[] = {
        {"held the usual start phase alone", {usual}, {other}},
        {"held it with the other phase", {usual, other}, {other}},
        {"held only the other phase", {other}, {usual}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(activeAfterRestart(c.held), c.start);
    }

    // With no other phase to start from, the restart takes the one it has.
    g.SetPhaseFlags(other, CVXPhase::FlagSuspended, 1);
    EXPECT_EQ(activeAfterRestart({usual}), std::vector<CVXPhase*>{usual});
}

TEST_F(IdealLens, SiteFractionsByChemPotWithAllPhasesActive)
{
    Start(solid_, 0.5);
    liquid_->f = 0.5;
    EXPECT_EQ(Gibbs().SetSiteFractionsByChemPot(), 1);
    EXPECT_EQ(printed_.In(vx::io::Message), "no inactive phases found ...\n");
    EXPECT_EQ(Gibbs().OutputFlags, -1);
}

// Four ideal phases of A and B; at 1400 K the liquid is stable on its own.
constexpr const char* kThreePhases = R"(
ELEMENT VA VACUUM 0.0 0.0 0.0 !
ELEMENT A SOLID 56.0 0.0 0.0 !
ELEMENT B SOLID 14.0 0.0 0.0 !
TYPE_DEFINITION % SEQ * !
PHASE LIQUID % 1 1 !
CONSTITUENT LIQUID :A,B: !
PARAMETER G(LIQUID,A;0) 298.15 +10000-10*T; 6000 N !
PARAMETER G(LIQUID,B;0) 298.15 +12000-10*T; 6000 N !
PHASE SOLID % 1 1 !
CONSTITUENT SOLID :A,B: !
PARAMETER G(SOLID,A;0) 298.15 +0; 6000 N !
PARAMETER G(SOLID,B;0) 298.15 +0; 6000 N !
PARAMETER L(SOLID,A,B;0) 298.15 +5000; 6000 N !
PHASE OTHER % 1 1 !
CONSTITUENT OTHER :A,B: !
PARAMETER G(OTHER,A;0) 298.15 +3000; 6000 N !
PARAMETER G(OTHER,B;0) 298.15 +1000; 6000 N !
PHASE THIRD % 1 1 !
CONSTITUENT THIRD :A,B: !
PARAMETER G(THIRD,A;0) 298.15 +2000; 6000 N !
PARAMETER G(THIRD,B;0) 298.15 +2000; 6000 N !
)";

// The phases whose site-fraction solves showed progress, in order.
std::vector<std::string>& SolvedPhases()
{
    static std::vector<std::string> names;
    return names;
}

// Requests a stop as soon as the second inactive phase shows progress.
void StopInSecondPhase(const char*, bool)
{
    CVXPhase* p = CVX_coreApp::instance().defaultGibbs.PrecPhase.unchecked();
    if (!p) return;
    const std::string name = p->GetName(0).toStdString();
    if (SolvedPhases().empty() || SolvedPhases().back() != name) SolvedPhases().push_back(name);
    if (SolvedPhases().size() == 2) CVX_coreApp::instance().SetStopRequested(true);
}

TEST_F(GibbsTest, SiteFractionsByChemPotStopsInTheSecondInactivePhase)
{
    ASSERT_TRUE(ReadText(kThreePhases, {"VA", "A", "B"}, "A")) << printed_.All();
    ASSERT_TRUE(Gibbs().SetTotalAmountOfElementByName("B", 0.3, false, 1));
    Gibbs().SetTemperature(1400.0, true);
    for (CVXPhase* p : Phases()) p->flags &= ~static_cast<std::uint32_t>(CVXPhase::FlagActive | CVXPhase::FlagSuspended);
    CVXPhase* liquid = Gibbs().GetPhaseHandleByName("LIQUID", true).unchecked();
    CVXPhase* other = Gibbs().GetPhaseHandleByName("OTHER", true).unchecked();
    ASSERT_TRUE(liquid && other);
    liquid->flags |= CVXPhase::FlagActive;
    liquid->f = 1.0;
    ASSERT_LE(Gibbs().CalcEquilibrium(1, kQuiet), 0) << printed_.All();

    SolvedPhases().clear();
    App().SetStatusHook(&StopInSecondPhase);
    const bool verbose = Gibbs().Verbose;
    EXPECT_EQ(VXC_SetSiteFractionsByChemPot(0), 1);
    App().SetStatusHook(nullptr);
    EXPECT_EQ(SolvedPhases(), (std::vector<std::string>{"SOLID", "OTHER"}));
    EXPECT_EQ(Gibbs().Verbose, verbose);
    // Each solve reports its phase; the third inactive phase never ran.
    EXPECT_NE(printed_.All().find("/SOLID/"), std::string::npos) << printed_.All();
    EXPECT_EQ(printed_.All().find("/THIRD/"), std::string::npos) << printed_.All();
    EXPECT_EQ(printed_.All().find("no inactive phases"), std::string::npos);
}

} // namespace
