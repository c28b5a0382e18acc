// The export-file commands: open modes, which file receives the lines, the
// names handed to the export and every failure's reason.
#include "command_line_fixture.h"
#include "definitions_reset.h"

#include "api/vx_core.h"
#include "commands/core/export_commands.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <string>

namespace {

using vx::test::CommandLineTest;

TEST(ExportNames, SplitAtSingleBlanksAndCutToTheFormat)
{
    struct Case
    {
        const char* format;
        const char* names;
        QStringList expected;
    };
    for (const Case& c : {Case{"%g %g", "T P x", {"T", "P"}}, Case{"%g %g %g", "T  P", {"T", "", "P"}},
                          Case{"%g \\% %g", "T P", {"T", "P"}}, Case{"%g %g", "T", {"T"}},
                          Case{"no conversion", "T", {}}})
        EXPECT_EQ(coline2::command::exportNames(QString::fromLatin1(c.format), QString::fromLatin1(c.names)),
                  c.expected)
                << c.format << " / " << c.names;
}

class ExportCommands : public CommandLineTest
{
protected:
    void SetUp() override
    {
        CommandLineTest::SetUp();
        vx::test::RemoveUserDefinitions();
    }

    void TearDown() override
    {
        VXC_CloseExportFile();
        CommandLineTest::TearDown();
    }

    QString Path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }

    static std::string Contents(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string("<missing>");
    }

    static void WriteFile(const QString& path, const char* text)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    QTemporaryDir dir_;
};

TEST_F(ExportCommands, OnlyTheCaseSensitivePrefixAppendKeepsTheFile)
{
    struct Case
    {
        const char* option;
        bool keeps;
    };
    for (const Case c : {Case{"", false}, Case{" overwrite", false}, Case{" append", true}, Case{" option=append", true}, Case{" appendix", true},
                         Case{" Append", false}}) {
        const QString path = Path("modes.txt");
        WriteFile(path, "old\n");
        ASSERT_EQ(Run(QStringLiteral("export-open-file ") + path + QString::fromLatin1(c.option)), QString());
        ASSERT_EQ(Run("export-file-variables new"), QString());
        ASSERT_EQ(Run("export-close-file"), QString());
        EXPECT_EQ(Contents(path), c.keeps ? "old\nnew\n" : "new\n") << '"' << c.option << '"';
    }
}

TEST_F(ExportCommands, ListShowsTheOpenFileAndANewOpenReplacesIt)
{
    EXPECT_EQ(Run("export-list-file"), "Can not execute export-list-file, ERROR! No export file!");
    ASSERT_EQ(Run(QStringLiteral("export-open-file ") + Path("a.txt")), QString());
    ASSERT_EQ(Run(QStringLiteral("export-open-file ") + Path("b.txt")), QString());
    Output().clear();
    ASSERT_EQ(Run("export-list-file"), QString());
    EXPECT_EQ(Written(), QStringLiteral("current export file: ") + Path("b.txt") + QStringLiteral("\n\n"));
    ASSERT_EQ(Run("export-file-variables \"T=%.3f\" T"), QString());
    ASSERT_EQ(Run("export-close-file"), QString());
    EXPECT_EQ(Run("export-close-file"), QString());
    EXPECT_EQ(Contents(Path("a.txt")), "");
    EXPECT_EQ(Contents(Path("b.txt")), "T=1273.150\n");
}

TEST_F(ExportCommands, FailuresOfTheVariableLine)
{
    EXPECT_EQ(Run("export-file-variables \"%g\" T"), "Can not execute export-file-variables, ERROR! No export file!");
    EXPECT_EQ(Run("export-file-variables plain"), "Can not execute export-file-variables, ERROR! Writing export file!");

    const QString path = Path("lines.txt");
    ASSERT_EQ(Run(QStringLiteral("export-open-file ") + path), QString());
    // Too few names: the line fails and nothing is written.
    EXPECT_EQ(Run("export-file-variables \"%g %g\" T"),
              "Can not execute export-file-variables, ERROR! Number of arguments and variables do not match.");
    // Two blanks give an empty name, which does not evaluate.
    EXPECT_EQ(Run("export-file-variables \"%g %g\" \"T  P\""),
              "Can not execute export-file-variables, ERROR! Writing export file!");
    ASSERT_EQ(Run("export-close-file"), QString());
    EXPECT_EQ(Contents(path), "");
}

// A write the system refuses fails the line and names the system's reason.
TEST_F(ExportCommands, FailedWriteFailsWithTheSystemsReason)
{
    if (!QFileInfo(QStringLiteral("/dev/full")).isWritable()) GTEST_SKIP() << "no writable /dev/full";
    ASSERT_EQ(Run("export-open-file /dev/full"), QString());
    printed_.Clear();
    EXPECT_EQ(Run("export-file-variables \"T=%.3f\" T"),
              "Can not execute export-file-variables, ERROR! Writing export file!");
    EXPECT_NE(printed_.In(vx::io::CalcError).find("*** error *** cannot write export file '/dev/full': "),
              std::string::npos)
        << printed_.All();
    EXPECT_EQ(Run("export-close-file"), QString());
}

TEST_F(ExportCommands, UnopenablePathLeavesNoFileOpen)
{
    ASSERT_EQ(Run(QStringLiteral("export-open-file ") + Path("open.txt")), QString());
    EXPECT_EQ(Run(QStringLiteral("export-open-file ") + Path("no_such_dir/x.txt")),
              "Can not execute export-open-file, ERROR! Creating export file!");
    EXPECT_EQ(Run("export-list-file"), "Can not execute export-list-file, ERROR! No export file!");
}

TEST_F(ExportCommands, BufferExportsFailRatherThanSkip)
{
    EXPECT_EQ(Run("export-file-buffer \"%g\" T"), "Can not execute export-file-buffer, ERROR! No export file!");
    ReadPbSn();
    ASSERT_EQ(Run("create-calc-buffer lines"), QString());
    ASSERT_EQ(Run("set-temperature-kelvin 500"), QString());
    ASSERT_EQ(Run("append-state-to-buffer 1"), QString());
    ASSERT_EQ(Run("set-temperature-kelvin 600"), QString());
    ASSERT_EQ(Run("append-state-to-buffer 2"), QString());
    const QString path = Path("buffer.txt");
    ASSERT_EQ(Run(QStringLiteral("export-open-file ") + path), QString());
    ASSERT_EQ(Run("export-file-buffer \"%.2f\" T"), QString());
    // Fewer names than the format asks for is a failure, not an empty success.
    EXPECT_EQ(Run("export-file-buffer \"%g %g\" T"), "Can not execute export-file-buffer, ERROR! Writing export file!");
    EXPECT_EQ(Run("export-file-region-buffer \"%g\" T"),
              "Can not execute export-file-region-buffer, ERROR! Writing export file!");
    ASSERT_EQ(Run("export-close-file"), QString());
    EXPECT_EQ(Contents(path), "500.00\n600.00\n");
    // The system is as before the export.
    double t = 0.0;
    ASSERT_TRUE(VXC_GetCalcVariable("T", &t, false, true));
    EXPECT_EQ(t, 600.0);
}

} // namespace
