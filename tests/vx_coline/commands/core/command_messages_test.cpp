// What a user reads when a script line fails: the file and line, the line
// itself, and a message that names the word and what would have been taken,
// never the engine's node kinds or addresses.
#include "command_line_fixture.h"

#include "parser/failure_text.h"

#include <QString>
#include <QStringList>

#include <string>

namespace {

class CommandMessages : public vx::test::ScriptTest
{
protected:
    // The lines that open and read the shipped lead-tin database.
    static QStringList ReadPbSn()
    {
        return {QStringLiteral("open-thermodynamic-database \"%1\"").arg(QString::fromUtf8(vx::test::kShippedPbSn)),
                QStringLiteral("select-elements \"pb sn\""), QStringLiteral("select-phases \"liquid fcc_a1 bct_a5\""),
                QStringLiteral("read-thermodynamic-database")};
    }
};

TEST_F(CommandMessages, EveryFailedLineNamesItsPlaceAndWhatWasWrong)
{
    struct Case
    {
        const char* line;
        const char* message;
    };
    const Case cases[] = {
            {"calculate-equilibirum", "unknown command 'calculate-equilibirum'; did you mean: calculate-equilibrium? "
                                      "(\"query\" lists every command)"},
            {"help", "unknown command 'help' (\"query\" lists every command)"},
            {"list-equilibrium X", "'X' is not one of: u-fraction, weight-percent, percent, summary"},
            {"search-phase-boundary fcc_a1 tempx", "'tempx' is not one of: temperature, element-content, t0-temperature"},
            {"set-step-option type", "missing value for type"},
            {"set-step-option type=", "missing value for type"},
            {"select-phases", "missing value for phases"},
            {"set-step-option scheil-back-diffusion", "missing value for element"},
            {"set-temperature-celsius 100 200", "unexpected '200' after the command is complete"},
            {"query recurse=maybe", "'maybe' is no valid value for recurse"},
            // A group of options is listed by the options' names.
            {"set-step-option options foo=1",
             "'foo' is not one of: temperature-in-celsius, element-content-in-wt%, append, append-without-load, "
             "reverse-sort-order, auto-save, vary-para-equilibrium-constraints, T0-force-parent-composition, "
             "scheil-create-phases-automatically"},
            // The texts the commands fix keep their words, after the position.
            {"set-pressure abc", "Can not execute set-pressure, Invalid argumrnt!"},
            {"set-step-option type=foo", "Can not execute type, No valid option!"},
    };
    const int failing = static_cast<int>(ReadPbSn().size()) + 2;
    for (const Case& c : cases) {
        ASSERT_TRUE(VXC_InitializeKernel(false));
        printed_.Clear();
        QStringList lines = ReadPbSn();
        lines << QStringLiteral("$ the next line fails") << QString::fromLatin1(c.line)
              << QStringLiteral("set-temperature-kelvin 777");
        EXPECT_NE(RunScript(lines), 0) << c.line;
        const std::string errors = printed_.In(vx::io::Error);
        const std::string expected = dir_.filePath("case.vxs").toStdString() + ":" + std::to_string(failing) + ": " +
                                     c.message + "\n    " + c.line + "\n";
        EXPECT_NE(errors.find(expected), std::string::npos) << "expected: " << expected << "\nwritten: " << errors;
        EXPECT_EQ(errors.find("loc("), std::string::npos) << errors;
        EXPECT_EQ(errors.find("@0x"), std::string::npos) << errors;
        EXPECT_NE(VXC_GetTemperature(), 777.0) << "the run went on after " << c.line;
    }
}

TEST_F(CommandMessages, LineNumbersCountTheFileLines)
{
    // Continued lines and "$$" blocks take file lines of their own.
    ASSERT_NE(RunScript({"$$ a block", "of comment $$", "query \\", "  filter=query", "", "no-such-command"}), 0);
    EXPECT_NE(printed_.In(vx::io::Error).find("case.vxs:6: unknown command 'no-such-command'"), std::string::npos)
            << printed_.In(vx::io::Error);
}

TEST(CommandSuggestions, NearestNamesByEditDistance)
{
    EXPECT_EQ(coline2::editDistance(QStringLiteral("kitten"), QStringLiteral("sitting")), 3);
    EXPECT_EQ(coline2::editDistance(QStringLiteral("QUERY"), QStringLiteral("query")), 0);
    EXPECT_EQ(coline2::editDistance(QString(), QStringLiteral("abc")), 3);

    coline2::registerCommands();
    EXPECT_EQ(coline2::nearestCommandNames(QStringLiteral("set-temperature-kelvn")).value(0),
              QStringLiteral("set-temperature-kelvin"));
    const QStringList near = coline2::nearestCommandNames(QStringLiteral("list-equilibriun"));
    EXPECT_LE(near.size(), 3);
    EXPECT_EQ(near.value(0), QStringLiteral("list-equilibrium"));
    EXPECT_TRUE(coline2::nearestCommandNames(QStringLiteral("zzzzzzzzzzzz")).isEmpty());
}

} // namespace
