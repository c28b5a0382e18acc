// "show-expression" results of a script run by vx_run, parsed from its
// standard output: a Pb-Sn alloy with 50 at.% Sn below and above the eutectic
// (456 K, 183 C) obeys the equilibrium conditions as printed.
#include "vx_run_process.h"

#include "test_support.h"

#include <QFile>
#include <QRegularExpression>

#include <cmath>
#include <map>
#include <string>

namespace {

const char* const kPhases[] = {"LIQUID", "FCC_A1", "BCT_A5"};

std::map<std::string, double> printedValues(const QString& out)
{
    std::map<std::string, double> values;
    const QRegularExpression value(QStringLiteral(" ([A-Z_$0-9]+)=([-+0-9.eEinfa]+)\\n"));
    for (auto it = value.globalMatch(out); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        values[m.captured(1).toStdString()] = m.captured(2).toDouble();
    }
    return values;
}

TEST(ShowExpressionThroughVxRun, PhaseQuantitiesObeyTheEquilibriumConditions)
{
    VX_REQUIRE_TESTDATA(databases, "databases");
    for (const double T : {440.0, 480.0}) {
        SCOPED_TRACE(T);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        QFile script(folder.filePath("pbsn.vxs"));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        QString text = QStringLiteral("open-thermodynamic-database \"%1/pbsn.tdb\"\n"
                                      "select-elements \"pb sn\"\n"
                                      "select-phases \"liquid fcc_a1 bct_a5\"\n"
                                      "read-thermodynamic-database\n"
                                      "set-reference-element pb\n"
                                      "enter-composition mole-percent \"sn=50\"\n"
                                      "set-temperature-kelvin %2\n"
                                      "calculate-equilibrium\n")
                               .arg(QString::fromStdString(databases))
                               .arg(T);
        for (const char* p : kPhases)
            text += QStringLiteral("show-expression F$%1 X$%1$SN MUP$%1$PB MUP$%1$SN\n").arg(p);
        text += QStringLiteral("show-expression MU$PB MU$SN\n");
        script.write(text.toUtf8());
        script.close();

        const vx::test::VxRunResult run =
                vx::test::runVxRun(folder.path(), QStringLiteral("pbsn.vxs"), vx::test::userLocale());
        ASSERT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
        const std::map<std::string, double> v = printedValues(run.out);
        ASSERT_EQ(v.count("MU$PB") + v.count("MU$SN"), 2u) << run.out.toStdString();

        double sumF = 0.0, sumSn = 0.0;
        for (const char* p : kPhases) {
            const std::string name(p);
            ASSERT_EQ(v.count("F$" + name), 1u) << name << run.out.toStdString();
            const double f = v.at("F$" + name);
            EXPECT_GE(f, 0.0);
            EXPECT_LE(f, 1.0);
            sumF += f;
            sumSn += f * v.at("X$" + name + "$SN");
            if (f <= 1e-8) continue;
            for (const char* element : {"PB", "SN"}) {
                const double mu = v.at(std::string("MU$") + element);
                EXPECT_NEAR(v.at("MUP$" + name + "$" + element), mu, 1e-6 * std::fabs(mu)) << name << element;
            }
        }
        EXPECT_NEAR(sumF, 1.0, 1e-10);
        EXPECT_NEAR(sumSn, 0.5, 1e-10);
        if (T < 456.0)
            EXPECT_EQ(v.at("F$LIQUID"), 0.0);
        else
            EXPECT_GT(v.at("F$LIQUID"), 0.0);
    }
}

// A text of "send-console-string" leaves its line open; the values still
// start lines of their own.
TEST(ShowExpressionThroughVxRun, EachValueStartsItsOwnLine)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile script(folder.filePath("values.vxs"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("send-console-string \"values:\"\nshow-expression 1+1 2*3\nshow-expression 4\n");
    script.close();
    const vx::test::VxRunResult run =
            vx::test::runVxRun(folder.path(), QStringLiteral("values.vxs"), QStringLiteral("C.UTF-8"));
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("values: \n 1+1=2\n 2*3=6\n 4=4\n"))) << run.out.toStdString();
}

} // namespace
