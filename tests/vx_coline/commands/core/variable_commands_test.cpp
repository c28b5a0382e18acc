// The variable, string-variable, console, function, expression and format
// commands: what they store, what they write and how they fail.
#include "command_line_fixture.h"
#include "definitions_reset.h"

#include "api/vx_core.h"
#include "commands/core/variable_commands.h"
#include "parser/Input.h"
#include "parser/Variable.h"

#include <QStringList>

#include <cmath>
#include <limits>
#include <string>

namespace {

using vx::test::CommandLineTest;

// Answers the given lines in order, then the end of the input ("").
class ScriptedInput : public coline2::Input
{
public:
    explicit ScriptedInput(QStringList lines) : lines_(std::move(lines)) {}
    QString readLine() override { return lines_.isEmpty() ? QString() : lines_.takeFirst(); }

private:
    QStringList lines_;
};

class VariableCommands : public CommandLineTest
{
protected:
    void SetUp() override
    {
        CommandLineTest::SetUp();
        vx::test::RemoveUserDefinitions();
    }

    void TearDown() override
    {
        coline2::Coline::instance()->setInput(nullptr);
        CommandLineTest::TearDown();
    }

    static double Value(const char* name)
    {
        double value = std::numeric_limits<double>::quiet_NaN();
        VXC_GetVariableValue(name, &value);
        return value;
    }

    static std::string StringVariable(const char* name)
    {
        char* text = nullptr;
        return VXC_GetVariableString(name, &text) && text ? std::string(text) : std::string("<none>");
    }

    static int ErrorLines()
    {
        int count = 0;
        for (const vx::io::BufferSink::Line& line : Output().lines())
            if (line.category == vx::io::Error) ++count;
        return count;
    }
};

TEST_F(VariableCommands, SetVariableValueEvaluatesAndRefusesOtherKinds)
{
    ASSERT_EQ(Run("set-variable-value x 3*2"), QString());
    EXPECT_EQ(Value("x"), 6.0);
    ASSERT_EQ(VXC_SetVariableString("s", "text"), 1);
    EXPECT_EQ(Run("set-variable-value s 1"), "Can not execute set-variable-value, Error setting variable!");
    EXPECT_EQ(Run("set-variable-value x )(*"), "Can not execute set-variable-value, Invalid argument!");
    EXPECT_EQ(Value("x"), 6.0);
    EXPECT_EQ(StringVariable("s"), "text");
}

TEST_F(VariableCommands, SetVariableStringStoresNoQuote)
{
    ASSERT_EQ(Run("set-variable-string title \"two words\""), QString());
    EXPECT_EQ(StringVariable("title"), "two words");
    ASSERT_EQ(VXC_SetVariableValue("number", 1.0), 1);
    EXPECT_EQ(Run("set-variable-string number \"x\""), "Can not execute set-variable-string, ERROR! String not set!");
}

TEST_F(VariableCommands, InputVariableValuePromptsAndKeepsTheValueOnAnEmptyAnswer)
{
    ASSERT_EQ(VXC_SetVariableValue("x", 1000.0), 1);
    coline2::Coline::instance()->setInput(new ScriptedInput({QString(), QStringLiteral("2*250"), QString()}));

    ASSERT_EQ(Run("input-variable-value x \"Temperature\""), QString());
    EXPECT_EQ(Written(), "Temperature/1000/\n");
    EXPECT_EQ(Value("x"), 1000.0);
    ASSERT_EQ(Run("input-variable-value x \"Temperature\""), QString());
    EXPECT_EQ(Value("x"), 500.0);
    // An empty answer for a new name creates it at 0.
    ASSERT_EQ(Run("input-variable-value fresh \"New\""), QString());
    EXPECT_EQ(Value("fresh"), 0.0);
    // At the end of the input the value stays.
    ASSERT_EQ(Run("input-variable-value x \"Again\""), QString());
    EXPECT_EQ(Value("x"), 500.0);
}

struct ConsoleCase
{
    const char* line;
    const char* written;
    int errorLines;
};

class SendConsoleString : public VariableCommands, public ::testing::WithParamInterface<ConsoleCase>
{
};

TEST_P(SendConsoleString, WritesTheExpandedWords)
{
    ASSERT_EQ(VXC_SetVariableValue("zero", 0.0), 1);
    ASSERT_EQ(VXC_SetVariableValue("half", 2.5), 1);
    ASSERT_EQ(VXC_SetVariableString("p", "half"), 1);
    Output().clear();
    ASSERT_EQ(Run(QString::fromUtf8(GetParam().line)), QString());
    EXPECT_EQ(Written(), QString::fromUtf8(GetParam().written));
    EXPECT_EQ(ErrorLines(), GetParam().errorLines);
}

INSTANTIATE_TEST_SUITE_P(
        Words, SendConsoleString,
        ::testing::Values(ConsoleCase{"send-console-string", "\n", 0},
                          // Empty words are kept: both blanks survive, and one follows the last word.
                          ConsoleCase{"send-console-string \"a  b\"", "\na  b ", 0},
                          ConsoleCase{"send-console-string \"#half #zero end\"", "\n2.5  end ", 0},
                          ConsoleCase{"send-console-string ##p", "\n2.5 ", 0},
                          // One error line per round; the word becomes empty.
                          ConsoleCase{"send-console-string ##nothing end", "\n end ", 2}));

TEST_F(VariableCommands, SendConsoleStringExpandsTheBuiltInDirectory)
{
    char* directory = nullptr;
    ASSERT_EQ(VXC_GetVariableString("io_working_directory", &directory), 1);
    const QString expected = QStringLiteral("\n") + QString::fromUtf8(directory) + QLatin1Char(' ');
    ASSERT_EQ(Run("send-console-string #io_working_directory"), QString());
    EXPECT_EQ(Written(), expected);
}

TEST_F(VariableCommands, StringSuggesterRefusesAnInvalidName)
{
    coline2::command::s_v_s_s_s suggester;
    coline2::Variable variable(QStringLiteral("string"));
    suggester.setVariable(&variable);
    // Without a sibling "variable" the name is empty, which the pattern refuses.
    try {
        suggester.suggest(QString(), {});
        FAIL() << "no exception";
    } catch (const common::exc::Exception& e) {
        EXPECT_EQ(e.message(), "Can not execute string, Invalid variable!");
    }
}

TEST(ExpressionValueText, SwitchesToTheExponentFormAt100000)
{
    struct Case
    {
        double value;
        const char* text;
    };
    const double inf = std::numeric_limits<double>::infinity();
    for (const Case c : {Case{12345.678, "12345.678"}, Case{123456.0, "1.234560000000e+05"},
                         Case{100000.0, "1.000000000000e+05"}, Case{-99999.5, "-99999.5"},
                         Case{1.0 / 3.0, "0.333333333333"}, Case{inf, "inf"}, Case{-inf, "-inf"},
                         Case{std::nan(""), "nan"}})
        EXPECT_EQ(coline2::command::expressionValueText(c.value).toStdString(), c.text) << c.value;
}

TEST_F(VariableCommands, ShowExpressionWritesEveryWordThenReportsTheFailures)
{
    ASSERT_EQ(VXC_SetVariableValue("x", 2.5), 1);
    const QString error = Run("show-expression T \t x  nosuch 1+2 other");
    EXPECT_EQ(Written(), " T=1273.15\n x=2.5\n 1+2=3\n");
    EXPECT_EQ(error.toStdString(),
              "Multiple errors in show-expression\tNo variable named 'nosuch'\n\tNo variable named 'other'\n");

    Output().clear();
    EXPECT_EQ(Run("show-expression 1/0 123456"), QString());
    EXPECT_EQ(Written(), " 1/0=inf\n 123456=1.234560000000e+05\n");
}

TEST_F(VariableCommands, SetFunctionExpressionCreatesOrRefuses)
{
    ASSERT_EQ(VXC_SetVariableValue("v", 1.0), 1);
    EXPECT_EQ(Run("set-function-expression v 2*T"), "Can not execute set-function-expression, Function data was not set!");
    EXPECT_EQ(VXC_GetNumberOfFunctions(), 0);

    ASSERT_EQ(Run("set-function-expression twice_t 2*T"), QString());
    EXPECT_EQ(coline2::command::s_f_e_f_s().suggest(QString(), {}), QStringList{QStringLiteral("twice_t")});
    ASSERT_EQ(Run("show-expression twice_t"), QString());
    EXPECT_EQ(Written(), " twice_t=2546.3\n");
}

struct FormatCase
{
    const char* line;
    const char* stored; // null: the command fails with `error`
    const char* error;
};

class FormatVariableString : public VariableCommands, public ::testing::WithParamInterface<FormatCase>
{
};

TEST_P(FormatVariableString, StoresTheFormattedTextOrFails)
{
    ASSERT_EQ(VXC_SetVariableString("out", "old"), 1);
    ASSERT_EQ(VXC_SetVariableValue("v", 2.9), 1);
    const QString error = Run(QString::fromUtf8(GetParam().line));
    if (GetParam().stored) {
        EXPECT_EQ(error, QString());
        EXPECT_EQ(StringVariable("out"), GetParam().stored);
    } else {
        EXPECT_EQ(error.toStdString(), GetParam().error);
        EXPECT_EQ(StringVariable("out"), "old");
    }
}

INSTANTIATE_TEST_SUITE_P(
        Formats, FormatVariableString,
        ::testing::Values(
                FormatCase{"format-variable-string out \"  plain text \"", "plain text", nullptr},
                FormatCase{"format-variable-string out \"T=%g K\" T", "T=1273.15 K", nullptr},
                FormatCase{"format-variable-string out \"%d|%d\" v -v", "2|-2", nullptr},
                FormatCase{"format-variable-string out \"%s!\" word", "word!", nullptr},
                // The escaped percent asks no value.
                FormatCase{"format-variable-string out \"50\\% of %d\" v", "50% of 2", nullptr},
                FormatCase{"format-variable-string out \"100% ok\"", nullptr,
                           "Missing or unknown format specifier: expected 1 specifiers, found 0"},
                FormatCase{"format-variable-string out \"rest %\"", nullptr,
                           "Error formating variable 'out' with format string 'rest %' and the given values!"},
                FormatCase{"format-variable-string out \"%g\" no_such_name", nullptr,
                           "Error formating variable 'out' with format string '%g' and the given values!"}));

TEST_F(VariableCommands, AddedValueArgumentsLastForOneLine)
{
    ASSERT_EQ(Run("format-variable-string out \"%g\" 1"), QString());
    // The next line has no value argument left over from the previous one.
    ASSERT_EQ(Run("format-variable-string out plain"), QString());
    EXPECT_EQ(StringVariable("out"), "plain");
}

} // namespace
