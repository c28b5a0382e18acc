// The conventions every core command shares: value conversions of
// variables, the failure form, and the shared suggesters.
#include "command_line_fixture.h"

#include "api/vx_core.h"
#include "commands/core/command_support.h"
#include "commands/core/shared_suggesters.h"
#include "app/CVXNode.h"
#include "parser/Context.h"
#include "parser/ParsingException.h"
#include "parser/Variable.h"
#include "precipitation/CVXHeatTreatment.h"

#include <vector>

namespace {

using vx::test::CommandLineTest;

class CommandConventions : public CommandLineTest
{
protected:
    static int IntOf(const char* text)
    {
        coline2::Variable variable(QStringLiteral("value"));
        variable.setValue(QString::fromUtf8(text));
        return coline2::Variable::valueInt(variable);
    }

    static bool BoolOf(const char* text)
    {
        coline2::Variable variable(QStringLiteral("value"));
        variable.setValue(QString::fromUtf8(text));
        return coline2::Variable::valueBool(variable);
    }

    // Suggesters answer only while the engine processes a line.
    static void EnterLine()
    {
        coline2::Coline::instance()->pushContext(coline2::Context(nullptr, nullptr, QString(), false, false));
    }

    static void AddHeatTreatment(CVXGibbs& gibbs, const char* name)
    {
        auto* treatment = new CVXHeatTreatment(&gibbs);
        treatment->name = name;
        const int index = gibbs.HeatTreatments.GetSize();
        gibbs.HeatTreatments.SetSize(index + 1);
        gibbs.HeatTreatments[index] = treatment;
    }
};

TEST_F(CommandConventions, ValueIntReadsTheLeadingIntegerElseTheExpression)
{
    ASSERT_EQ(Gibbs().SetVariableValue("holds_two_point_nine", 2.9, false), 1);
    struct Case
    {
        const char* text;
        int value;
    };
    for (const Case& c : {Case{"3.7", 3}, Case{"1e3", 1}, Case{"12abc", 12}, Case{"-4", -4}, Case{"garbage", 0},
                          Case{"holds_two_point_nine", 2}, Case{"(7.9)", 7}}) {
        EXPECT_EQ(IntOf(c.text), c.value) << c.text;
    }
}

TEST_F(CommandConventions, ValueBoolTakesZeroOneOrANonZeroExpression)
{
    struct Case
    {
        const char* text;
        bool value;
    };
    for (const Case& c : {Case{"1", true}, Case{"2", true}, Case{"0", false}, Case{"yes", false}, Case{"no", false},
                          Case{"(1-1)", false}}) {
        EXPECT_EQ(BoolOf(c.text), c.value) << c.text;
    }
}

TEST_F(CommandConventions, AGibbsErrorIsWrittenBareAndCarriesItsPlaceInTheFullText)
{
    const char* message = "Can not execute list-selected-elements, No EQUDB loaded";
    try {
        coline2::Coline::instance()->execute(QStringLiteral("list-selected-elements"), 0, &Output(), false, false);
        FAIL() << "no error";
    } catch (const common::exc::GibbsError& e) {
        EXPECT_EQ(e.message(), message);
        EXPECT_EQ(e.toStdString(), std::string("N/A[N/A]: ") + message);
    }
    EXPECT_EQ(Written(vx::io::Error).toStdString(), std::string(message) + "\n");

    try {
        coline2::command::throw_gibbs_error("export-grain-distribution", "no such file");
    } catch (const common::exc::GibbsError& e) {
        EXPECT_EQ(e.message(), "Can not execute export-grain-distribution, ERROR! no such file");
    }
}

TEST_F(CommandConventions, ScheilStepAndTheNoTransformationsName)
{
    ASSERT_TRUE(VXC_SetGlobalParameter(204, 100));
    EXPECT_TRUE(coline2::command::is_scheil_step());
    ASSERT_TRUE(VXC_SetGlobalParameter(204, 1));
    EXPECT_FALSE(coline2::command::is_scheil_step());
    EXPECT_EQ(coline2::command::noTransformationsText(), QStringLiteral("no transformations"));
}

TEST_F(CommandConventions, SuggestersListWhatTheActiveSystemHolds)
{
    using namespace coline2::command;
    // Outside a command line there is no context to answer for.
    EXPECT_THROW(yes_no_suggester().suggest({}, {}), common::exc::StackEmptyException);

    EnterLine();
    EXPECT_EQ(gibbs_all_phases_suggester().suggest({}, {}), QStringList());
    EXPECT_EQ(elements_suggester().suggest({}, {}), QStringList());
    EXPECT_EQ(kinetic_phase_suggester().suggest({}, {}), QStringList());
    EXPECT_EQ(gibbs_all_matrix_phases_suggester().suggest({}, {}), QStringList());
    EXPECT_EQ(yes_no_suggester().suggest({}, {}), (QStringList{"yes", "no"}));

    ReadPbSn();
    EXPECT_EQ(elements_suggester().suggest({}, {}), (QStringList{"VA", "PB", "SN"}));
    const QStringList phases = gibbs_all_phases_suggester().suggest({}, {});
    EXPECT_TRUE(phases.contains(QStringLiteral("LIQUID")) && phases.contains(QStringLiteral("FCC_A1")))
            << phases.join(' ').toStdString();
    EXPECT_EQ(kinetic_phase_suggester().suggest({}, {}), QStringList());

    // A precipitate that also traps solute is offered once.
    CVXPhase* liquid = static_cast<CVXPhase*>(VXC_GetPhaseHandleByName("LIQUID"));
    CVXPhase* fcc = static_cast<CVXPhase*>(VXC_GetPhaseHandleByName("FCC_A1"));
    ASSERT_TRUE(liquid && fcc);
    ASSERT_GE(Gibbs().CreatePrecipitationDomain("grains", liquid), 0);
    fcc->Kind = CVXPhase::KindPrecipitate;
    fcc->KinMgr.isPrecipitate = true;
    fcc->HasTrap = 1;
    const std::unique_ptr<char[]> fccName(VXC_GetPhaseName(fcc));
    EXPECT_EQ(kinetic_phase_suggester().suggest({}, {}),
              QStringList{QString::fromLatin1(fccName.get()) + QStringLiteral(" $( phase )$")});
    EXPECT_EQ(gibbs_all_matrix_phases_suggester().suggest({}, {}), QStringList{"LIQUID"});
    EXPECT_EQ(precipitation_domain_suggester().suggest({}, {}), QStringList{"grains $( precipitation domain )$"});
}

TEST_F(CommandConventions, HeatTreatmentSuggesterListsDefaultThenNodeAndRestoresTheNode)
{
    using coline2::command::heat_treatment_suggester;
    EnterLine();
    ReadPbSn();
    AddHeatTreatment(Gibbs(), "A");
    EXPECT_EQ(heat_treatment_suggester().suggest({}, {}), QStringList{"A"});

    const int group = VXC_CreateNewNodeGroup("group");
    ASSERT_GE(group, 0);
    void* node = VXC_CreateNewNode(group, "node");
    ASSERT_NE(node, nullptr);
    AddHeatTreatment(static_cast<CVXNode*>(node)->gibbs, "B");
    ASSERT_EQ(VXC_SetSelectedNode(node), 1);

    EXPECT_EQ(heat_treatment_suggester().suggest({}, {}), (QStringList{"::A", "B"}));
    EXPECT_EQ(VXC_GetSelectedNodeHandle(), node);
    EXPECT_EQ(App().currentGibbs, &static_cast<CVXNode*>(node)->gibbs);
}

} // namespace
