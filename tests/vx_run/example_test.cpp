// The shipped example script run by vx_run from the repository root, as
// scripts/run-example runs it, with its home and XDG folders in a temporary
// directory.

#include "vx_run_process.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QString>
#include <QTemporaryDir>

#include <locale.h>

namespace {

TEST(ShippedExample, RunsToTheEndAndListsTheState)
{
    const vx::test::VxRunResult run = vx::test::runVxRun(QFileInfo(QStringLiteral(VX_TESTS_DIR "/..")).absoluteFilePath(),
                                    QStringLiteral("examples/pbsn-equilibrium.vxs"), vx::test::userLocale());
    const std::string out = run.out.toStdString();
    ASSERT_EQ(run.exitCode, 0) << out << run.err.toStdString();
    EXPECT_NE(out.find("element PB selected"), std::string::npos) << out;
    EXPECT_NE(out.find("element SN selected"), std::string::npos) << out;

    const QString status = QStringLiteral("\nTemperature: 275.00 C (548.15 K), Pressure: 101325 Pa\n"
                                          "reference element: PB\n\n"
                                          "Element  at-fraction          u-fraction           weight-percent\n");
    const qsizetype at = run.out.indexOf(status);
    ASSERT_GE(at, 0) << out;
    const QString listing = run.out.mid(at + status.size()).section(QStringLiteral("\n phases:\n"), 0, 0);
    EXPECT_TRUE(listing.contains(QStringLiteral("\n  SN     2.00000000e-01"))) << listing.toStdString();
    EXPECT_FALSE(listing.contains(QStringLiteral("  VA "))) << listing.toStdString();
    EXPECT_NE(run.out.indexOf(QStringLiteral("\n phases:\nLIQUID"), at), -1) << out;

    // The printed phase fractions and tin contents at 275 C: liquid and FCC
    // solid share the alloy, and their tin adds up to its 20 at.%.
    const auto printed = [&](const char* name) {
        const QRegularExpression value(QStringLiteral(" %1=([-+0-9.eE]+)\n").arg(QRegularExpression::escape(name)));
        const QRegularExpressionMatch m = value.match(run.out, at);
        EXPECT_TRUE(m.hasMatch()) << name << "\n" << out;
        return m.hasMatch() ? m.captured(1).toDouble() : -1.0;
    };
    const double fLiquid = printed("F$LIQUID"), fFcc = printed("F$FCC_A1"), fBct = printed("F$BCT_A5");
    const double xLiquid = printed("X$LIQUID$SN"), xFcc = printed("X$FCC_A1$SN");
    EXPECT_GT(fLiquid, 0.0);
    EXPECT_LT(fLiquid, 1.0);
    EXPECT_GT(fFcc, 0.0);
    EXPECT_LT(fFcc, 1.0);
    EXPECT_EQ(fBct, 0.0);
    EXPECT_NEAR(fLiquid + fFcc + fBct, 1.0, 1e-10);
    EXPECT_NEAR(fLiquid * xLiquid + fFcc * xFcc, 0.20, 1e-10);

    const qsizetype step = run.out.indexOf(QStringLiteral("Steps: "));
    EXPECT_GT(step, at) << out;
    EXPECT_EQ(run.out.indexOf(QStringLiteral("*** Error ***")), -1) << out;

    // The search from liquid plus solid ends on the liquidus, which the
    // published Pb-Sn diagram puts near 295 C for 20 at.% Sn; the last
    // listing shows the system at the temperature found.
    const QRegularExpression tsol(QStringLiteral("Tsol 'FCC_A1': +([0-9.]+) C \\( *([0-9.]+) K\\) iter: "));
    const QRegularExpressionMatch found = tsol.match(run.out, step);
    ASSERT_TRUE(found.hasMatch()) << out;
    const double celsius = found.captured(1).toDouble();
    EXPECT_NEAR(celsius, 295.0, 5.0);
    EXPECT_NEAR(found.captured(2).toDouble() - celsius, 273.15, 0.006);
    const QString last = QStringLiteral("\nTemperature: %1 C (%2 K), Pressure: 101325 Pa\n")
                                 .arg(found.captured(1), found.captured(2));
    EXPECT_GT(run.out.indexOf(last, found.capturedEnd()), found.capturedEnd()) << out;
}

TEST(ShippedExample, FailingCommandStopsTheScriptWithExitOne)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile script(folder.filePath("unlinked.vxs"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("set-temperature-celsius 700\nlist-step-options\n");
    script.close();

    const vx::test::VxRunResult run = vx::test::runVxRun(folder.path(), QStringLiteral("unlinked.vxs"), QStringLiteral("C.UTF-8"));
    EXPECT_EQ(run.exitCode, 1);
    const QString all = run.out + run.err;
    EXPECT_TRUE(all.contains(QStringLiteral("Can not execute set-temperature-celsius, Gibbs system not linked")))
            << all.toStdString();
    EXPECT_FALSE(all.contains(QStringLiteral("Current step calculation settings:"))) << "the next line ran";
}

} // namespace
