// The phase commands: "change-phase-status", "create-new-phase",
// "remove-phase" and "list-phase-status". The equilibria they lead to are
// checked against the physics of metastable states: a phase taken out can
// only raise the minimum, mass is conserved, the lever rule holds.
#include "command_line_fixture.h"

#include "api/phase_name_string.h"
#include "api/vx_core.h"
#include "commands/core/phase_commands.h"
#include "parser/Command.h"
#include "parser/Context.h"
#include "parser/Variable.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

using vx::test::CommandLineTest;
using vx::test::kShippedPbSn;

constexpr int kSuspended = 0x1;
constexpr int kFixed = 0x20;

class PhaseCommands : public CommandLineTest
{
protected:
    // Opens the database through the commands, selects the given elements and
    // phases, reads it and sets the reference element.
    void ReadByCommands(const QString& path, const char* elements, const char* phases, const char* reference)
    {
        ASSERT_EQ(Run(QStringLiteral("open-thermodynamic-database \"%1\"").arg(path)), QString());
        ASSERT_EQ(Run(QStringLiteral("select-elements \"%1\"").arg(QLatin1String(elements))), QString());
        ASSERT_EQ(Run(QStringLiteral("select-phases \"%1\"").arg(QLatin1String(phases))), QString());
        ASSERT_EQ(Run(QStringLiteral("read-thermodynamic-database")), QString());
        ASSERT_EQ(Run(QStringLiteral("set-reference-element %1").arg(QLatin1String(reference))), QString());
        Output().clear();
        printed_.Clear();
    }

    // Pb-70 at.% Sn at 150 C on the shipped database, where the lead-rich
    // FCC solid and the tin-rich BCT solid share the alloy.
    void PbSnAt150C()
    {
        ReadByCommands(QString::fromUtf8(kShippedPbSn), "pb sn", "liquid fcc_a1 bct_a5", "pb");
        ASSERT_EQ(Run(QStringLiteral("enter-composition mole-percent \"sn=70\"")), QString());
        ASSERT_EQ(Run(QStringLiteral("set-temperature-celsius 150")), QString());
        ASSERT_EQ(Run(QStringLiteral("set-start-values")), QString());
    }

    // Runs the lines, which must all succeed.
    static void RunAll(std::initializer_list<const char*> lines)
    {
        for (const char* line : lines) ASSERT_EQ(Run(QString::fromUtf8(line)), QString()) << line;
    }

    // Calculates the equilibrium; it must converge.
    void Calculate()
    {
        printed_.Clear();
        ASSERT_EQ(Run(QStringLiteral("calculate-equilibrium")), QString());
        ASSERT_LE(Gibbs().CalcStatus, 0) << printed_.All();
        ASSERT_NE(printed_.All().find("- OK -"), std::string::npos) << printed_.All();
    }

    // A calculation variable such as "GM" or "F$FCC_A1".
    static double Value(const char* name)
    {
        double value = std::nan("");
        EXPECT_TRUE(VXC_GetCalcVariable(name, &value, false, true)) << name;
        return value;
    }

    static void* Phase(const char* name) { return VXC_GetPhaseHandleByName(name); }

    static bool IsSuspended(void* phase) { return (VXC_GetPhaseFlags(phase) & kSuspended) != 0; }

    // The amounts of the phases that take part (all but the suspended ones)
    // add up to 1 and carry the element's overall content.
    static void ExpectMassBalance(const char* element, double content)
    {
        const int index = VXC_GetElementIndex(element);
        double amounts = 0.0;
        double carried = 0.0;
        for (void* phase = VXC_GetNextPhaseHandle(nullptr); phase; phase = VXC_GetNextPhaseHandle(phase)) {
            if (IsSuspended(phase)) continue;
            const double f = VXC_GetPhaseAmount(phase);
            EXPECT_GE(f, 0.0) << vxc::GetPhaseNameString(phase).toStdString();
            amounts += f;
            if (f > 0.0) carried += f * VXC_GetAmountOfElementInPhase(phase, index, 0);
        }
        EXPECT_NEAR(amounts, 1.0, 1e-10);
        EXPECT_NEAR(carried, content, 1e-10) << element;
    }

    static void ExpectSameGibbsEnergy(double actual, double expected)
    {
        EXPECT_NEAR(actual, expected, 1e-9 * std::fabs(expected));
    }

    // The constraint kind and value of the element in the phase.
    static std::pair<int, double> Constraint(void* phase, const char* element)
    {
        int kind = -2;
        double value = std::nan("");
        EXPECT_TRUE(VXC_GetElementStatusInPhase(phase, VXC_GetElementIndex(element), &kind, &value)) << element;
        return {kind, value};
    }

    static std::string Constituents(void* phase)
    {
        const char* text = VXC_GetPhaseConstituents(phase);
        return text ? text : "<null>";
    }

    static std::string ListPhaseStatus(const char* phase)
    {
        Output().clear();
        EXPECT_EQ(Run(QStringLiteral("list-phase-status ") + QLatin1String(phase)), QString());
        return Written().toStdString();
    }

    // A variable of a freshly built command, for its suggester.
    static coline2::Variable& VariableOf(coline2::Command& command, const char* name)
    {
        auto* variable = dynamic_cast<coline2::Variable*>(command.find(QString::fromLatin1(name)));
        EXPECT_NE(variable, nullptr) << name;
        return *variable;
    }
};

TEST_F(PhaseCommands, SuspendedDormantAndFixedPhasesInTheLeadTinEquilibrium)
{
    PbSnAt150C();
    Calculate();
    const double stable = Value("GM");
    EXPECT_GT(Value("F$FCC_A1"), 0.0);
    EXPECT_GT(Value("F$BCT_A5"), 0.0);
    EXPECT_EQ(Value("F$LIQUID"), 0.0);
    ExpectMassBalance("SN", 0.70);

    // Suspended, the tin-rich solid takes no part: the minimum over the
    // remaining phases (lead-rich solid and an undercooled liquid) lies
    // above the stable one.
    RunAll({"change-phase-status BCT_A5 set-flag=suspended"});
    Calculate();
    const double withoutBct = Value("GM");
    EXPECT_GT(withoutBct, stable + 1.0);
    EXPECT_GT(Value("F$LIQUID"), 0.0);
    ExpectMassBalance("SN", 0.70);

    RunAll({"change-phase-status BCT_A5 clear-flag=suspended"});
    Calculate();
    ExpectSameGibbsEnergy(Value("GM"), stable);
    ExpectMassBalance("SN", 0.70);

    // Dormant at zero amount it stays out, and its driving force tells that
    // it would form: the same metastable minimum as the suspended route.
    RunAll({"change-phase-status BCT_A5 set-flag=dormant", "change-phase-status BCT_A5 mole-fraction-of-phase=0"});
    Calculate();
    EXPECT_EQ(Value("F$BCT_A5"), 0.0);
    EXPECT_GT(Value("DFM$BCT_A5"), 0.0);
    ExpectSameGibbsEnergy(Value("GM"), withoutBct);
    ExpectMassBalance("SN", 0.70);

    RunAll({"change-phase-status BCT_A5 clear-flag=dormant"});
    Calculate();
    ExpectSameGibbsEnergy(Value("GM"), stable);
    ExpectMassBalance("SN", 0.70);
    ASSERT_LT(Value("DFM$LIQUID"), 0.0);

    // Fixed, the liquid keeps its amount although it is unstable here ...
    RunAll({"change-phase-status LIQUID set-flag=fixed", "change-phase-status LIQUID mole-fraction-of-phase=0.1"});
    Calculate();
    EXPECT_EQ(Value("F$LIQUID"), 0.1);
    EXPECT_GT(Value("GM"), stable);
    ExpectMassBalance("SN", 0.70);

    // ... and fixed at zero it is not added where it would form.
    RunAll({"change-phase-status LIQUID mole-fraction-of-phase=0", "change-phase-status BCT_A5 set-flag=suspended"});
    Calculate();
    EXPECT_EQ(Value("F$LIQUID"), 0.0);
    EXPECT_GT(Value("DFM$LIQUID"), 0.0);
    EXPECT_GT(Value("GM"), withoutBct);
    ExpectMassBalance("SN", 0.70);
}

// Ag-30 at.% Cu at 1000 K lies in the gap between the silver-rich and the
// copper-rich FCC solid (eutectic at 1052 K).
class SilverCopperGap : public PhaseCommands
{
protected:
    void SetUp() override
    {
        PhaseCommands::SetUp();
        const auto databases = vx::test::testDataSubDir("databases");
        if (!databases) GTEST_SKIP() << vx::test::missingTestDataMessage("databases");
        path_ = QString::fromStdString(*databases) + "/agcu.TDB";
    }

    void AgCuAt1000K()
    {
        ReadByCommands(path_, "ag cu", "liquid fcc_a1", "ag");
        RunAll({"enter-composition mole-fraction \"cu=0.3\"", "set-temperature-kelvin 1000"});
    }

    // Global parameter 27 is the global-minimum check after convergence,
    // which creates a second composition set where a stable phase needs one.
    static void SwitchOffAutomaticSets() { ASSERT_TRUE(VXC_SetGlobalParameter(27, 0)); }

    // The phases present in the calculated state, in list order.
    static std::vector<std::string> PresentPhases()
    {
        std::vector<std::string> present;
        for (void* phase = VXC_GetNextPhaseHandle(nullptr); phase; phase = VXC_GetNextPhaseHandle(phase))
            if (!IsSuspended(phase) && VXC_GetPhaseAmount(phase) > 0.0)
                present.push_back(vxc::GetPhaseNameString(phase).toStdString());
        return present;
    }

    QString path_;
};

TEST_F(SilverCopperGap, CreatedCompositionSetTakesTheSecondSolid)
{
    AgCuAt1000K();
    // The phase-set control's own check would create the set by itself:
    // this test is about the set the command creates.
    SwitchOffAutomaticSets();
    RunAll({"create-new-phase FCC_A1 equilibrium", "set-start-values"});
    void* first = Phase("FCC_A1");
    void* second = Phase("FCC_A1#01");
    ASSERT_NE(second, nullptr);
    Calculate();

    EXPECT_EQ(PresentPhases(), (std::vector<std::string>{"FCC_A1", "FCC_A1#01"}));
    const double f1 = Value("F$FCC_A1"), f2 = Value("F$FCC_A1#01");
    const double x1 = Value("X$FCC_A1$CU"), x2 = Value("X$FCC_A1#01$CU");
    // One silver-rich and one copper-rich solid, in either order. Below the
    // eutectic each holds less of the other metal than at the eutectic, where
    // the published solubilities are 14.1 at.% Cu in silver and 4.9 at.% Ag
    // in copper.
    EXPECT_LT(std::min(x1, x2), 0.141);
    EXPECT_GT(std::max(x1, x2), 1.0 - 0.049);
    // Lever rule: the amounts follow from the two compositions alone.
    EXPECT_NEAR(f2, (0.3 - x1) / (x2 - x1), 1e-10);
    EXPECT_NEAR(f1 + f2, 1.0, 1e-10);
    // Two coexisting solids share the chemical potentials.
    for (const char* element : {"AG", "CU"}) {
        const int i = VXC_GetElementIndex(element);
        const double mu = VXC_GetChemicalPotentialInPhase(first, i);
        EXPECT_NEAR(VXC_GetChemicalPotentialInPhase(second, i), mu, 1e-6 * std::fabs(mu)) << element;
    }
}

// The phase-set control's own second composition set, once it creates one,
// must be the set "create-new-phase FCC_A1 equilibrium" gives: same name,
// same equilibrium.
TEST_F(SilverCopperGap, AutomaticCompositionSetEqualsTheCreatedOne)
{
    AgCuAt1000K();
    RunAll({"set-start-values"});
    Calculate();
    const std::vector<std::string> automatic = PresentPhases();
    const double GM = Value("GM");
    EXPECT_EQ(automatic, (std::vector<std::string>{"FCC_A1", "FCC_A1#01"}));

    App().ResetKernel();
    AgCuAt1000K();
    SwitchOffAutomaticSets();
    RunAll({"create-new-phase FCC_A1 equilibrium", "set-start-values"});
    Calculate();
    EXPECT_EQ(PresentPhases(), automatic);
    ExpectSameGibbsEnergy(Value("GM"), GM);
}

TEST_F(PhaseCommands, ChangePhaseStatusGuardsComeBeforeThePhaseLookUp)
{
    using enum EngineState;
    // Every alternative names itself; the guard runs before the phase (here
    // one that does not exist) is looked up.
    const std::vector<GuardCase> cases = {
            {ReadNotLinked, "change-phase-status NOSUCH set-flag=fixed",
             "Can not execute set-flag, Gibbs system not linked"},
            {ReadNotLinked, "change-phase-status NOSUCH clear-flag=fixed",
             "Can not execute clear-flag, Gibbs system not linked"},
            {ReadNotLinked, "change-phase-status NOSUCH mole-fraction-of-phase=0.5",
             "Can not execute mole-fraction-of-phase, Gibbs system not linked"},
            {ReadNotLinked, "change-phase-status NOSUCH site-fraction-of-structural-defects=0.1",
             "Can not execute site-fraction-of-structural-defects, Gibbs system not linked"},
            {ReadNotLinked, "change-phase-status NOSUCH phase-constraints-none sn",
             "Can not execute phase-constraints-none, Gibbs system not linked"},
            {ReadNotLinked, "change-phase-status NOSUCH phase-constraints-ortho-equilibrium",
             "Can not execute phase-constraints-ortho-equilibrium, Gibbs system not linked"},
            {ReadNotLinked, "change-phase-status NOSUCH phase-constraints-para-equilibrium",
             "Can not execute phase-constraints-para-equilibrium, Gibbs system not linked"},
            {ReadNotLinked, "change-phase-status NOSUCH phase-constraints sn x-fraction 0.2",
             "Can not execute phase-constraints, Gibbs system not linked"},
            {ReadNotLinked, "change-phase-status NOSUCH major-constituents=:PB:VA:",
             "Can not execute major-constituents, Gibbs system not linked"},
            {ReadNotLinked, "change-phase-status NOSUCH sn x-fraction 0.2",
             "Can not execute constraint-value, Gibbs system not linked"},
            {ReadNotLinked, "list-phase-status FCC_A1", "Can not execute list-phase-status, Gibbs system not linked"},
            {ReadNotLinked, "remove-phase phase-name=NOSUCH", "Can not execute remove-phase, Gibbs system not linked"},
            {NothingOpen, "create-new-phase FCC_A1 equilibrium", "Phase 'FCC_A1' does not exist!"},
            {Linked, "create-new-phase NOSUCH scheil-solid", "Phase 'NOSUCH' does not exist!"},
            {Linked, "change-phase-status NOSUCH set-flag=fixed",
             "Can not execute set-flag, Error! Invalid phase handle!"},
            {Linked, "change-phase-status NOSUCH sn x-fraction 0.2",
             "Can not execute constraint-value, Error! Invalid phase handle!"},
            {Linked, "list-phase-status NOSUCH", "Can not execute list-phase-status, Invalid phase_handle!"},
            {Linked, "remove-phase phase-name=NOSUCH", "Can not execute remove-phase, No such phase!"},
    };
    for (const GuardCase& c : cases) {
        Enter(c.state);
        EXPECT_EQ(Run(QString::fromUtf8(c.line)).toStdString(), c.error) << c.line;
    }
}

TEST_F(PhaseCommands, ChangePhaseStatusLines)
{
    ReadByCommands(QString::fromUtf8(kShippedPbSn), "pb sn", "liquid fcc_a1 bct_a5", "pb");
    ASSERT_EQ(Run(QStringLiteral("enter-composition mole-percent \"sn=70\"")), QString());
    void* fcc = Phase("FCC_A1");
    const int untouched = VXC_GetPhaseFlags(fcc) & ~kFixed;

    // One bit, whatever the case of the name; the other bits stay, and a
    // bit already in the state asked for stays so.
    for (const char* line :
         {"change-phase-status FCC_A1 set-flag=FIXED", "change-phase-status fcc_a1 set-flag=fixed"}) {
        EXPECT_EQ(Run(QString::fromUtf8(line)), QString()) << line;
        EXPECT_EQ(VXC_GetPhaseFlags(fcc), untouched | kFixed) << line;
    }
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(Run(QStringLiteral("change-phase-status FCC_A1 clear-flag=Fixed")), QString());
        EXPECT_EQ(VXC_GetPhaseFlags(fcc), untouched);
    }
    EXPECT_EQ(Written(), QString()) << "setting and clearing print nothing";

    struct Case
    {
        const char* line;
        const char* error;
    };
    const Case refused[] = {
            {"change-phase-status FCC_A1 clear-flag=genetic", "Can not execute clear-flag, Error! Invalid option!"},
            {"change-phase-status FCC_A1 set-flag=precipitate", "Can not execute set-flag, Error! Invalid option!"},
            {"change-phase-status FCC_A1 phase-constraints va x-fraction 0.1",
             "Can not execute phase-constraints, Error! No such element!"},
            {"change-phase-status FCC_A1 phase-constraints-none VA",
             "Can not execute phase-constraints-none, Error! No such element!"},
            {"change-phase-status FCC_A1 VA x-fraction 0.1",
             "Can not execute constraint-value, Error! No such element!"},
            {"change-phase-status FCC_A1 phase-constraints xx x-fraction 0.1",
             "Can not execute phase-constraints, Error! No such element!"},
            {"change-phase-status FCC_A1 phase-constraints sn volume 0.1",
             "Can not execute phase-constraints, Error! Invalid input!"},
            {"change-phase-status FCC_A1 phase-constraints sn x-fraction (",
             "Can not execute phase-constraints, Error! Invalid argument!"},
            {"change-phase-status FCC_A1 phase-constraints-para-equilibrium NOSUCH",
             "Can not execute phase-constraints-para-equilibrium, Error! Invalid basis phase!"},
            // Names that are no constituent of their sublattice, or one
            // sublattice too many.
            {"change-phase-status FCC_A1 major-constituents=:CU:VA:",
             "Can not execute major-constituents, Error! Invalid argument!"},
            {"change-phase-status FCC_A1 major-constituents=:PB:SN:",
             "Can not execute major-constituents, Error! Invalid argument!"},
            {"change-phase-status FCC_A1 major-constituents=:PB:VA:VA:",
             "Can not execute major-constituents, Error! Invalid argument!"},
    };
    const std::string constituents = Constituents(fcc);
    for (const Case& c : refused) {
        EXPECT_EQ(Run(QString::fromUtf8(c.line)).toStdString(), c.error) << c.line;
        for (const char* element : {"PB", "SN"}) EXPECT_EQ(Constraint(fcc, element).first, 0) << c.line;
        EXPECT_EQ(Constituents(fcc), constituents) << c.line;
    }
    EXPECT_EQ(VXC_GetPhaseFlags(fcc), untouched);

    // Constraints with and without the keyword; the value may be an
    // expression.
    struct Stored
    {
        const char* line;
        const char* element;
        int kind;
        double value;
    };
    const Stored stored[] = {
            {"change-phase-status FCC_A1 phase-constraints SN x-fraction 0.2", "SN", 1, 0.2},
            {"change-phase-status FCC_A1 SN U-Fraction 3/10", "SN", 3, 0.3},
            {"change-phase-status FCC_A1 phase-constraints pb weight-percent 40", "PB", 2, 40.0},
            {"change-phase-status FCC_A1 phase-constraints-none pb", "PB", 0, 0.0},
    };
    for (const Stored& c : stored) {
        ASSERT_EQ(Run(QString::fromUtf8(c.line)), QString()) << c.line;
        EXPECT_EQ(Constraint(fcc, c.element), std::make_pair(c.kind, c.value)) << c.line;
    }

    // An empty type (a line cannot hold one, a variable's value can) stores
    // kind 0 with the value.
    {
        const std::shared_ptr<coline2::Command> command = coline2::command::change_phase_status();
        // The variables of the form without keyword come last.
        const auto last = [&](const char* name) {
            return dynamic_cast<coline2::Variable*>(command->findAll(QString::fromLatin1(name)).back());
        };
        VariableOf(*command, "phase-name").setValue(QStringLiteral("FCC_A1"));
        last("element")->setValue(QStringLiteral("SN"));
        last("type")->setValue(QString());
        QStringList tokens{QStringLiteral("0.25")};
        coline2::Context context(nullptr, nullptr, QString(), false, false);
        last("constraint-value")->parse(tokens, context, false, false);
        EXPECT_EQ(Constraint(fcc, "SN"), std::make_pair(0, 0.25));
    }

    // Para-equilibrium fixes the tin u-fraction (lead is the reference): of
    // the alloy without a basis phase, of the basis phase with one.
    ASSERT_EQ(Run(QStringLiteral("change-phase-status FCC_A1 phase-constraints-para-equilibrium")), QString());
    EXPECT_EQ(Constraint(fcc, "PB").first, 0);
    EXPECT_EQ(Constraint(fcc, "SN").first, 3);
    EXPECT_NEAR(Constraint(fcc, "SN").second, 0.70, 1e-12);
    void* bct = Phase("BCT_A5");
    const double uBct = VXC_GetUFractionOfElementInPhase(bct, VXC_GetElementIndex("SN"));
    ASSERT_EQ(Run(QStringLiteral("change-phase-status FCC_A1 phase-constraints-para-equilibrium bct_a5")), QString());
    EXPECT_EQ(Constraint(fcc, "SN"), std::make_pair(3, uBct));
    ASSERT_EQ(Run(QStringLiteral("change-phase-status FCC_A1 phase-constraints-ortho-equilibrium")), QString());
    EXPECT_EQ(Constraint(fcc, "SN"), std::make_pair(0, 0.0));

    // Amount and defect fraction: numbers and expressions.
    ASSERT_EQ(Run(QStringLiteral("change-phase-status FCC_A1 mole-fraction-of-phase=1/4")), QString());
    EXPECT_EQ(VXC_GetPhaseAmount(fcc), 0.25);
    ASSERT_EQ(Run(QStringLiteral("change-phase-status FCC_A1 site-fraction-of-structural-defects=0.5*0.02")),
              QString());
    char* description = nullptr;
    EXPECT_NEAR(VXC_GetStructuralDefectFraction(fcc, &description), 0.01, 1e-15);
    ASSERT_NE(description, nullptr);
    EXPECT_STREQ(description, "0.5*0.02");
}

TEST_F(PhaseCommands, SuggestionsOfChangePhaseStatus)
{
    ReadByCommands(QString::fromUtf8(kShippedPbSn), "pb sn", "liquid fcc_a1 bct_a5", "pb");
    void* fcc = Phase("FCC_A1");
    ASSERT_TRUE(VXC_SetPhaseAmount(fcc, 0.25));
    ASSERT_EQ(Run(QStringLiteral("change-phase-status FCC_A1 site-fraction-of-structural-defects=1/3")), QString());

    const std::shared_ptr<coline2::Command> command = coline2::command::change_phase_status();
    coline2::Variable& phase = VariableOf(*command, "phase-name");
    coline2::Variable& amount = VariableOf(*command, "mole-fraction-of-phase");
    coline2::Variable& defects = VariableOf(*command, "site-fraction-of-structural-defects");
    coline2::Variable& majors = VariableOf(*command, "major-constituents");

    phase.setValue(QStringLiteral("fcc_a1"));
    EXPECT_EQ(amount.suggestValues({}, {}), QStringList{"0.25"});
    EXPECT_EQ(defects.suggestValues({}, {}), QStringList{"0.333333"});
    EXPECT_EQ(VariableOf(*command, "clear-flag").suggestValues({}, {}).size(), 11);
    EXPECT_FALSE(VariableOf(*command, "clear-flag").suggestValues({}, {}).contains(QStringLiteral("genetic")));

    // The major constituents given back as suggested change nothing.
    ASSERT_EQ(Run(QStringLiteral("change-phase-status FCC_A1 major-constituents=\":PB, SN%:VA:\"")), QString());
    const std::string before = Constituents(fcc);
    EXPECT_EQ(before, ":PB%,SN%:VA%:");
    const QStringList suggested = majors.suggestValues({}, {});
    ASSERT_EQ(suggested.size(), 1);
    EXPECT_EQ(suggested.front(), QStringLiteral(":PB,SN:VA:"));
    ASSERT_EQ(Run(QStringLiteral("change-phase-status FCC_A1 major-constituents=") + suggested.front()), QString());
    EXPECT_EQ(Constituents(fcc), before);

    phase.setValue(QStringLiteral("NOSUCH"));
    for (coline2::Variable* variable : {&amount, &defects, &majors})
        EXPECT_EQ(variable->suggestValues({}, {}), QStringList()) << variable->name.toStdString();
}

TEST_F(PhaseCommands, CreateNewPhaseNamesWhatItDerives)
{
    ReadByCommands(QString::fromUtf8(kShippedPbSn), "pb sn", "liquid fcc_a1 bct_a5", "pb");
    struct Case
    {
        const char* line;
        const char* created; // null: refused with "Error in create-new-phase"
    };
    const Case cases[] = {
            {"create-new-phase FCC_A1 equilibrium", "FCC_A1#01"},
            // From a set the number still counts from its root phase.
            {"create-new-phase fcc_a1#01 equilibrium", "FCC_A1#02"},
            {"create-new-phase LIQUID scheil-solid", "LIQUID_S"},
            {"create-new-phase LIQUID scheil-solid", nullptr},
            {"create-new-phase BCT_A5 transformation-equilibrium", "BCT_A5_T"},
            {"create-new-phase BCT_A5 transformation-solid", "BCT_A5_TS"},
            {"create-new-phase FCC_A1 composition-set :PB%,SN:VA: \"lead rich\"", nullptr},
            {"create-new-phase FCC_A1 composition-set :PB%:VA%: lead_rich", "LEAD_RICH"},
            {"create-new-phase FCC_A1 composition-set :PB,SN:VA: lead_rich", nullptr},
            {"create-new-phase FCC_A1 composition-set :CU:VA: copper", nullptr},
            {"create-new-phase FCC_A1 precipitate", "FCC_A1_P0"},
            {"create-new-phase FCC_A1 precipitate \"FCC_A1_P0\"", nullptr},
            {"create-new-phase FCC_A1 precipitate \"Pb precipitate\"", "FCC_A1_P1"},
    };
    for (const Case& c : cases) {
        const int before = VXC_GetNumPhases();
        const std::string error = Run(QString::fromUtf8(c.line)).toStdString();
        if (!c.created) {
            EXPECT_EQ(error, "Error in create-new-phase") << c.line;
            EXPECT_EQ(VXC_GetNumPhases(), before) << c.line;
            continue;
        }
        EXPECT_EQ(error, "") << c.line;
        EXPECT_EQ(VXC_GetNumPhases(), before + 1) << c.line;
        void* phase = Phase(c.created);
        ASSERT_NE(phase, nullptr) << c.line;
        EXPECT_EQ(vxc::GetPhaseNameString(phase).toStdString(), c.created);
    }
    EXPECT_EQ(Constituents(Phase("LEAD_RICH")), ":PB%:VA%:");

    // A precipitate carries its bit and, without a given alias, its own name.
    const auto alias = [](const char* name) {
        char* text = nullptr;
        EXPECT_TRUE(VXC_GetKineticPropertyFromHandle(Phase(name), 2, nullptr, nullptr, &text));
        return std::string(text ? text : "<null>");
    };
    EXPECT_TRUE(VXC_GetPhaseFlags(Phase("FCC_A1_P0")) & 0x20000);
    EXPECT_EQ(alias("FCC_A1_P0"), "FCC_A1_P0");
    EXPECT_EQ(alias("FCC_A1_P1"), "Pb precipitate");

    // The composition-set suggester offers the parent's constituent text.
    const std::shared_ptr<coline2::Command> command = coline2::command::create_new_phase();
    VariableOf(*command, "parent-phase").setValue(QStringLiteral("LEAD_RICH"));
    EXPECT_EQ(VariableOf(*command, "constituents").suggestValues({}, {}), QStringList{":PB%:VA%:"});
    VariableOf(*command, "parent-phase").setValue(QStringLiteral("NOSUCH"));
    EXPECT_EQ(VariableOf(*command, "constituents").suggestValues({}, {}), QStringList());
}

TEST_F(PhaseCommands, RemovePhaseFailsWhenTheInterfaceRefuses)
{
    ReadByCommands(QString::fromUtf8(kShippedPbSn), "pb sn", "liquid fcc_a1 bct_a5", "pb");
    const std::string notRemoved = "Can not execute remove-phase, Error! Phase not removed!";

    // A phase with derived phases stays, even when forced.
    ASSERT_EQ(Run(QStringLiteral("create-new-phase FCC_A1 equilibrium")), QString());
    for (const char* line : {"remove-phase phase-name=FCC_A1", "remove-phase phase-name=FCC_A1 force=yes"}) {
        printed_.Clear();
        EXPECT_EQ(Run(QString::fromUtf8(line)).toStdString(), notRemoved) << line;
        EXPECT_NE(printed_.In(vx::io::Error).find("Can not delete phase which "), std::string::npos) << line;
        EXPECT_NE(Phase("FCC_A1"), nullptr);
    }

    // A phase in use (here the reference phase) goes only when forced.
    struct Case
    {
        const char* force;
        bool removed;
    };
    const Case cases[] = {{"", false},     {" force=no", false}, {" force=0", false},
                          {" force=YES", true}, {" force=1", true}};
    for (const Case& c : cases) {
        if (!Phase("LIQUID_T"))
            ASSERT_EQ(Run(QStringLiteral("create-new-phase LIQUID transformation-equilibrium")), QString());
        ASSERT_TRUE(VXC_SetPhaseAsReferencePhase(Phase("LIQUID_T")));
        printed_.Clear();
        const QString line = QStringLiteral("remove-phase phase-name=liquid_t") + QLatin1String(c.force);
        const std::string error = Run(line).toStdString();
        EXPECT_EQ(error, c.removed ? "" : notRemoved) << c.force;
        EXPECT_EQ(Phase("LIQUID_T") == nullptr, c.removed) << c.force;
        if (!c.removed)
            EXPECT_NE(printed_.In(vx::io::Error).find("Can not delete phase which is used:"), std::string::npos)
                    << printed_.All();
    }
    // The name is unknown afterwards.
    EXPECT_EQ(Run(QStringLiteral("list-phase-status LIQUID_T")).toStdString(),
              "Can not execute list-phase-status, Invalid phase_handle!");
    EXPECT_EQ(Run(QStringLiteral("remove-phase phase-name=LIQUID_T")).toStdString(),
              "Can not execute remove-phase, No such phase!");
    EXPECT_EQ(Run(QStringLiteral("remove-phase phase-name=FCC_A1#01")), QString());
    EXPECT_EQ(Run(QStringLiteral("remove-phase phase-name=FCC_A1")), QString());
    EXPECT_EQ(Phase("FCC_A1"), nullptr);
}

TEST_F(PhaseCommands, RefusedLinesLeaveThePhaseAsItWas)
{
    ReadByCommands(QString::fromUtf8(kShippedPbSn), "pb sn", "liquid fcc_a1 bct_a5", "pb");
    void* fcc = Phase("FCC_A1");
    ASSERT_TRUE(VXC_SetPhaseAmount(fcc, 0.4));
    for (const char* amount : {"0/0", "-0.1", "1/0", "-1/0", "nosuch"}) {
        EXPECT_EQ(Run(QStringLiteral("change-phase-status FCC_A1 mole-fraction-of-phase=") + QLatin1String(amount))
                          .toStdString(),
                  "Can not execute mole-fraction-of-phase, Error! Invalid argument!")
                << amount;
        EXPECT_EQ(VXC_GetPhaseAmount(fcc), 0.4) << amount;
    }
}

// Carbon and nitrogen alone: no element of the alloy is substitutional, so
// para-equilibrium without a basis phase has no u-fractions to fix.
constexpr char kInterstitialsOnly[] = R"(
ELEMENT VA VACUUM 0.0 0.0 0.0 !
ELEMENT C  GRAPHITE 12.011 1054.0 5.7423 !
ELEMENT N  1/2_MOLE_N2(G) 14.007 4335.0 95.8045 !
PHASE MIX % 1 1 !
CONSTITUENT MIX :C,N: !
PARAMETER G(MIX,C;0) 298.15 -1000; 6000 N !
PARAMETER G(MIX,N;0) 298.15 -2000; 6000 N !
)";

TEST_F(PhaseCommands, FailedParaEquilibriumKeepsTheEarlierConstraints)
{
    const QString path = dir_.filePath(QStringLiteral("interstitials.tdb"));
    vx::test::writeFile(path, kInterstitialsOnly);
    ReadByCommands(path, "c n", "mix", "c");
    void* mix = Phase("MIX");
    ASSERT_NE(mix, nullptr);
    ASSERT_EQ(Run(QStringLiteral("change-phase-status MIX N x-fraction 0.3")), QString());
    EXPECT_EQ(Run(QStringLiteral("change-phase-status MIX phase-constraints-para-equilibrium")).toStdString(),
              "Can not execute phase-constraints-para-equilibrium, Error! Could not set the constraints!");
    EXPECT_EQ(Constraint(mix, "N"), std::make_pair(1, 0.3));
}

TEST_F(PhaseCommands, ListPhaseStatusText)
{
    ReadByCommands(QString::fromUtf8(kShippedPbSn), "pb sn", "liquid fcc_a1 bct_a5", "pb");
    // A composition set of lead alone holds no tin: no tin row. With its flag
    // word cleared it is no kinetic matrix phase, and is listed all the same.
    ASSERT_EQ(Run(QStringLiteral("create-new-phase FCC_A1 composition-set :PB%:VA%: lead_rich")), QString());
    void* lead = Phase("LEAD_RICH");
    ASSERT_TRUE(VXC_SetPhaseFlags(lead, -1, 0));
    EXPECT_EQ(ListPhaseStatus("lead_rich"), "\nstatus of phase: LEAD_RICH\n"
                                            "constituents: :PB%:VA%:\n"
                                            "mole-fraction in system: 0\n"
                                            "structural defect density (site fraction): 0 (0.0)\n"
                                            "phase flags:\n"
                                            "*** none ***\n"
                                            "constraints:\n"
                                            "   PB   none\n"
                                            "\n");

    // Flags in the listing's order, whatever order they were set in;
    // constraint values with twelve digits.
    ASSERT_TRUE(VXC_SetPhaseFlags(Phase("BCT_A5"), -1, 0));
    RunAll({"change-phase-status BCT_A5 set-flag=suspended", "change-phase-status BCT_A5 set-flag=fixed",
            "change-phase-status BCT_A5 mole-fraction-of-phase=1/3", "change-phase-status BCT_A5 SN x-fraction 0.2",
            "change-phase-status BCT_A5 PB weight-percent 2/3"});
    EXPECT_EQ(ListPhaseStatus("BCT_A5"), "\nstatus of phase: BCT_A5\n"
                                         "constituents: :PB,SN:VA:\n"
                                         "mole-fraction in system: 0.333333333333\n"
                                         "structural defect density (site fraction): 0 (0.0)\n"
                                         "phase flags:\n"
                                         "   fixed\n"
                                         "   suspended\n"
                                         "constraints:\n"
                                         "   PB   weight-percent   0.666666666667\n"
                                         "   SN   x-fraction       0.2\n"
                                         "\n");
}

TEST_F(PhaseCommands, PhaseListRefreshFollowsEveryChangeOfThePhaseList)
{
    ReadByCommands(QString::fromUtf8(kShippedPbSn), "pb sn", "liquid fcc_a1 bct_a5", "pb");
    static int refreshes = 0;
    refreshes = 0;
    coline2::command::setPhaseListRefresh([] { ++refreshes; });
    struct Unhook
    {
        ~Unhook() { coline2::command::setPhaseListRefresh(nullptr); }
    } unhook;

    const struct
    {
        const char* line;
        int refreshes;
    } steps[] = {
            {"create-new-phase LIQUID scheil-solid", 1},
            {"create-new-phase LIQUID scheil-solid", 1}, // refused
            {"change-phase-status LIQUID_S set-flag=fixed", 1},
            {"remove-phase phase-name=LIQUID", 1}, // refused: it has a derived phase
            {"remove-phase phase-name=LIQUID_S", 2},
    };
    for (const auto& step : steps) {
        Run(QString::fromUtf8(step.line));
        EXPECT_EQ(refreshes, step.refreshes) << step.line;
    }
}

} // namespace
