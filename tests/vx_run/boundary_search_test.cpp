// Phase-boundary searches as a user runs them: a script through vx_run, its
// standard output read back. The failures of a calculation are printed too.
#include "vx_run_process.h"

#include "test_support.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <string>

namespace {

vx::test::VxRunResult runScript(const QString& text)
{
    QTemporaryDir folder;
    EXPECT_TRUE(folder.isValid());
    QFile script(folder.filePath("search.vxs"));
    EXPECT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(text.toUtf8());
    script.close();
    return vx::test::runVxRun(folder.path(), QStringLiteral("search.vxs"), vx::test::userLocale());
}

double printedValue(const QString& out, const QString& name)
{
    const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral(" %1=([-+0-9.eE]+)\\n").arg(QRegularExpression::escape(name)))
                    .match(out);
    return m.hasMatch() ? m.captured(1).toDouble() : -1e300;
}

TEST(BoundarySearchThroughVxRun, T0WithoutCrossingFailsAndKeepsTheTemperature)
{
    VX_REQUIRE_TESTDATA(databases, "databases");
    const vx::test::VxRunResult run = runScript(
            QStringLiteral("open-thermodynamic-database \"%1/alzn_mey.tdb\"\n"
                           "select-elements \"al zn\"\n"
                           "select-phases \"liquid fcc_a1 hcp_a3\"\n"
                           "read-thermodynamic-database\n"
                           "set-reference-element al\n"
                           "enter-composition mole-percent \"zn=86\"\n"
                           "set-temperature-kelvin 640\n"
                           "search-phase-boundary HCP_A3 t0-temperature FCC_A1 no 1e6\n"
                           "show-expression T\n")
                    .arg(QString::fromStdString(databases)));
    // The script goes on after the failed search; the status reports it.
    ASSERT_EQ(run.exitCode, 3) << run.out.toStdString() << run.err.toStdString();
    const std::string out = run.out.toStdString();
    EXPECT_NE(run.err.toStdString().find("T0(FCC_A1/HCP_A3): *** Error ***: no T0 temperature between "),
              std::string::npos)
            << run.err.toStdString();
    EXPECT_EQ(out.find("T0(FCC_A1/HCP_A3):  "), std::string::npos) << out;
    EXPECT_EQ(printedValue(run.out, QStringLiteral("T")), 640.0) << out;
}

TEST(BoundarySearchThroughVxRun, SolubilityTemperatureOfFccInAlMgSiStaysInRange)
{
    // Al-5Mg-1Si (wt%) from the liquid at 650 C: FCC_A1 forms below its
    // liquidus, where the liquid is still the whole alloy.
    VX_REQUIRE_TESTDATA(databases, "databases");
    const vx::test::VxRunResult run = runScript(
            QStringLiteral("open-thermodynamic-database \"%1/cost507r.TDB\"\n"
                           "select-elements \"al mg si\"\n"
                           "select-phases \"liquid fcc_a1 hcp_a3 diamond_a4 mg2si almg_beta al12mg17\"\n"
                           "read-thermodynamic-database\n"
                           "set-reference-element al\n"
                           "enter-composition weight-percent \"mg=5 si=1\"\n"
                           "set-temperature-celsius 650\n"
                           "calculate-equilibrium\n"
                           "search-phase-boundary FCC_A1 temperature\n"
                           "show-expression T F$LIQUID F$FCC_A1\n")
                    .arg(QString::fromStdString(databases)));
    ASSERT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
    const std::string out = run.out.toStdString();
    EXPECT_NE(out.find("Tsol 'FCC_A1': "), std::string::npos) << out;
    EXPECT_EQ(out.find("*** Error"), std::string::npos) << out;
    EXPECT_EQ(out.find("its range"), std::string::npos) << out;
    const double T = printedValue(run.out, QStringLiteral("T"));
    EXPECT_GT(T, 800.0) << out;
    EXPECT_LT(T, 923.15) << out;
    EXPECT_NEAR(printedValue(run.out, QStringLiteral("F$LIQUID")), 1.0, 1e-9) << out;
    EXPECT_NEAR(printedValue(run.out, QStringLiteral("F$FCC_A1")), 0.0, 1e-9) << out;
}

} // namespace
