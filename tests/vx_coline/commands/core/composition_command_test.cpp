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

// Contents outside their range, summing to more than 1 or given for the
// reference element are refused with the value named, and nothing changes:
// neither the contents entered before the bad one on the same line nor the
// input type, temperature or pressure.
TEST_F(CompositionCommand, ImpossibleContentsAreRefusedAndChangeNothing)
{
    // A is the reference element; B and C are the other two.
    ASSERT_TRUE(Read(QStringLiteral(VX_TESTS_DIR "/vx_core/equilibrium/fixtures/ternary_interstitial.tdb"), {"A", "B", "C"},
                     "A"))
        << printed_.All();
    // An active composition table takes every content entered: it must keep
    // its values too.
    ASSERT_TRUE(VXC_CreateNewCompositionTable("kept"));
    ASSERT_EQ(Run(QStringLiteral("enter-composition mole-fraction \"b=0.2 c=0.1\"")), QString());
    struct State
    {
        std::vector<double> x, w, table;
        int inputType;
        double T, p;
        bool operator==(const State&) const = default;
    };
    const auto state = [] {
        State s{{}, {}, {}, InputType(), VXC_GetTemperature(), VXC_GetPressure()};
        for (int i = 0; i < VXC_GetNumElements(); ++i) {
            s.x.push_back(Gibbs().Elements[i].MoleFraction);
            s.w.push_back(Gibbs().Elements[i].WeightPercent);
        }
        const myCArray<double>& table = Gibbs().CompositionTables[VXC_GetActiveCompositionTableIndex()].Values;
        s.table.assign(table.GetData(), table.GetData() + table.GetSize());
        return s;
    };
    const State before = state();
    struct Case
    {
        const char* line;
        const char* reason;
    };
    const Case cases[] = {
            {"mole-percent \"b=150\"", "'b=150' refused: mole fraction of B = 1.5 is outside [0, 1]"},
            {"mole-percent \"b=-5\"", "'b=-5' refused: mole fraction of B = -0.05 is outside [0, 1]"},
            {"weight-percent \"c=120\"", "'c=120' refused: weight percent of C = 120 is outside [0, 100]"},
            {"weight-fraction \"c=-0.1\"", "'c=-0.1' refused: weight percent of C = -10 is outside [0, 100]"},
            {"u-fraction \"b=1.5\"", "'b=1.5' refused: u-fraction of B = 1.5 is outside [0, 1]"},
            {"mole-fraction \"b=0.6 c=0.5\"",
             "'c=0.5' refused: mole fraction of C = 0.5 makes the contents sum to more than 1 (A would be -0.1)"},
            {"weight-percent \"b=60 c=50\"",
             "'c=50' refused: weight percent of C = 50 makes the contents sum to more than 100 (A would be -10)"},
            {"mole-fraction \"a=0.5\"", "'a=0.5' refused: A is the reference element: its content is the balance "
                                        "of the others and can not be entered"},
            {"mole-fraction \"b=0.3 a=0.5\"", "'a=0.5' refused: A is the reference element: its content is the "
                                              "balance of the others and can not be entered"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(Run(QStringLiteral("enter-composition ") + QString::fromUtf8(c.line)).toStdString(),
                  "Can not execute enter-composition! Error: " + std::string(c.reason) + "; composition unchanged!");
        EXPECT_TRUE(state() == before);
    }

    // The exported setters refuse the same values and say why.
    EXPECT_FALSE(VXC_SetTotalAmountOfElement(VXC_GetElementIndex("B"), 1.2, 0, 1));
    EXPECT_STREQ(VXC_GetLastError(), "mole fraction of B = 1.2 is outside [0, 1]");
    EXPECT_FALSE(VXC_SetTotalAmountOfElement(VXC_GetElementIndex("C"), 0.9, 0, 1));
    EXPECT_STREQ(VXC_GetLastError(), "mole fraction of C = 0.9 makes the contents sum to more than 1 (A would be -0.1)");
    const int bc[] = {VXC_GetElementIndex("B"), VXC_GetElementIndex("C")};
    const double tooMuch[] = {0.6, 0.5};
    EXPECT_EQ(VXC_SetElementContents(2, bc, tooMuch, 1, 1), 1);
    EXPECT_STREQ(VXC_GetLastError(), "mole fraction of C = 0.5 makes the contents sum to more than 1 (A would be -0.1)");
    VXC_SetTemperature(-50.0, 1);
    EXPECT_STREQ(VXC_GetLastError(), "temperature -50 K is not above 0 K");
    VXC_SetPressure(0.0, 1);
    EXPECT_STREQ(VXC_GetLastError(), "pressure 0 Pa is not above 0 Pa");
    EXPECT_TRUE(state() == before);

    // A content that fits only once another one on the line has gone down is
    // taken: the line as a whole is possible.
    EXPECT_EQ(Run(QStringLiteral("enter-composition mole-fraction \"c=0.85 b=0.1\"")), QString());
    EXPECT_NEAR(MoleFraction("C"), 0.85, 1e-15);
    EXPECT_NEAR(MoleFraction("B"), 0.1, 1e-15);
    EXPECT_NEAR(MoleFraction("A"), 0.05, 1e-15);
    EXPECT_NEAR(state().table[static_cast<size_t>(VXC_GetElementIndex("C"))], 0.85, 1e-15);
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
