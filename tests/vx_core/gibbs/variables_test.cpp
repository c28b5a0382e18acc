// User, string and built-in variables of a Gibbs system: the names that
// address the default system, built-ins before user variables, the values of
// host-registered variables, and the strict formatting of string variables.
#include "user_names.h"

#include "expr/CVXParseVariable.h"
#include "legacy/last_bc_index.h"

#include <QDate>

#include <string>
#include <vector>

namespace {

using vx::test::UserNamesTest;

class Variables : public UserNamesTest
{
protected:
    // The text of a string variable, "<none>" when there is none.
    static std::string StringOf(CVXGibbs& gibbs, const char* name)
    {
        const char* text = nullptr;
        return gibbs.GetVariableString(name, text) == 1 ? std::string(text) : std::string("<none>");
    }

    static double Evaluate(CVXGibbs& gibbs, const char* text)
    {
        double value = -12345.0;
        EXPECT_EQ(gibbs.GetCalcVariable(text, value, false, true), 1) << text;
        return value;
    }
};

// ---- built-in variables ----------------------------------------------------

TEST_F(Variables, BuiltInsAnswerInAnyCaseAndLeaveUnknownNamesAlone)
{
    Gibbs().TestResult = 1;
    for (const char* name : {"test_result", "TEST_RESULT", "Test_Result"}) {
        double value = 0.0;
        EXPECT_EQ(Gibbs().GetBuiltInVariable(name, value), 1) << name;
        EXPECT_EQ(value, 1.0) << name;
    }
    double untouched = 42.0;
    EXPECT_EQ(Gibbs().GetBuiltInVariable("test_results", untouched), 0);
    EXPECT_EQ(Gibbs().GetBuiltInVariable("x", untouched), 0);
    EXPECT_EQ(untouched, 42.0);

    // A new system has appended no heat-treatment segment.
    CVXGibbs fresh;
    double segment = 0.0;
    ASSERT_EQ(fresh.GetBuiltInVariable("last_tmt_segment_index", segment), 1);
    EXPECT_EQ(segment, -1.0);

    const int keptBc = last_bc_index.exchange(7);
    double bc = 0.0;
    EXPECT_EQ(Gibbs().GetBuiltInVariable("Last_BC_Index", bc), 1);
    EXPECT_EQ(bc, 7.0);
    last_bc_index = keptBc;
}

TEST_F(Variables, DatabaseStateBuiltInsFollowTheStatusBits)
{
    const struct
    {
        const char* name;
        std::uint32_t bit;
    } cases[] = {
        {"is_td_database_open", CVXDataMgr::ThermodynamicOpen},
        {"is_td_database_read", CVXDataMgr::ThermodynamicRead},
        {"is_diff_database_read", CVXDataMgr::DiffusionRead},
        {"is_phys_database_read", CVXDataMgr::PhysicalRead},
    };
    CVXDataMgr& data = App().dataMgr;
    for (const auto& c : cases) {
        double value = -1.0;
        ASSERT_EQ(Gibbs().GetBuiltInVariable(c.name, value), 1) << c.name;
        EXPECT_EQ(value, 0.0) << c.name;
        data.SetStatusFlag(c.bit, true);
        Gibbs().GetBuiltInVariable(c.name, value);
        EXPECT_EQ(value, 1.0) << c.name;
        data.SetStatusFlag(c.bit, false);
        Gibbs().GetBuiltInVariable(c.name, value);
        EXPECT_EQ(value, 0.0) << c.name;
    }
}

TEST_F(Variables, DateBuiltInsReadTheLocalClock)
{
    const QDateTime before = QDateTime::currentDateTime();
    double year = 0.0, month = 0.0, day = 0.0, hour = -1.0, minute = -1.0, second = -1.0;
    ASSERT_EQ(Gibbs().GetBuiltInVariable("current_year", year), 1);
    ASSERT_EQ(Gibbs().GetBuiltInVariable("current_month", month), 1);
    ASSERT_EQ(Gibbs().GetBuiltInVariable("current_day", day), 1);
    ASSERT_EQ(Gibbs().GetBuiltInVariable("current_hour", hour), 1);
    ASSERT_EQ(Gibbs().GetBuiltInVariable("current_minute", minute), 1);
    ASSERT_EQ(Gibbs().GetBuiltInVariable("current_second", second), 1);
    const QDateTime after = QDateTime::currentDateTime();
    // Between the two readings of the clock (a year may turn in between).
    EXPECT_GE(year, before.date().year());
    EXPECT_LE(year, after.date().year());
    EXPECT_GE(month, 1.0);
    EXPECT_LE(month, 12.0);
    EXPECT_GE(day, 1.0);
    EXPECT_LE(day, 31.0);
    EXPECT_GE(hour, 0.0);
    EXPECT_LE(hour, 23.0);
    EXPECT_GE(minute, 0.0);
    EXPECT_LE(minute, 59.0);
    EXPECT_GE(second, 0.0);
    EXPECT_LE(second, 59.0);
}

TEST_F(Variables, ExpressionsAskTheDefaultSystemsBuiltInsFirst)
{
    // A user variable that bears a built-in name is hidden in expressions.
    ASSERT_EQ(Gibbs().SetVariableValue("current_year", 1.0, false), 1);
    const int yearBefore = QDate::currentDate().year();
    const double year = Evaluate(Gibbs(), "current_year");
    EXPECT_TRUE(year == yearBefore || year == QDate::currentDate().year()) << year;
    double stored = 0.0;
    EXPECT_EQ(Gibbs().GetVariableValue("current_year", stored), 1);
    EXPECT_EQ(stored, 1.0);

    // A node's expression reads the default system's built-ins, not its own.
    CVXGibbs node;
    Gibbs().LastSegmentIndex = 4;
    node.TestResult = 1;
    EXPECT_EQ(Evaluate(node, "LAST_TMT_SEGMENT_INDEX + 1"), 5.0);
    EXPECT_EQ(Evaluate(node, "test_result"), 0.0);
}

// ---- names that address the default system ----------------------------------

TEST_F(Variables, DoubleAndQuadrupleColonsAddressTheDefaultSystem)
{
    CVXGibbs node;
    const struct
    {
        bool fromNode;
        const char* written;
        bool inDefault;
        const char* stored;
    } cases[] = {
        {true, "::s1", true, "s1"},
        {true, "::::s2", true, "s2"},
        {false, "::s3", true, "s3"},
        {false, "::::s4", true, "::s4"}, // on the default system the rest is the name
        {true, "s5", false, "s5"},
    };
    for (const auto& c : cases) {
        CVXGibbs& caller = c.fromNode ? node : Gibbs();
        ASSERT_EQ(caller.SetVariableString(c.written, "v"), 1) << c.written;
        CVXGibbs& owner = c.inDefault ? Gibbs() : node;
        CVXGibbs& other = c.inDefault ? node : Gibbs();
        EXPECT_GE(owner.GetStringVariableIndex(c.stored), 0) << c.written;
        EXPECT_LT(other.GetStringVariableIndex(c.stored), 0) << c.written;
        // Reading and removing take the same road.
        EXPECT_EQ(StringOf(caller, c.written), "v") << c.written;
        EXPECT_EQ(caller.RemoveStringVariable(c.written), 1) << c.written;
        EXPECT_LT(owner.GetStringVariableIndex(c.stored), 0) << c.written;
    }

    // User variables: "::x" from a node removes the default system's x only,
    // and a registration made through "::" is not one.
    EXPECT_EQ(node.RemoveVariable("::x"), 1);
    EXPECT_LT(Gibbs().GetVariableIndex("x"), 0);
    EXPECT_GE(node.GetVariableIndex("x"), 0);
    EXPECT_EQ(node.RemoveVariable("::x"), 0);
    ASSERT_EQ(node.SetVariableValue("::y", 2.0, true), 1);
    const int y = Gibbs().GetVariableIndex("y");
    ASSERT_GE(y, 0);
    EXPECT_FALSE(Gibbs().Variables[y].registered);
}

// ---- string variables --------------------------------------------------------

TEST_F(Variables, StringVariablesKeepClearOfOtherNames)
{
    ASSERT_EQ(Gibbs().CreateNewFunction("f1", "1"), 0);
    EXPECT_EQ(Gibbs().SetVariableString("X", "taken by a user variable"), 0);
    EXPECT_EQ(Gibbs().SetVariableString("F1", "taken by a function"), 0);
    EXPECT_EQ(Gibbs().SetVariableString("", "no name"), 0);
    EXPECT_EQ(Gibbs().StringVariableNames.GetSize(), 0);

    ASSERT_EQ(Gibbs().SetVariableString("Path", "a"), 1);
    ASSERT_EQ(Gibbs().SetVariableString("PATH", "b"), 1); // the same variable
    EXPECT_EQ(Gibbs().StringVariableNames.GetSize(), 1);
    EXPECT_EQ(StringOf(Gibbs(), "path"), "b");
    EXPECT_STREQ(Gibbs().GetStringVariableName(0), "Path");
    EXPECT_EQ(Gibbs().GetStringVariableName(1), nullptr);
    EXPECT_EQ(Gibbs().GetStringVariableName(-1), nullptr);
    EXPECT_EQ(Gibbs().GetStringVariableIndex(nullptr), -1);

    EXPECT_EQ(Gibbs().RenameStringVariable("path", "dir"), 1);
    EXPECT_EQ(StringOf(Gibbs(), "DIR"), "b");
    EXPECT_EQ(Gibbs().RenameStringVariable("nothing", "dir2"), 0);
    EXPECT_NE(printed_.In(vx::io::Message).find("Could not identify string variable 'nothing'\n"), std::string::npos);
}

TEST_F(Variables, BuiltInStringsGiveWayToStringVariables)
{
    App().SetLastFilePath(QStringLiteral("/scripts/run"));
    EXPECT_EQ(StringOf(Gibbs(), "io_last_file_path"), "/scripts/run");
    EXPECT_EQ(StringOf(Gibbs(), "IO_WORKING_DIRECTORY"), App().GetWorkingDirectory().toStdString());
    ASSERT_EQ(Gibbs().SetVariableString("io_working_directory", "mine"), 1);
    EXPECT_EQ(StringOf(Gibbs(), "io_working_directory"), "mine");

    const char* text = "untouched";
    EXPECT_EQ(Gibbs().GetVariableString("io_nothing", text), 0);
    EXPECT_STREQ(text, "untouched");
}

TEST_F(Variables, StringVariableNamesMatchThePatternAsAWhole)
{
    const struct
    {
        const char* name;
        bool valid;
    } cases[] = {
        {"abc_1", true}, {"::abc", true}, {"_", true},   {":abc", false},
        {"a b", false},  {"", false},     {"a-b", false}, {"::::abc", false},
    };
    for (const auto& c : cases) EXPECT_EQ(Gibbs().IsValidStringVariableName(c.name), c.valid) << c.name;
}

// ---- formatting ----------------------------------------------------------------

TEST(VariableFormats, PlaceholdersAreThePercentSignsNotEscaped)
{
    const struct
    {
        const char* format;
        int count;
    } cases[] = {
        {"50\\% of %s", 1}, {"%d and %5.2f", 2}, {"", 0}, {"%%", 2}, {"%s\\%%d", 2},
    };
    for (const auto& c : cases) {
        int count = -1;
        EXPECT_EQ(CVXGibbs::GetNumVarArgs(c.format, count), 1);
        EXPECT_EQ(count, c.count) << c.format;
    }
}

TEST_F(Variables, FormatEvaluatesNumbersAndCopiesText)
{
    ASSERT_EQ(Gibbs().SetVariableValue("z", 2.5, false), 1);
    const struct
    {
        const char* format;
        std::vector<const char*> args;
        const char* expected;
    } cases[] = {
        {"n=%d", {"2*3"}, "n=6"},
        {"x=%.2f", {"1/4"}, "x=0.25"},
        {"50\\% of %s", {"all"}, "50% of all"},
        {"[%-4d|%+.3g]", {"7", "1/3"}, "[7   |+0.333]"},
        {"%d %d", {"-2.7", "z"}, "-2 2"}, // cut towards zero
        {"%09.2e", {"1500"}, "01.50e+03"},
        {"%5s|%-3s|", {"ab", "c"}, "   ab|c  |"},
        {"%#.0f %05d", {"2", "-42"}, "2. -0042"},
        {"no placeholder", {}, "no placeholder"},
        {"%s", {"extra", "arguments are ignored"}, "extra"},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(Gibbs().FormatVariableString(c.format, c.args.data(), static_cast<int>(c.args.size()), "out"), 1)
            << c.format;
        EXPECT_EQ(StringOf(Gibbs(), "out"), c.expected) << c.format;
    }
}

TEST_F(Variables, FormatRefusesWhatItCannotCheckAndKeepsTheTarget)
{
    ASSERT_EQ(Gibbs().SetVariableString("out", "kept"), 1);
    const struct
    {
        const char* format;
        std::vector<const char*> args;
    } cases[] = {
        {"a %x b", {"1"}},
        {"%n", {"1"}},
        {"%*d", {"1", "2"}},
        {"%ld", {"1"}},
        {"%5", {"1"}},
        {"%", {"1"}},
        {"%%", {"1", "2"}},
        {"%101d", {"1"}},
        {"%.101f", {"1"}},
        {"%#d", {"1"}},
        {"%0s", {"a"}},
        {"%+s", {"a"}},
        {"%s %s", {"only one"}},         // too few arguments
        {"%d", {"no_such_name"}},        // does not evaluate
        {"%d", {"1e300"}},               // no integer holds it
        {"%s", {nullptr}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Gibbs().FormatVariableString(c.format, c.args.data(), static_cast<int>(c.args.size()), "out"), 0)
            << c.format;
        EXPECT_EQ(StringOf(Gibbs(), "out"), "kept") << c.format;
    }
    // The count of arguments given is what counts, not the array behind it.
    const char* two[] = {"a", "b"};
    EXPECT_EQ(Gibbs().FormatVariableString("%s%s", two, 1, "out"), 0);
    EXPECT_EQ(StringOf(Gibbs(), "out"), "kept");
}

TEST_F(Variables, FormatWritesThroughTheDefaultSystemPrefix)
{
    CVXGibbs node;
    const char* args[] = {"3"};
    ASSERT_EQ(node.FormatVariableString("k=%d", args, 1, "::label"), 1);
    EXPECT_EQ(StringOf(Gibbs(), "label"), "k=3");
    EXPECT_LT(node.GetStringVariableIndex("label"), 0);
}

// ---- user variables ------------------------------------------------------------

TEST_F(Variables, RenamingAndRemovingUserVariables)
{
    int changes = 0;
    const QObject receiver; // disconnects when the test ends
    QObject::connect(&Gibbs(), &CVXGibbs::variablesChanged, &receiver, [&changes] { ++changes; });
    EXPECT_EQ(Gibbs().RenameVariable("unknown", "u"), 0);
    EXPECT_NE(printed_.In(vx::io::Message).find("Could not identify variable 'unknown'\n"), std::string::npos);
    EXPECT_EQ(changes, 0);

    ASSERT_EQ(Gibbs().RenameVariable("X", "width"), 1);
    EXPECT_EQ(changes, 1);
    EXPECT_STREQ(Gibbs().GetVariableName(0), "width");
    EXPECT_EQ(Gibbs().GetVariableName(1), nullptr);
    EXPECT_EQ(Gibbs().GetVariableName(-1), nullptr);

    EXPECT_EQ(Gibbs().RemoveVariable("WIDTH"), 1);
    EXPECT_EQ(changes, 2);
    EXPECT_TRUE(Gibbs().Variables.isEmpty());
    EXPECT_EQ(Gibbs().RemoveVariable("width"), 0);
}

TEST_F(Variables, RegisteredVariablesTakeTheHostsValues)
{
    ASSERT_EQ(Gibbs().SetVariableValue("hostvar", 5.0, true), 1);
    const int index = Gibbs().GetVariableIndex("hostvar");
    ASSERT_GE(index, 0);
    CVXGibbsVariable& variable = Gibbs().Variables[index];
    EXPECT_FALSE(variable.SetValue(9.0)); // the host's values are not set here

    // Without a callback: the value of the active state, none without one.
    Gibbs().ActiveState = -1;
    EXPECT_FALSE(variable.GetValue());
    Gibbs().ActiveState = 0;
    EXPECT_EQ(variable.GetValue().value_or(-1.0), 5.0);
    Gibbs().ActiveState = 1;
    EXPECT_FALSE(variable.GetValue());
    Gibbs().UpdateUserVariables(); // no value at state 1: nothing stored
    EXPECT_FALSE(variable.values.contains(1));
    Gibbs().ActiveState = 0;
    Gibbs().UpdateUserVariables(); // a value but no callback: -1 marks it
    EXPECT_EQ(variable.values.value(0), -1.0);

    // With a callback: its answer whatever is stored, and updates store it.
    App().userVariableCallback = [](const char* name) { return std::string(name) == "hostvar" ? 12.5 : 0.0; };
    Gibbs().ActiveState = 3;
    EXPECT_EQ(variable.GetValue().value_or(-1.0), 12.5);
    double value = 0.0;
    EXPECT_EQ(Gibbs().GetVariableValue("hostvar", value), 1);
    EXPECT_EQ(value, 12.5);
    Gibbs().UpdateUserVariables();
    EXPECT_EQ(variable.values.value(3), 12.5);
    // Unregistered variables are the system's own.
    const int x = Gibbs().GetVariableIndex("x");
    ASSERT_GE(x, 0);
    EXPECT_EQ(Gibbs().Variables[x].GetValue().value_or(-1.0), 0.0);
    EXPECT_EQ(Gibbs().Variables[x].values.size(), 1);
}

// ---- descriptor construction -----------------------------------------------------

TEST_F(Variables, DescriptorResetNamesNothingAndKeepsItsSystem)
{
    CVXParseVariable descriptor(&Gibbs());
    descriptor.Kind = CVXParseVariable::KindCatalogue;
    descriptor.Code = 17;
    descriptor.Element = descriptor.Buffer = descriptor.Table = descriptor.Array = descriptor.Index = 3;
    descriptor.Number = 2.0;
    descriptor.FlagW = descriptor.Default = true;
    descriptor.Object = &descriptor;
    descriptor.Function.SetContext(nullptr);
    descriptor.Reset();

    EXPECT_EQ(descriptor.Kind, 0);
    EXPECT_EQ(descriptor.Code, 0);
    for (int field : {descriptor.Element, descriptor.Element1, descriptor.Domain, descriptor.Buffer,
                      descriptor.Table, descriptor.Array, descriptor.Index, descriptor.Index1})
        EXPECT_EQ(field, -1);
    EXPECT_EQ(descriptor.Number, 0.0);
    EXPECT_FALSE(descriptor.FlagW);
    EXPECT_FALSE(descriptor.Default);
    EXPECT_EQ(descriptor.Object, nullptr);
    EXPECT_EQ(descriptor.Phase.unchecked(), nullptr);
    EXPECT_EQ(descriptor.Phase1.unchecked(), nullptr);
    EXPECT_EQ(descriptor.Gibbs, &Gibbs());
    EXPECT_EQ(descriptor.Function.GetContext(), &Gibbs());
}

} // namespace
