// The indexed format helper and the listings of functions, string variables,
// variables and the engine's internal values.
#include "command_line_fixture.h"
#include "definitions_reset.h"

#include "api/vx_core.h"
#include "commands/core/listing_commands.h"
#include "app/CVX_coreApp.h"
#include "parser/GrammarExceptions.h"

#include <string>

namespace {

using coline2::command::argIndexed;
using vx::test::CommandLineTest;

TEST(ArgIndexed, FillsOnlyItsOwnPlaceholder)
{
    const QString format = QStringLiteral("<[%1:%5s]|[%2:%.2f]>");
    EXPECT_EQ(argIndexed(format, 2, 1.005 + 1), QStringLiteral("<[%1:%5s]|2.00>"));
    EXPECT_EQ(argIndexed(argIndexed(format, 2, 0.5), 1, QStringLiteral("ab")), QStringLiteral("<   ab|0.50>"));
    EXPECT_EQ(argIndexed(QStringLiteral("[%3:%-4d]."), 3, 7), QStringLiteral("7   ."));
}

TEST(ArgIndexed, MalformedPlaceholdersNameTheirPosition)
{
    struct Case
    {
        const char* format;
        const char* message;
    };
    for (const Case c : {Case{"no placeholder", "Invalid format index '1': Not found in format string."},
                         Case{"ab[%1:", "Invalid format index '1': Missing format specification in string after "
                                        "position 5."},
                         Case{"[%1:%s", "Invalid format index '1': Expected format specification terminator ']' in "
                                        "string after position 4."}}) {
        try {
            argIndexed(QString::fromLatin1(c.format), 1, QStringLiteral("v"));
            ADD_FAILURE() << c.format;
        } catch (const common::exc::InvalidFormatStringIdx& e) {
            EXPECT_EQ(e.message(), c.message);
        }
    }
}

TEST(ArgIndexed, ConversionThatDoesNotFitTheValueIsRefused)
{
    struct Case
    {
        const char* format;
        const char* message;
    };
    // A bare "%" would print itself; "%d" or "%s" for a double, or two
    // conversions, would read an argument that is not there.
    for (const Case c : {Case{"[%1:%]", "Invalid format string '%' for argument '2.5'."},
                         Case{"[%1:%d]", "Invalid format string '%d' for argument '2.5'."},
                         Case{"[%1:%s]", "Invalid format string '%s' for argument '2.5'."},
                         Case{"[%1:%g%g]", "Invalid format string '%g%g' for argument '2.5'."}}) {
        try {
            argIndexed(QString::fromLatin1(c.format), 1, 2.5);
            ADD_FAILURE() << c.format;
        } catch (const common::exc::InvalidFormatString& e) {
            EXPECT_EQ(e.message(), c.message);
        }
    }
}

class ListingCommands : public CommandLineTest
{
protected:
    void SetUp() override
    {
        CommandLineTest::SetUp();
        vx::test::RemoveUserDefinitions();
    }
};

TEST_F(ListingCommands, EmptyListingsSaySo)
{
    struct Case
    {
        const char* line;
        const char* written;
    };
    for (const Case c : {Case{"list-all-functions", "no functions defined.\n"},
                         Case{"list-all-string-variables", "no variables set.\n"},
                         Case{"list-all-variables", "no variables set\n"}}) {
        Output().clear();
        ASSERT_EQ(Run(QString::fromLatin1(c.line)), QString());
        EXPECT_EQ(Written().toStdString(), c.written) << c.line;
    }
}

TEST_F(ListingCommands, DefinitionsAreListedInTheirLayout)
{
    ASSERT_GE(VXC_CreateNewFunction("f", "1+1"), 0);
    ASSERT_EQ(VXC_SetVariableString("s", "some text"), 1);
    ASSERT_EQ(VXC_SetVariableValue("v", 1.0 / 3.0), 1);

    ASSERT_EQ(Run("list-all-functions"), QString());
    EXPECT_EQ(Written().toStdString(), "name                         current value      expression\n"
                                       "  f                          2.00000000e+00    1+1\n"
                                       "\n");
    Output().clear();
    ASSERT_EQ(Run("list-all-string-variables"), QString());
    EXPECT_EQ(Written().toStdString(), "name                          current string\n"
                                       "s                        \tsome text\n");
    Output().clear();
    ASSERT_EQ(Run("list-all-variables"), QString());
    EXPECT_EQ(Written().toStdString(), "name                          current value\n"
                                       "  v                        \t0.333333333333\n");
}

TEST_F(ListingCommands, InternalVariablesListConstantsValuesAndDirectories)
{
    // Every internal variable answers a value.
    std::string missing;
    for (const char* v : {"vantrel_version", "is_gui_version", "test_result", "last_calc_result", "is_td_database_open",
                          "is_td_database_read", "is_diff_database_read", "is_phys_database_read", "current_day",
                          "current_month", "current_year", "current_hour", "current_minute", "current_second",
                          "last_tmt_segment_index"}) {
        double value = 0.0;
        if (!VXC_GetCalcVariable(v, &value, false, true)) missing += std::string(" ") + v;
    }
    ASSERT_TRUE(missing.empty()) << "internal variables without a value:" << missing;
    printed_.Clear();
    ASSERT_EQ(Run("list-internal-variables").toStdString(), "");
    const std::string text = printed_.In(vx::io::Message);
    // CODATA 1998 values of the engine's constants.
    EXPECT_NE(text.find("Vantrel constants:\n"
                         "pi\tPi                          3.14159265359\n"
                         "NA\tAvogadro constant           6.02214199e+23\n"
                         "kB\tBoltzmann constant          1.3806503e-23\n"
                         "R\tUniversal gas constant       8.31447214514\n"
                         "EC\tElementary (Coulomb) charge 1.602176565e-19\n"
                         "\nVantrel internal variables:\n"
                         "vantrel_version           "),
              std::string::npos)
            << text;
    std::size_t previous = 0;
    for (const char* name : {"is_gui_version            0\n", "test_result ", "last_calc_result ",
                             "is_td_database_open ", "is_td_database_read ", "is_diff_database_read ",
                             "is_phys_database_read ", "current_day ", "current_month ", "current_year ",
                             "current_hour ", "current_minute ", "current_second ",
                             "last_tmt_segment_index -1\n"}) {
        const std::size_t at = text.find(name);
        ASSERT_NE(at, std::string::npos) << name;
        EXPECT_GT(at, previous) << name;
        previous = at;
    }
    const CVX_coreApp& app = CVX_coreApp::instance();
    const std::string directories = "io_application directory  " + app.GetApplicationDirectory().toStdString() +
                                    "\nio_working directory      " + app.GetWorkingDirectory().toStdString() +
                                    "\nio_last_file_path         " + app.GetLastFilePath().toStdString() + "\n\n";
    ASSERT_GE(text.size(), directories.size());
    EXPECT_EQ(text.substr(text.size() - directories.size()), directories);
    // No lines of the windowed program.
    EXPECT_EQ(text.find("active_frame_id"), std::string::npos);
}

} // namespace
