// The C host computes an equilibrium through plain exported calls and checks
// the balances and potentials itself; here its printed phase compositions
// are checked against the closed form of the ideal lens.
#include "test_support.h"

#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>

namespace {

#if defined(VX_C_HOST_PATH) && defined(VX_RUN_PATH)

struct HostResult
{
    int exitCode = -1;
    QString out;
    QString err;
};

HostResult runEquilibrium(const QStringList& arguments)
{
    QProcess process;
    const QString appDir = QFileInfo(QStringLiteral(VX_RUN_PATH)).absolutePath();
    process.start(QStringLiteral(VX_C_HOST_PATH), QStringList{"--equilibrium", appDir} + arguments);
    HostResult result;
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << "vx_c_host did not end normally";
        return result;
    }
    result.exitCode = process.exitCode();
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

// Mole fractions per element name of every phase line the host printed.
QMap<QString, QMap<QString, double>> phaseCompositions(const QString& out)
{
    QStringList elements;
    QMap<QString, QMap<QString, double>> phases;
    for (const QString& line : out.split('\n')) {
        const QStringList words = line.split(' ', Qt::SkipEmptyParts);
        if (words.value(0) == "elements") elements = words.mid(1);
        if (words.value(0) != "phase" || words.size() != elements.size() + 3) continue;
        for (int i = 0; i < elements.size(); ++i) phases[words[1]][elements[i]] = words[i + 3].toDouble();
    }
    return phases;
}

TEST(CHostEquilibrium, IdealLensMatchesTheClosedForm)
{
    const QString database = QStringLiteral(VX_TESTS_DIR "/vx_core/equilibrium/fixtures/ideal_lens.tdb");
    constexpr double T = 1100.0;
    const HostResult result = runEquilibrium({database, QString::number(T), "A", "B", "0.5"});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString() << result.out.toStdString();

    // Equal potentials of ideal solutions: x_i^S / x_i^L = K_i with
    // K_i = exp(dS (Tm_i - T) / (R T)); both sums of fractions are 1.
    constexpr double R = 8.314472145136097; // J/(mol K), the engine's gas constant
    const double KA = std::exp(10.0 * (1000.0 - T) / (R * T));
    const double KB = std::exp(10.0 * (1200.0 - T) / (R * T));
    const double xAL = (1.0 - KB) / (KA - KB);
    const auto phases = phaseCompositions(result.out);
    ASSERT_TRUE(phases.contains("LIQUID") && phases.contains("SOLID")) << result.out.toStdString();
    EXPECT_NEAR(phases["LIQUID"]["A"], xAL, 1e-6);
    EXPECT_NEAR(phases["SOLID"]["A"], KA * xAL, 1e-6);
}

TEST(CHostEquilibrium, PublicDatabaseObeysTheEquilibriumConditions)
{
    VX_REQUIRE_TESTDATA(databases, "databases");
    // Pb-Sn at 550 K and x_Sn = 0.2 lies in LIQUID + FCC_A1.
    const HostResult result =
        runEquilibrium({QString::fromStdString(databases) + "/pbsn.tdb", "550", "PB", "SN", "0.2"});
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString() << result.out.toStdString();
    EXPECT_EQ(phaseCompositions(result.out).size(), 2) << result.out.toStdString();
}

#endif

} // namespace
