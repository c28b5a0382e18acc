// Command lines and script files through the exported entry points, as a
// host without a sink of its own would call them; the output is caught with
// a file sink.
#include "vx_core/api/vx_core.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QString>
#include <QTemporaryDir>

namespace {

class ScriptExports : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(VXC_InitializeExternalConstChar(nullptr, false)); }

    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        sink_ = VXC_ColineOutputSinkAddFileSink("script-exports", logPath().toUtf8().constData());
        ASSERT_GT(sink_, 0);
        ASSERT_EQ(VXC_ColineOutputSinkSetCategory(sink_, 1 | 8), 1);
    }

    // Leaves no sink behind, also none the engine made for its lines.
    void TearDown() override
    {
        while (VXC_ColineOutputSinkCount() > 0) VXC_ColineOutputSinkDelete(VXC_ColineOutputSinkIdOfSink(0));
    }

    // What the sink received so far.
    QString output() const
    {
        VXC_FlushStdOut();
        QFile file(logPath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    QString logPath() const { return dir_.filePath("output.log"); }

    QTemporaryDir dir_;
    int sink_ = 0;
};

TEST_F(ScriptExports, CommandLineRunsOrReportsItsFailure)
{
    char query[] = "query filter=query";
    EXPECT_EQ(VXCOL_ProcessCommandLineInputNewColine(query), 0);
    EXPECT_TRUE(output().contains("\t[Module: core]::query")) << output().toStdString();

    char unknown[] = "no-such-command";
    EXPECT_EQ(VXCOL_ProcessCommandLineInputNewColine(unknown), 1);
    EXPECT_TRUE(output().contains("*** error *** unknown command 'no-such-command'")) << output().toStdString();

    EXPECT_EQ(VXCOL_ProcessCommandLineInputNewColine(nullptr), 1);
    EXPECT_TRUE(output().contains("no command line given")) << output().toStdString();
}

TEST_F(ScriptExports, ScriptThatCannotBeOpenedGives51)
{
    EXPECT_EQ(VXCOL_RunScriptFileChar(nullptr), 51);
    EXPECT_EQ(VXCOL_RunScriptFileChar(dir_.filePath("absent").toUtf8().constData()), 51);
}

} // namespace
