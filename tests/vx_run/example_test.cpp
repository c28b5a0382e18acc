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

#include <cmath>
#include <string>
#include <vector>

namespace {

QString repositoryRoot()
{
    return QFileInfo(QStringLiteral(VX_TESTS_DIR "/..")).absoluteFilePath();
}

// The value "show-expression" printed for the name (" NAME=value" on a line
// of its own), first after `from`; NaN, with a failure, when there is none.
double printedValue(const QString& out, const char* name, qsizetype from)
{
    const QRegularExpression value(QStringLiteral(" %1=([-+0-9.eE]+)\n").arg(QRegularExpression::escape(name)));
    const QRegularExpressionMatch m = value.match(out, from);
    EXPECT_TRUE(m.hasMatch()) << name << "\n" << out.toStdString();
    return m.hasMatch() ? m.captured(1).toDouble() : std::nan("");
}

TEST(ShippedExample, RunsToTheEndAndListsTheState)
{
    const vx::test::VxRunResult run =
            vx::test::runVxRun(repositoryRoot(), QStringLiteral("examples/pbsn-equilibrium.vxs"), vx::test::userLocale());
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
    const auto printed = [&](const char* name) { return printedValue(run.out, name, at); };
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

TEST(ShippedExample, PhaseStatusExampleReachesTheMetastableStates)
{
    const vx::test::VxRunResult run =
            vx::test::runVxRun(repositoryRoot(), QStringLiteral("examples/pbsn-phase-status.vxs"), vx::test::userLocale());
    const std::string out = run.out.toStdString();
    ASSERT_EQ(run.exitCode, 0) << out << run.err.toStdString();
    // Every one of the four calculations converged.
    EXPECT_EQ(run.out.count(QStringLiteral("\n- OK -\n")), 4) << out;

    // One printed state after each heading, with the phases that take part
    // in it: the suspended solid keeps an amount that belongs to no state.
    struct State
    {
        const char* heading;
        std::vector<const char*> phases;
        double GM = 0.0;
    };
    State states[] = {
            {"stable equilibrium:", {"LIQUID", "FCC_A1", "BCT_A5"}},
            {"BCT_A5 suspended:", {"LIQUID", "FCC_A1"}},
            {"BCT_A5 dormant:", {"LIQUID", "FCC_A1", "BCT_A5"}},
            {"with a second FCC composition set:", {"LIQUID", "FCC_A1", "FCC_A1#01", "BCT_A5"}},
    };
    for (State& state : states) {
        SCOPED_TRACE(state.heading);
        const qsizetype at = run.out.indexOf(QLatin1String(state.heading));
        ASSERT_GE(at, 0) << out;
        state.GM = printedValue(run.out, "GM", at);
        double amounts = 0.0;
        double tin = 0.0;
        for (const char* phase : state.phases) {
            const double f = printedValue(run.out, (std::string("F$") + phase).c_str(), at);
            EXPECT_GE(f, 0.0) << phase;
            amounts += f;
            tin += f * printedValue(run.out, (std::string("X$") + phase + "$SN").c_str(), at);
        }
        EXPECT_NEAR(amounts, 1.0, 1e-10);
        EXPECT_NEAR(tin, 0.70, 1e-10);
    }
    const qsizetype suspended = run.out.indexOf(QStringLiteral("\nstatus of phase: BCT_A5\n"));
    ASSERT_GT(suspended, run.out.indexOf(QLatin1String(states[1].heading))) << out;
    EXPECT_EQ(run.out.indexOf(QStringLiteral("phase flags:\n   active\n   suspended\n"), suspended),
              run.out.indexOf(QStringLiteral("phase flags:\n"), suspended))
            << out;

    // Taking the tin-rich solid out can only raise the minimum; suspended or
    // dormant, the rest reaches the same metastable state, and the dormant
    // solid's driving force says it would form.
    EXPECT_GT(states[1].GM, states[0].GM + 1.0);
    EXPECT_NEAR(states[2].GM, states[1].GM, 1e-9 * std::fabs(states[1].GM));
    EXPECT_GT(printedValue(run.out, "DFM$BCT_A5", run.out.indexOf(QLatin1String(states[2].heading))), 0.0);
    // Without a miscibility gap a further FCC set cannot lower the minimum.
    EXPECT_NEAR(states[3].GM, states[0].GM, 1e-9 * std::fabs(states[0].GM));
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
