// The task scripts of docs/user-guide.md (examples/*.vxs) run as a user runs
// them, each in an empty working folder, and their numbers obey the physics:
// phase fractions sum to 1, the tin of the phases adds up to the alloy's
// (lever rule), boundaries bracket what lies between them.
#include "vx_run_process.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

#include <cmath>
#include <vector>

namespace {

constexpr double kTin = 0.20; // the alloys hold 20 at.% Sn

struct ExampleRun
{
    vx::test::VxRunResult run;
    QTemporaryDir folder;
};

// Runs examples/<name>.vxs with an empty working folder; the run must succeed.
void runExample(const char* name, ExampleRun& example)
{
    ASSERT_TRUE(example.folder.isValid());
    const QString script = QStringLiteral(VX_TESTS_DIR "/../examples/%1.vxs").arg(QLatin1String(name));
    example.run = vx::test::runVxRun(example.folder.path(), QStringList{QStringLiteral("--quiet"), script},
                                     vx::test::userLocale());
    ASSERT_EQ(example.run.exitCode, 0) << name << "\n" << example.run.out.toStdString() << example.run.err.toStdString();
    EXPECT_TRUE(example.run.err.isEmpty()) << name << ": " << example.run.err.toStdString();
}

// The value of " NAME=value" printed by "show-expression" after the marker.
double printed(const QString& out, const QString& name, const QString& after = {})
{
    const qsizetype from = after.isEmpty() ? 0 : out.indexOf(after);
    const QRegularExpression value(QStringLiteral("\\n %1=([-+0-9.eE]+)\\n").arg(QRegularExpression::escape(name)));
    const QRegularExpressionMatch m = value.match(out, from < 0 ? 0 : from);
    EXPECT_TRUE(from >= 0 && m.hasMatch()) << name.toStdString() << " after '" << after.toStdString() << "'\n"
                                           << out.toStdString();
    return m.hasMatch() ? m.captured(1).toDouble() : NAN;
}

TEST(UserGuideExamples, EquilibriumListingObeysTheLeverRule)
{
    ExampleRun example;
    runExample("equilibrium-listing", example);
    const QString& out = example.run.out;
    // The listing's stable phases: amounts sum to one mole of atoms, the
    // phases' tin adds up to the alloy's, each composition to 100 %.
    const qsizetype start = out.indexOf(QStringLiteral("stable phases       mol of atoms        mass / g\n"));
    const qsizetype end = out.indexOf(QStringLiteral("not stable"), start);
    ASSERT_TRUE(start >= 0 && end > start) << out.toStdString();
    const QStringList listing = out.mid(start, end - start).split(QLatin1Char('\n')).mid(1);
    const QRegularExpression phaseLine(QStringLiteral("^([A-Z_0-9#]+) +([0-9.]+) +([0-9.]+)$"));
    const QRegularExpression elementLine(QStringLiteral("^  (PB|SN) +([0-9.]+) +([0-9.]+)$"));
    double amounts = 0.0, tin = 0.0, percent = 0.0, amount = 0.0;
    int phases = 0;
    for (const QString& line : listing) {
        if (const QRegularExpressionMatch m = phaseLine.match(line); m.hasMatch()) {
            if (phases++ > 0) EXPECT_NEAR(percent, 100.0, 1e-6) << line.toStdString();
            amount = m.captured(2).toDouble();
            amounts += amount;
            percent = 0.0;
        } else if (const QRegularExpressionMatch e = elementLine.match(line); e.hasMatch()) {
            percent += e.captured(2).toDouble();
            if (e.captured(1) == QLatin1String("SN")) tin += amount * e.captured(2).toDouble() / 100.0;
        }
    }
    EXPECT_EQ(phases, 2) << out.toStdString();
    EXPECT_NEAR(percent, 100.0, 1e-6);
    EXPECT_NEAR(amounts, 1.0, 1e-7);
    EXPECT_NEAR(tin, kTin, 1e-7);
    const double fLiquid = printed(out, "F$LIQUID"), fFcc = printed(out, "F$FCC_A1"), fBct = printed(out, "F$BCT_A5");
    EXPECT_GT(fLiquid, 0.0);
    EXPECT_GT(fFcc, 0.0);
    EXPECT_EQ(fBct, 0.0);
    EXPECT_NEAR(fLiquid + fFcc + fBct, 1.0, 1e-10);
    EXPECT_NEAR(fLiquid * printed(out, "X$LIQUID$SN") + fFcc * printed(out, "X$FCC_A1$SN"), kTin, 1e-10);
}

TEST(UserGuideExamples, TemperatureStepCsvHoldsTheMassBalanceOnEveryLine)
{
    ExampleRun example;
    runExample("temperature-step-csv", example);
    QFile csv(example.folder.filePath(QStringLiteral("pbsn-step.csv")));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly)) << "no pbsn-step.csv in the working folder";
    const QStringList lines = QString::fromUtf8(csv.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_GT(lines.size(), 10);
    EXPECT_TRUE(lines.front().startsWith(QStringLiteral("T_C, F_LIQUID"))) << lines.front().toStdString();

    std::vector<double> temperatures;
    int liquidOnly = 0, twoSolids = 0, solidAndLiquid = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i].toStdString());
        const QStringList cells = lines[i].split(QStringLiteral(", "));
        ASSERT_EQ(cells.size(), 7);
        std::vector<double> v;
        for (const QString& cell : cells) v.push_back(cell.toDouble());
        const double fLiquid = v[1], fFcc = v[2], fBct = v[3];
        // Printed with six significant digits.
        EXPECT_NEAR(fLiquid + fFcc + fBct, 1.0, 2e-6);
        EXPECT_NEAR(fLiquid * v[4] + fFcc * v[5] + fBct * v[6], kTin, 2e-6);
        temperatures.push_back(v[0]);
        liquidOnly += fLiquid == 1.0;
        twoSolids += fFcc > 0.0 && fBct > 0.0;
        solidAndLiquid += fFcc > 0.0 && fLiquid > 0.0;
    }
    EXPECT_EQ(temperatures.front(), 100.0);
    EXPECT_EQ(temperatures.back(), 350.0);
    for (std::size_t i = 1; i < temperatures.size(); ++i) EXPECT_GT(temperatures[i], temperatures[i - 1]);
    EXPECT_GT(liquidOnly, 0);
    EXPECT_GT(twoSolids, 0);
    EXPECT_GT(solidAndLiquid, 0);
}

// Scheil: the liquid fraction only falls, the liquid only gets richer in
// tin, the first solid appears within one step below the liquidus and the
// run ends with less than 1 % liquid (the rest solidifies as eutectic).
TEST(UserGuideExamples, ScheilSolidifiesFromTheLiquidus)
{
    ExampleRun boundaries;
    runExample("phase-boundary-search", boundaries);
    const double liquidus = printed(boundaries.run.out, "T$C", "liquidus:");
    constexpr double kWidth = 5.0; // the script's step width in C

    ExampleRun example;
    runExample("scheil", example);
    QFile csv(example.folder.filePath(QStringLiteral("pbsn-scheil.csv")));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly)) << "no pbsn-scheil.csv in the working folder";
    const QStringList lines = QString::fromUtf8(csv.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_GT(lines.size(), 5);
    double previousT = 1e9, previousLiquid = 1.0, previousTin = 0.0, firstSolidT = NAN;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i].toStdString());
        const QStringList cells = lines[i].split(QStringLiteral(", "));
        ASSERT_EQ(cells.size(), 3);
        const double T = cells[0].toDouble(), liquid = cells[1].toDouble(), tin = cells[2].toDouble();
        EXPECT_LT(T, previousT);
        EXPECT_LE(liquid, previousLiquid);
        EXPECT_GE(tin, previousTin - 1e-6);
        if (liquid < 1.0 && std::isnan(firstSolidT)) firstSolidT = T;
        previousT = T;
        previousLiquid = liquid;
        previousTin = tin;
    }
    EXPECT_LE(firstSolidT, liquidus);
    EXPECT_GT(firstSolidT, liquidus - kWidth);
    EXPECT_LT(previousLiquid, 0.01);
}

// The boundaries found are states of the alloy: at the liquidus all is
// liquid of the alloy's composition, at the solidus all is FCC; the T0
// temperature lies between them.
TEST(UserGuideExamples, BoundarySearchesAndT0BracketEachOther)
{
    ExampleRun boundaries;
    runExample("phase-boundary-search", boundaries);
    const QString& out = boundaries.run.out;
    const double liquidus = printed(out, "T$C", "liquidus:");
    const double solidus = printed(out, "T$C", "solidus:");
    EXPECT_NEAR(printed(out, "F$LIQUID", "liquidus:"), 1.0, 1e-10);
    EXPECT_NEAR(printed(out, "X$LIQUID$SN", "liquidus:"), kTin, 1e-10);
    EXPECT_LT(printed(out, "X$FCC_A1$SN", "liquidus:"), kTin) << "the first solid is poorer in tin";
    EXPECT_NEAR(printed(out, "F$FCC_A1", "solidus:"), 1.0, 1e-10);
    EXPECT_NEAR(printed(out, "X$FCC_A1$SN", "solidus:"), kTin, 1e-10);
    EXPECT_GT(printed(out, "X$LIQUID$SN", "solidus:"), kTin) << "the last liquid is richer in tin";
    EXPECT_LT(solidus, 275.0);
    EXPECT_GT(liquidus, 275.0);

    ExampleRun t0;
    runExample("t0-temperature", t0);
    const double t0Celsius = printed(t0.run.out, "T$C", "T0 of FCC_A1 and LIQUID:");
    EXPECT_GT(t0Celsius, solidus);
    EXPECT_LT(t0Celsius, liquidus);
}

} // namespace
