// vx_run as a batch system sees it: the exit status of a run, which stream
// each kind of message reaches, and what --quiet, --help and --version do.
// The scripts use the lead-tin database shipped in the application folder.
#include "vx_run_process.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// Pb-20 at.% Sn, read and ready for a calculation.
const QByteArray kAlloy = "open-thermodynamic-database PbSn.tdb\n"
                          "select-elements \"pb sn\"\n"
                          "select-phases \"liquid fcc_a1 bct_a5\"\n"
                          "read-thermodynamic-database\n"
                          "set-reference-element pb\n"
                          "enter-composition mole-percent \"sn=20\"\n";

const QString kDefaultsBanner = QStringLiteral("defaults file");

class VxRunExitStatus : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(folder_.isValid()); }

    vx::test::VxRunResult run(const QByteArray& script, QStringList options = {})
    {
        QFile file(folder_.filePath(QStringLiteral("run.vxs")));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(script);
        file.close();
        options << QStringLiteral("run.vxs");
        return vx::test::runVxRun(folder_.path(), options, QStringLiteral("C.UTF-8"));
    }

    QTemporaryDir folder_;
};

TEST_F(VxRunExitStatus, CleanScriptExitsZero)
{
    const vx::test::VxRunResult r =
            run(kAlloy + "set-temperature-celsius 275\ncalculate-equilibrium\nsend-console-string \"marker\"\n");
    EXPECT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("marker")));
    EXPECT_FALSE(r.err.contains(QStringLiteral("vx_run:"))) << r.err.toStdString();
}

TEST_F(VxRunExitStatus, FailingLineStopsTheScriptWithOne)
{
    const vx::test::VxRunResult r = run(kAlloy + "calculate-equilibrum\nsend-console-string \"marker\"\n");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_FALSE(r.out.contains(QStringLiteral("marker"))) << "a line after the failure ran";
    EXPECT_TRUE(r.err.contains(QStringLiteral("calculate-equilibrum"))) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("vx_run: script 'run.vxs' ended with code 1\n"))) << r.err.toStdString();
}

// A solubility search for the tin-rich solid in almost pure lead finds no
// boundary: the search reports a calculation error, the script goes on.
TEST_F(VxRunExitStatus, FailedCalculationThatTheScriptSurvivesExitsThree)
{
    QByteArray script = kAlloy;
    script.replace("sn=20", "sn=0.01");
    const vx::test::VxRunResult r = run(script + "set-temperature-kelvin 500\ncalculate-equilibrium\n"
                                                 "search-phase-boundary bct_a5 temperature\n"
                                                 "send-console-string \"marker\"\n");
    EXPECT_EQ(r.exitCode, 3) << r.out.toStdString() << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("marker"))) << "the script stopped at the failed calculation";
    // The calculation error reaches standard error, and only there.
    EXPECT_TRUE(r.err.contains(QStringLiteral("*** Error ***"))) << r.err.toStdString();
    EXPECT_FALSE(r.out.contains(QStringLiteral("*** Error ***"))) << r.out.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("vx_run: the scripts ran to their end, but a calculation reported an error")))
            << r.err.toStdString();
}

TEST_F(VxRunExitStatus, HelpAndVersionExitZeroAndNameTheCodes)
{
    const vx::test::VxRunResult help = vx::test::runVxRun(folder_.path(), QStringList{QStringLiteral("--help")}, QStringLiteral("C.UTF-8"));
    EXPECT_EQ(help.exitCode, 0);
    for (const char* line : {"  0  every script", "  1  a line failed", "  2  usage error", "  3  the scripts ran"})
        EXPECT_TRUE(help.out.contains(QLatin1String(line))) << line << "\n" << help.out.toStdString();
    const vx::test::VxRunResult version = vx::test::runVxRun(folder_.path(), QStringList{QStringLiteral("--version")}, QStringLiteral("C.UTF-8"));
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_TRUE(version.out.startsWith(QStringLiteral("vx_run "))) << version.out.toStdString();
    EXPECT_TRUE(version.err.isEmpty()) << version.err.toStdString();
}

// --quiet drops the start-up banners, never what the script itself reports:
// the equilibrium at 250 K evaluates functions below their ranges
// (calculation warnings) and the search fails (a calculation error).
TEST_F(VxRunExitStatus, QuietKeepsTheScriptsWarningsAndErrors)
{
    QByteArray script = kAlloy;
    script.replace("sn=20", "sn=0.01");
    script += "set-temperature-kelvin 250\ncalculate-equilibrium\nset-temperature-kelvin 500\n"
              "calculate-equilibrium\nsearch-phase-boundary bct_a5 temperature\n";
    const vx::test::VxRunResult loud = run(script);
    const vx::test::VxRunResult quiet = run(script, {QStringLiteral("--quiet")});
    EXPECT_TRUE(loud.out.contains(kDefaultsBanner)) << loud.out.toStdString();
    EXPECT_FALSE(quiet.out.contains(kDefaultsBanner)) << quiet.out.toStdString();
    EXPECT_FALSE(quiet.out.contains(QStringLiteral("kernel version"))) << quiet.out.toStdString();
    EXPECT_EQ(quiet.exitCode, 3);
    EXPECT_TRUE(quiet.out.contains(QStringLiteral("*** warning *** function G_PB_FCC evaluated at T = 250 K"))) << quiet.out.toStdString();
    EXPECT_TRUE(quiet.err.contains(QStringLiteral("*** Error ***"))) << quiet.err.toStdString();
}

} // namespace
