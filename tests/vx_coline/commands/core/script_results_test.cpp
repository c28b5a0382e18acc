// Scripts that show and write their results, run the way vx_run runs them
// (VXCOL_RunScriptFileChar): printed values are parsed in the C locale and
// checked against the physics of the lead-tin system.
#include "command_line_fixture.h"

#include "api/vx_core.h"

#include <QFile>
#include <QRegularExpression>

#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

class ScriptResults : public vx::test::ScriptTest
{
protected:
    // The " name=value" lines of show-expression, values read in the C locale.
    std::map<std::string, double> Shown() const
    {
        std::map<std::string, double> values;
        static const QRegularExpression line(QStringLiteral("^ (\\S+)=(\\S+)$"), QRegularExpression::MultilineOption);
        const QString text = QString::fromStdString(printed_.In(vx::io::Message));
        for (auto it = line.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            values[m.captured(1).toStdString()] = std::strtod(m.captured(2).toLatin1().constData(), nullptr);
        }
        return values;
    }

    static QStringList PbSnSetUp(const QString& database, const char* composition)
    {
        return {QStringLiteral("open-thermodynamic-database \"%1\"").arg(database),
                QStringLiteral("select-elements \"pb sn\""),
                QStringLiteral("select-phases \"liquid fcc_a1 bct_a5\""),
                QStringLiteral("read-thermodynamic-database"),
                QStringLiteral("set-reference-element pb"),
                QStringLiteral("enter-composition mole-fraction \"%1\"").arg(QLatin1String(composition))};
    }
};

constexpr const char* kPhases[] = {"LIQUID", "FCC_A1", "BCT_A5"};

// Pb-Sn at x(Sn) = 0.5 on both sides of the eutectic at 456 K (183 C).
TEST_F(ScriptResults, ShowExpressionGivesConsistentPhaseResults)
{
    VX_REQUIRE_TESTDATA(databases, "databases");
    const QString database = QString::fromStdString(databases) + QStringLiteral("/pbsn.tdb");
    for (const double kelvin : {440.0, 480.0}) {
        SCOPED_TRACE(kelvin);
        ASSERT_TRUE(VXC_InitializeKernel(false));
        printed_.Clear();
        QStringList lines = PbSnSetUp(database, "sn=0.5");
        lines << QStringLiteral("set-temperature-kelvin %1").arg(kelvin) << QStringLiteral("calculate-equilibrium")
              << QStringLiteral("show-expression T 1+2 MU$PB MU$SN F$LIQUID F$FCC_A1 F$BCT_A5")
              << QStringLiteral("show-expression X$LIQUID$SN X$FCC_A1$SN X$BCT_A5$SN")
              << QStringLiteral("show-expression MUP$LIQUID$SN MUP$FCC_A1$SN MUP$BCT_A5$SN")
              << QStringLiteral("show-expression MUP$LIQUID$PB MUP$FCC_A1$PB MUP$BCT_A5$PB");
        ASSERT_EQ(RunScript(lines), 0) << printed_.All();
        std::map<std::string, double> v = Shown();
        EXPECT_EQ(v["T"], kelvin);
        EXPECT_EQ(v["1+2"], 3.0);
        double sum = 0.0;
        double tin = 0.0;
        for (const char* phase : kPhases) {
            const std::string p(phase);
            ASSERT_TRUE(v.count("F$" + p)) << printed_.All();
            const double f = v["F$" + p];
            EXPECT_GE(f, 0.0);
            EXPECT_LE(f, 1.0);
            sum += f;
            tin += f * v["X$" + p + "$SN"];
            if (f <= 1e-8) continue;
            for (const char* element : {"PB", "SN"}) {
                const double mu = v[std::string("MU$") + element];
                const double inPhase = v["MUP$" + p + "$" + element];
                EXPECT_LE(std::abs(inPhase - mu), 1e-6 * std::max(1.0, std::abs(mu))) << p << " " << element;
            }
        }
        EXPECT_NEAR(sum, 1.0, 1e-10);
        EXPECT_NEAR(tin, 0.5, 1e-8);
        if (kelvin < 456.0)
            EXPECT_EQ(v["F$LIQUID"], 0.0);
        else
            EXPECT_GT(v["F$LIQUID"], 0.0);
    }
}

TEST_F(ScriptResults, ShowExpressionNeedsNoSystem)
{
    printed_.Clear();
    ASSERT_EQ(RunScript({QStringLiteral("show-expression T 1+2")}), 0) << printed_.All();
    const std::string text = printed_.In(vx::io::Message);
    EXPECT_NE(text.find(" 1+2=3\n"), std::string::npos) << text;
    EXPECT_NE(text.find(" T="), std::string::npos) << text;
}

// Pb-50 at.% Sn with the shipped database, stepped from 421 to 521 K by 10 K
// across the eutectic at 456 K (183 C) and written per buffer line.
TEST_F(ScriptResults, BufferExportWritesOneLinePerBufferLine)
{
    ASSERT_TRUE(VXC_SetApplicationDirectoryChar(VX_TESTS_DIR "/.."));
    QStringList setUp = PbSnSetUp(QStringLiteral("PbSn.tdb"), "sn=0.5");
    setUp << QStringLiteral("create-calc-buffer tstep");
    ASSERT_EQ(RunScript(setUp), 0) << printed_.All();
    // The step range belongs to the buffer, so it is set after creating it;
    // the temperature step counts in degrees Celsius.
    ASSERT_TRUE(VXC_SetGlobalDoubleParameter(200, 421.0 - 273.15));
    ASSERT_TRUE(VXC_SetGlobalDoubleParameter(201, 521.0 - 273.15));
    ASSERT_TRUE(VXC_SetGlobalDoubleParameter(202, 10.0));

    const QString file = dir_.filePath("steps.txt");
    printed_.Clear();
    ASSERT_EQ(RunScript({QStringLiteral("step-equilibrium"), QStringLiteral("export-open-file ") + file,
                         QStringLiteral("export-file-buffer \"%.12e\\t%.12e\\t%.12e\\t%.12e\\t%.12e\\t%.12e\\t%.12e\" "
                                        "\"T F$LIQUID F$FCC_A1 F$BCT_A5 X$LIQUID$SN X$FCC_A1$SN X$BCT_A5$SN\""),
                         QStringLiteral("export-close-file")}),
              0)
            << printed_.All();
    // An "append" reopen adds its line after the rows.
    ASSERT_EQ(RunScript({QStringLiteral("export-open-file ") + file + QStringLiteral(" append"),
                         QStringLiteral("export-file-variables \"end %.1f\" 2*3"), QStringLiteral("export-close-file")}),
              0)
            << printed_.All();
    const double before = VXC_GetTemperature();
    double liquidBefore = 0.0;
    ASSERT_TRUE(VXC_GetCalcVariable("F$LIQUID", &liquidBefore, false, true));

    const int buffer = VXC_GetActiveBufferHandle();
    const int count = VXC_GetNumLinesInBuffer(buffer);
    ASSERT_GT(count, 2) << printed_.All();
    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly | QIODevice::Text));
    QStringList rows = QString::fromLatin1(in.readAll()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(rows.size(), count + 1);
    EXPECT_EQ(rows.takeLast(), QStringLiteral("end 6.0"));
    for (int i = 0; i < count; ++i) {
        const QStringList columns = rows[i].split('\t');
        ASSERT_EQ(columns.size(), 7) << rows[i].toStdString();
        std::vector<double> c;
        for (const QString& column : columns) c.push_back(std::strtod(column.toLatin1().constData(), nullptr));
        EXPECT_NEAR(c[0], VXC_GetBufferLineTemperature(buffer, i), 1e-9);
        EXPECT_NEAR(c[1] + c[2] + c[3], 1.0, 1e-8) << rows[i].toStdString();
        EXPECT_NEAR(c[1] * c[4] + c[2] * c[5] + c[3] * c[6], 0.5, 1e-8) << rows[i].toStdString();
        if (c[0] < 454.0) EXPECT_EQ(c[1], 0.0) << rows[i].toStdString();
        if (c[0] > 458.0) EXPECT_GT(c[1], 0.0) << rows[i].toStdString();
    }
    EXPECT_NEAR(VXC_GetBufferLineTemperature(buffer, 0), 421.0, 1e-9);
    EXPECT_NEAR(VXC_GetBufferLineTemperature(buffer, count - 1), 521.0, 1e-9);
    // The export leaves the system as the step left it.
    double liquidAfter = 0.0;
    ASSERT_TRUE(VXC_GetCalcVariable("F$LIQUID", &liquidAfter, false, true));
    EXPECT_EQ(VXC_GetTemperature(), before);
    EXPECT_EQ(liquidAfter, liquidBefore);
}

} // namespace
