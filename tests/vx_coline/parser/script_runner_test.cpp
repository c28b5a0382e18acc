#include "engine_commands.h"

#include "app/CVX_coreApp.h"
#include "io/category.h"
#include "io/command_runner.h"
#include "legacy/CVXCommandLine.h"
#include "legacy/interpreter_flags.h"
#include "legacy/script_nesting_level.h"
#include "parser/Coline.h"

#include "remembered_files.h"
#include "user_data_directory.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <utility>
#include <vector>

namespace coline2 {
namespace {

using test::engineRecord;

// ---- Reading a script text

struct ScriptLinesCase
{
    const char* what;
    const char* text;
    QStringList lines;
};

TEST(ScriptLinesTest, JoinsContinuationsAndDropsBlockComments)
{
    const std::vector<ScriptLinesCase> cases = {
        {"continuation, blanks around the break", "set a \\\n    b\nnext", {"set a b", "next"}},
        {"repeated continuation", "a\\\nb \\\n c", {"a b c"}},
        {"a \"$\" line is never continued", "  $ note \\\nrun", {"  $ note \\", "run"}},
        {"the last line keeps its \"\\\"", "first\nlast \\", {"first", "last \\"}},
        {"block inside one line", "x $$ gone $$ y", {"x  y"}},
        {"block over lines", "a\n$$ start\nhidden\nend $$ b\nc", {"a", " b", "c"}},
        {"text before an open block goes with it", "keep\ncut $$ open\nclose $$", {"keep", ""}},
        {"CRLF line ends and empty lines", "a\r\n\r\nb\r\n", {"a", "", "b"}},
        {"empty text", "", {}},
    };
    for (const ScriptLinesCase& c : cases)
        EXPECT_EQ(CVXCommandLine::ScriptLines(QString::fromUtf8(c.text)), c.lines) << c.what;
}

// ---- Running lines and files

TEST(CommandRunnerHook, TheInterpreterInstallsEveryEntryWhenItLoads)
{
    const vx::io::CommandRunner& runner = vx::io::commandRunner();
    EXPECT_NE(runner.registerCommands, nullptr);
    EXPECT_NE(runner.setEcho, nullptr);
    EXPECT_NE(runner.isEcho, nullptr);
    EXPECT_NE(runner.currentModuleName, nullptr);
    EXPECT_NE(runner.sourcePosition, nullptr);
    EXPECT_NE(runner.setSourcePosition, nullptr);
    EXPECT_NE(runner.runScriptLine, nullptr);
    EXPECT_NE(runner.makeThreadedRunner, nullptr);
}

class ScriptRunnerTest : public test::EngineFixture
{
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        ASSERT_TRUE(folder_.isValid());
        previousDirectory_ = QDir::currentPath();
        QDir::setCurrent(folder_.path());
        legacy::setScriptStopRequested(false);
    }

    void TearDown() override
    {
        QDir::setCurrent(previousDirectory_);
        common::environment::setUserDataDirectory(QString());
        legacy::setScriptStopRequested(false);
        EngineFixture::TearDown();
    }

    QString writeFile(const QString& relativePath, const QByteArray& content) const
    {
        const QString path = folder_.filePath(relativePath);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }

    std::vector<QString> errorTexts() const
    {
        std::vector<QString> errors;
        for (const auto& line : lines())
            if (line.category == vx::io::Error) errors.push_back(line.text);
        return errors;
    }

    static int process(QStringList lines) { return CVXCommandLine::instance().ProcessLines(lines, false); }

    QTemporaryDir folder_;
    QString previousDirectory_;
};

TEST_F(ScriptRunnerTest, SkipsCommentsAndRunsEveryLine)
{
    EXPECT_EQ(process({"$ comment", "   ", "", "probe one two"}), 0);
    EXPECT_EQ(engineRecord().probeTokens, QStringList({"one", "two"}));
    EXPECT_TRUE(errorTexts().empty());
}

TEST_F(ScriptRunnerTest, RejectedLineEndsTheRunWithItsResultAndOneErrorLine)
{
    struct Case
    {
        const char* line;
        int result;
        QString error;
    };
    const std::vector<Case> cases = {
        {"no-such-command here", CVXCommandLine::kCommandFailed,
         "*** error *** unknown command 'no-such-command' (\"query\" lists every command)"},
        // The command's name alone, its variables missing.
        {"needs-two", CVXCommandLine::kInvalidSyntax, "*** error *** missing value for first"},
    };
    for (const Case& c : cases) {
        output_->clear();
        engine()->clearContexts();
        EXPECT_EQ(process({c.line, "probe later"}), c.result) << c.line;
        EXPECT_TRUE(engineRecord().probeTokens.isEmpty()) << c.line << ": a line after the failure ran";
        const auto errors = errorTexts();
        ASSERT_EQ(errors.size(), 1u) << c.line;
        EXPECT_TRUE(errors[0].startsWith(c.error)) << errors[0].toStdString();
    }
}

TEST_F(ScriptRunnerTest, ThrownFailuresGiveOneAndOneErrorText)
{
    // The engine reports a common exception itself; any other text is the
    // runner's to print.
    for (const char* line : {"fail-common", "fail-std"}) {
        output_->clear();
        EXPECT_EQ(process({line, "probe later"}), CVXCommandLine::kCommandFailed) << line;
        EXPECT_TRUE(engineRecord().probeTokens.isEmpty()) << line;
        EXPECT_EQ(errorTexts().size(), 1u) << line;
    }
}

TEST_F(ScriptRunnerTest, StopRequestEndsTheRunBeforeTheNextLine)
{
    engineRecord().hook = [] { Coline::instance()->requestScriptStop(); };
    EXPECT_EQ(process({"hook", "probe later"}), 0);
    EXPECT_TRUE(engineRecord().probeTokens.isEmpty());
    EXPECT_FALSE(legacy::isScriptStopRequested());
}

TEST_F(ScriptRunnerTest, ScriptFileRunsWithNestingLevelAndSetsLastFilePath)
{
    // Byte-order mark, CRLF and a continuation; the name differs in case and
    // lacks the extension.
    writeFile("sub/Run.VXS", "\xEF\xBB\xBFprobe a \\\r\n  b\r\nhook\r\n");
    int levelInside = -1;
    engineRecord().hook = [&] { levelInside = scriptNestingLevel.load(); };
    CVX_coreApp::instance().SetLastFilePath(QString());

    EXPECT_EQ(CVXCommandLine::instance().RunScriptFileGuarded("sub/run", true), 0);
    EXPECT_EQ(engineRecord().probeTokens, QStringList({"a", "b"}));
    EXPECT_EQ(levelInside, 1);
    EXPECT_EQ(scriptNestingLevel.load(), 0);
    EXPECT_EQ(CVX_coreApp::instance().GetLastFilePath(), QFileInfo(folder_.filePath("sub")).absoluteFilePath());
}

TEST_F(ScriptRunnerTest, NestedScriptLeavesLastFilePathToTheOuterOne)
{
    writeFile("inner/inner.vxs", "probe inner\n");
    writeFile("outer.vxs", "hook\n");
    engineRecord().hook = [] { CVXCommandLine::instance().RunScriptFile("inner/inner", true); };
    EXPECT_EQ(CVXCommandLine::instance().RunScriptFile("outer", true), 0);
    EXPECT_EQ(engineRecord().probeTokens, QStringList({"inner"}));
    EXPECT_EQ(CVX_coreApp::instance().GetLastFilePath(), QFileInfo(folder_.path()).absoluteFilePath());
}

TEST_F(ScriptRunnerTest, FallsBackToTheUserScriptsFolderAndRemembersOnlyWhatWasTried)
{
    const QString userData = folder_.filePath("user");
    const QString script = writeFile("user/scripts/shared.vxs", "probe from-user-data\n");
    common::environment::setUserDataDirectory(userData);

    EXPECT_EQ(CVXCommandLine::instance().RunScriptFile("shared", false), 0);
    EXPECT_EQ(engineRecord().probeTokens, QStringList({"from-user-data"}));
    const QStringList remembered = rememberedFiles();
    EXPECT_FALSE(remembered.contains(QDir::toNativeSeparators("shared.vxs"))) << "the failed name stays recorded";
    EXPECT_TRUE(remembered.contains(QDir::toNativeSeparators(script)));
}

TEST_F(ScriptRunnerTest, MissingFileGives51)
{
    EXPECT_EQ(CVXCommandLine::instance().RunScriptFileGuarded("nowhere", true), CVXCommandLine::kFileNotFound);
    EXPECT_FALSE(rememberedFiles().contains(QDir::toNativeSeparators("nowhere.vxs")));
}

TEST_F(ScriptRunnerTest, UnclosedBlockFailsTheScriptBeforeAnyLineRuns)
{
    writeFile("open.vxs", "probe first\n$$ a note\nthat never ends\nprobe hidden\n");
    int opened = 0;
    CVXCommandLine::ScriptLines("probe first\n$$ a note\nthat never ends\n", &opened);
    EXPECT_EQ(opened, 2);

    EXPECT_EQ(CVXCommandLine::instance().RunScriptFileGuarded("open", true), CVXCommandLine::kCommandFailed);
    EXPECT_TRUE(engineRecord().probeTokens.isEmpty());
    EXPECT_EQ(errorTexts(), std::vector<QString>({"*** error *** 'open.vxs', end of file: the \"$$\" block opened on "
                                                  "line 2 is not closed\n"}));
}

TEST_F(ScriptRunnerTest, PythonFileReportsThatPythonIsMissing)
{
    EXPECT_EQ(CVXCommandLine::instance().RunScriptFile("tool.py", true), 10000);
    EXPECT_EQ(errorTexts(), std::vector<QString>({"*** error *** Python is not available in this build\n"}));
    // Only the exact lower-case suffix names a Python file.
    EXPECT_EQ(CVXCommandLine::instance().RunScriptFile("tool.PY", true), CVXCommandLine::kFileNotFound);
}

TEST_F(ScriptRunnerTest, GuardedRunAndEngineRunClearTheStopRequest)
{
    writeFile("stop.vxs", "hook\nprobe later\n");
    engineRecord().hook = [] { Coline::instance()->requestScriptStop(); };
    EXPECT_EQ(Coline::instance()->runScript(QFile("STOP.vxs")), 0);
    EXPECT_TRUE(engineRecord().probeTokens.isEmpty());
    EXPECT_FALSE(legacy::isScriptStopRequested());

    // A stop requested by the last line outlives the line loop; the guarded
    // form clears it.
    writeFile("last.vxs", "hook\n");
    EXPECT_EQ(CVXCommandLine::instance().RunScriptFileGuarded("last", true), 0);
    EXPECT_FALSE(legacy::isScriptStopRequested());
}

} // namespace
} // namespace coline2
