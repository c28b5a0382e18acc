// enter-composition and the guards of the selection, database and
// composition commands in the three engine states.
#include "command_line_fixture.h"

#include "api/vx_core.h"

#include <vector>

namespace {

using vx::test::CommandLineTest;
using vx::test::kShippedPbSn;

class CompositionCommand : public CommandLineTest
{
protected:
    // The system composition as the Gibbs system keeps it.
    static double MoleFraction(const char* element)
    {
        return Gibbs().Elements[VXC_GetElementIndex(element)].MoleFraction;
    }

    static double WeightPercent(const char* element)
    {
        return Gibbs().Elements[VXC_GetElementIndex(element)].WeightPercent;
    }

    static int InputType()
    {
        int type = -1;
        EXPECT_TRUE(VXC_GetGlobalParameter(100, &type));
        return type;
    }
};

TEST_F(CompositionCommand, GuardsInTheThreeEngineStates)
{
    using enum EngineState;
    const std::vector<GuardCase> cases = {
            {NothingOpen, "select-elements pb", "Can not execute select-elements, No EQUDB loaded"},
            {NothingOpen, "select-phases liquid", "Can not execute select-phases, No EQUDB loaded"},
            {NothingOpen, "set-reference-element pb", "Can not execute set-reference-element, No EQUDB loaded"},
            {NothingOpen, "list-selected-elements", "Can not execute list-selected-elements, No EQUDB loaded"},
            {NothingOpen, "list-selected-phases", "Can not execute list-selected-phases, No EQUDB loaded"},
            {NothingOpen, "adjust-all-elements yes", "Can not execute adjust-all-elements, No equilibrium db loaded!"},
            {OpenNotRead, "adjust-all-elements yes", "Can not execute adjust-all-elements, No equilibrium db read!"},
            {ReadNotLinked, "adjust-all-elements yes", "Can not execute adjust-all-elements, Gibbs system not linked!"},
            {NothingOpen, "enter-composition mole-fraction \"sn=0.2\"",
             "Can not execute enter-composition, No equilibrium db loaded!"},
            {OpenNotRead, "enter-composition mole-fraction \"sn=0.2\"",
             "Can not execute enter-composition, No equilibrium db read!"},
            {ReadNotLinked, "enter-composition mole-fraction \"sn=0.2\"",
             "Can not execute enter-composition, Gibbs system not linked!"},
            {NothingOpen, "read-thermodynamic-database", "Can't read thermodyn database"},
            {NothingOpen, "list-database-contents equilibrium-database",
             "Can not execute equilibrium-database, No equilibrium database opened!"},
            {NothingOpen, "list-database-contents equi-database-contents",
             "Can not execute equi-database-contents, No equilibrium database opened!"},
            {NothingOpen, "read-mobility-database nosuch.ddb", "Can't read mobility database 'nosuch.ddb'"},
            {NothingOpen, "read-physical-database nosuch.pdb", "Can't read physical database 'nosuch.pdb'"},
            {OpenNotRead, "read-mobility-database nosuch.ddb", "Can't read mobility database 'nosuch.ddb'"},
            {Linked, "set-reference-element xx", "Can not execute set-reference-element, Invalid argument!"},
            {Linked, "enter-composition mole-fraction \"sn=0.2 pb\"",
             "Can not execute enter-composition! Error: the composition must be given as <element>=<value> pairs, "
             "e.g. 'cr=0.22 ni=0.05'!"},
    };
    for (const GuardCase& c : cases) {
        Enter(c.state);
        EXPECT_EQ(Run(QString::fromUtf8(c.line)).toStdString(), c.error) << c.line;
    }
}

TEST_F(CompositionCommand, UnitsDivideAndSetTheMatchingAmount)
{
    ReadPbSn();
    EXPECT_EQ(Run(QStringLiteral("enter-composition mole-percent \"sn=20\"")), QString());
    EXPECT_NEAR(MoleFraction("SN"), 0.20, 1e-12);
    EXPECT_EQ(InputType(), 1);

    // The fraction form and the percent form pass the same weight percent.
    for (const char* line : {"enter-composition weight-fraction \"sn=0.22\"", "enter-composition Weight-Percent sn=22"}) {
        ASSERT_EQ(Run(QStringLiteral("enter-composition mole-fraction \"sn=0.5\"")), QString());
        EXPECT_EQ(Run(QString::fromUtf8(line)), QString()) << line;
        EXPECT_NEAR(WeightPercent("SN"), 22.0, 1e-9) << line;
        EXPECT_EQ(InputType(), 3) << line;
    }
}

TEST_F(CompositionCommand, AFailingCompositionSetsNothingBeforeTheFault)
{
    ReadPbSn();
    ASSERT_EQ(Run(QStringLiteral("enter-composition mole-fraction \"sn=0.3\"")), QString());
    struct Case
    {
        const char* line;
        const char* error;
    };
    const Case cases[] = {
            {"enter-composition mole-fraction \"sn=0.1 pb\"",
             "Can not execute enter-composition! Error: the composition must be given as <element>=<value> pairs, "
             "e.g. 'cr=0.22 ni=0.05'!"},
            {"enter-composition atom-percent \"sn=10\"",
             "Can not execute enter-composition! Error: unknown composition type 'atom-percent'! Use one of: "
             "mole-fraction, mole-percent, weight-fraction, weight-percent, u-fraction, u-percent."},
            {"enter-composition mole-fraction \"xx=0.1\"", "Can not execute enter-composition! Error: No such element 'xx'!"},
            {"enter-composition mole-fraction \"sn=(\"",
             "Can not execute enter-composition! Error: Value '(' can't be interpreted!"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run(QString::fromUtf8(c.line)).toStdString(), c.error) << c.line;
        EXPECT_NEAR(MoleFraction("SN"), 0.3, 1e-12) << c.line;
    }
}

TEST_F(CompositionCommand, AnEmptyCompositionSetsNothing)
{
    ReadPbSn();
    ASSERT_EQ(Run(QStringLiteral("enter-composition mole-fraction \"sn=0.3\"")), QString());
    ASSERT_TRUE(VXC_SetGlobalParameter(100, 4));
    EXPECT_EQ(Run(QStringLiteral("enter-composition mole-percent \"\"")), QString());
    EXPECT_NEAR(MoleFraction("SN"), 0.3, 1e-12);
    EXPECT_EQ(InputType(), 4);
}

} // namespace
