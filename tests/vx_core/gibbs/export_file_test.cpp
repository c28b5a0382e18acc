// The export file of a Gibbs system: lines of variable values from the
// current state and from every line of the active buffer, byte for byte.
#include "gibbs_fixture.h"

#include "api/vx_core.h"

#include <QFile>
#include <QFileInfo>

#include <clocale>
#include <cstdio>
#include <string>
#include <utility>

namespace {

using vx::test::GibbsTest;

class ExportFile : public GibbsTest
{
protected:
    void SetUp() override
    {
        GibbsTest::SetUp();
        ASSERT_TRUE(Read(QString::fromUtf8(VX_TESTS_DIR) + "/vx_core/equilibrium/fixtures/ideal_lens.tdb",
                         {"VA", "A", "B"}, "A"))
            << printed_.All();
        path_ = dir_.filePath("export.txt");
        Gibbs().SetTemperature(1100.0, true);
    }
    void TearDown() override
    {
        Gibbs().CloseExportFile();
        GibbsTest::TearDown();
    }

    std::string Contents()
    {
        Gibbs().ExportFile.flush();
        QFile file(path_);
        if (!file.open(QIODevice::ReadOnly)) return "<missing>";
        return file.readAll().toStdString();
    }

    QString path_;
};

TEST_F(ExportFile, WritesOneFormattedLine)
{
    EXPECT_EQ(Gibbs().FileExportVariables("%s = %g", nullptr), 0); // no file open
    ASSERT_TRUE(Gibbs().OpenExportFile(path_, QIODevice::Truncate));
    EXPECT_EQ(Gibbs().GetExportFileName(), path_);
    EXPECT_EQ(Gibbs().GetExportFilePath(), QFileInfo(path_).absoluteFilePath());

    const char* names[] = {"T", "T", nullptr};
    EXPECT_EQ(Gibbs().FileExportVariables("%s = %g", names), 1);
    // No percent sign: no names needed; the escapes are applied.
    EXPECT_EQ(Gibbs().FileExportVariables(R"(plain\ttext)", nullptr), 1);
    // Too few names, and a name that does not evaluate: nothing is written.
    const char* one[] = {"T", nullptr};
    EXPECT_EQ(Gibbs().FileExportVariables("%g %g", one), 8);
    const char* bad[] = {"no_such_variable_xyz", nullptr};
    EXPECT_EQ(Gibbs().FileExportVariables("%g", bad), 0);
    EXPECT_EQ(Contents(), "T = 1100\nplain\ttext\n");
    // The process locale is left alone.
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
}

TEST_F(ExportFile, ClearLeavesAnEmptyOpenFileAtTheSamePath)
{
    EXPECT_FALSE(Gibbs().ClearExportFile());
    ASSERT_TRUE(VXC_OpenExportFileChar(path_.toUtf8().constData()));
    const char* names[] = {"T", nullptr};
    EXPECT_EQ(VXC_FileExportVariables("%g", names), 1);
    EXPECT_TRUE(VXC_ClearExportFile());
    EXPECT_EQ(Contents(), "");
    EXPECT_EQ(VXC_FileExportVariables("%.1f", names), 1);
    EXPECT_EQ(Contents(), "1100.0\n");
    EXPECT_EQ(std::string(VXC_GetExportFilePathChar()), QFileInfo(path_).absoluteFilePath().toStdString());
    EXPECT_TRUE(VXC_CloseExportFile());
    EXPECT_EQ(std::string(VXC_GetExportFileNameChar()), "");
}

TEST_F(ExportFile, BufferExportWritesEveryLineAndKeepsTheState)
{
    CVXGibbs& g = Gibbs();
    ASSERT_TRUE(g.OpenExportFile(path_, QIODevice::Truncate));
    const char* names[] = {"T", nullptr};
    g.ActiveBuffer = -1;
    EXPECT_FALSE(g.FileExportBufferVariables("%g", names, 0)); // no active buffer

    const int buffer = g.CreateNewBuffer("lines");
    ASSERT_GE(buffer, 0);
    EXPECT_TRUE(g.FileExportBufferVariables("%g", names, 0)); // no lines yet
    for (double T : {1000.0, 1050.0, 1125.5}) {
        g.SetTemperature(T, true);
        g.stepValue = T;
        ASSERT_TRUE(g.StoreStateInBufferLine(buffer, "", false, true));
    }
    g.SetTemperature(1300.0, true);
    const int states = g.StateNames.GetSize();

    EXPECT_TRUE(g.FileExportBufferVariables("%.1f", names, 0));
    EXPECT_EQ(Contents(), "1000.0\n1050.0\n1125.5\n");
    EXPECT_DOUBLE_EQ(g.Temperature, 1300.0);
    EXPECT_EQ(g.StateNames.GetSize(), states);

    // Too few names fail the whole export.
    EXPECT_FALSE(g.FileExportBufferVariables("%g %g", names, 0));

    printed_.Clear();
    EXPECT_FALSE(g.FileExportBufferVariables("%g", names, 1));
    EXPECT_EQ(printed_.In(vx::io::Error), "*Error* invalid module for export buffer");
    printed_.Clear();
    EXPECT_FALSE(g.FileExportBufferVariables("%g", names, 3));
    EXPECT_EQ(printed_.In(vx::io::Error), "*Internal Error* invalid region buffer");
    EXPECT_EQ(g.StateNames.GetSize(), states);

    // A pending stop ends the export before the first line and is cleared.
    App().SetStopRequested(true);
    EXPECT_FALSE(g.FileExportBufferVariables("%.1f", names, 0));
    EXPECT_FALSE(App().IsStopRequested());
    EXPECT_EQ(Contents(), "1000.0\n1050.0\n1125.5\n");
}

TEST_F(ExportFile, AppendKeepsAndTruncateEmpties)
{
    const char* names[] = {"T", nullptr};
    for (const auto& [mode, expected] : {std::pair{QIODevice::Append, "old\n1100\n"}, std::pair{QIODevice::Truncate, "1100\n"}}) {
        vx::test::writeFile(path_, "old\n");
        ASSERT_TRUE(Gibbs().OpenExportFile(path_, mode));
        EXPECT_EQ(Gibbs().FileExportVariables("%g", names), 1);
        Gibbs().CloseExportFile();
        EXPECT_EQ(Contents(), expected);
    }
}

} // namespace
