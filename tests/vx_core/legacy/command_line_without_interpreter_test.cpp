// This program links the engine without the command interpreter: the engine
// must not run, crash on or pretend to run a command line.
#include "api/vx_core.h"
#include "io/command_runner.h"
#include "legacy/CVXCommandLine.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

TEST(CommandLineWithoutInterpreter, NoEntryOfTheCommandRunnerIsInstalled)
{
    const vx::io::CommandRunner& runner = vx::io::commandRunner();
    EXPECT_EQ(runner.registerCommands, nullptr);
    EXPECT_EQ(runner.setEcho, nullptr);
    EXPECT_EQ(runner.isEcho, nullptr);
    EXPECT_EQ(runner.currentModuleName, nullptr);
    EXPECT_EQ(runner.sourcePosition, nullptr);
    EXPECT_EQ(runner.setSourcePosition, nullptr);
    EXPECT_EQ(runner.runScriptLine, nullptr);
    EXPECT_EQ(runner.makeThreadedRunner, nullptr);
}

TEST(CommandLineWithoutInterpreter, ACommandLineFailsAndCommentsStillPass)
{
    CVXCommandLine& commandLine = CVXCommandLine::instance();
    EXPECT_EQ(commandLine.ProcessLines({"$ comment", "", "query filter=query"}, false), CVXCommandLine::kCommandFailed);
    EXPECT_EQ(commandLine.ProcessLines({"$ only a comment", "   "}, false), 0);
}

TEST(CommandLineWithoutInterpreter, EchoStaysOff)
{
    EXPECT_TRUE(VXC_SetEcho(1));
    EXPECT_EQ(VXC_IsEcho(), 0);
}

} // namespace
