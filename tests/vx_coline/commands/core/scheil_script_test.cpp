// Scheil solidification and a temperature step set up and run by script, the
// way vx_run runs them. Each stored line is read back: the liquid only
// shrinks, the first solid forms at the liquidus the phase-boundary search
// finds for the same alloy, and the solute of the liquid, the solids forming
// now and the solids stored earlier always adds up to the alloy's.
#include "command_line_fixture.h"

#include "api/phase_name_string.h"
#include "api/vx_core.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr double kCelsius = 273.15;

struct Alloy
{
    const char* database;
    const char* elements;
    const char* phases;
    const char* reference;
    const char* composition; // "enter-composition" arguments
    const char* primary;     // the first solid out of the liquid
    double start, stop, width; // Scheil range in degrees Celsius
};

class ScheilScript : public vx::test::ScriptTest
{
protected:
    static QStringList ReadAlloy(const std::string& folder, const Alloy& a)
    {
        return {QStringLiteral("open-thermodynamic-database \"%1/%2\"")
                        .arg(QString::fromStdString(folder), QLatin1String(a.database)),
                QStringLiteral("select-elements \"%1\"").arg(QLatin1String(a.elements)),
                QStringLiteral("select-phases \"%1\"").arg(QLatin1String(a.phases)),
                QStringLiteral("read-thermodynamic-database"),
                QStringLiteral("set-reference-element %1").arg(QLatin1String(a.reference)),
                QStringLiteral("enter-composition %1").arg(QLatin1String(a.composition))};
    }

    // The overall mole fraction of every element but the vacancy.
    static std::vector<double> AlloyComposition()
    {
        std::vector<double> x(VXC_GetNumElements(), 0.0);
        for (int i = 0; i < VXC_GetNumElements(); ++i)
            if (i != VXC_GetVacancyIndex()) EXPECT_TRUE(VXC_GetTotalAmountOfElement(i, &x[i], 0));
        return x;
    }

    static double Value(const QString& name)
    {
        double value = NAN;
        EXPECT_TRUE(VXC_GetCalcVariable(name.toUtf8().constData(), &value, false, true)) << name.toStdString();
        return value;
    }

    // Sum over every phase with an amount of amount times its mole fraction
    // of the element: the stored "_S" solids are phases of the system too.
    static double SoluteInPhases(int element)
    {
        const QString name = QString::fromUtf8(VXC_GetElement(element));
        double sum = 0.0;
        for (void* phase = VXC_GetNextPhaseHandle(nullptr); phase; phase = VXC_GetNextPhaseHandle(phase)) {
            const double f = VXC_GetPhaseAmount(phase);
            if (f <= 0.0) continue;
            sum += f * Value(QStringLiteral("X$%1$%2").arg(vxc::GetPhaseNameString(phase), name));
        }
        return sum;
    }

    void RunScheil(const Alloy& a)
    {
        VX_REQUIRE_TESTDATA(databases, "databases");
        SCOPED_TRACE(a.database);

        // The liquidus of the alloy: where the primary solid just forms.
        QStringList lines = ReadAlloy(databases, a);
        lines << QStringLiteral("search-phase-boundary %1 temperature").arg(QLatin1String(a.primary));
        ASSERT_EQ(RunScript(lines), 0) << printed_.All();
        const double liquidus = VXC_GetTemperature();
        const std::vector<double> x0 = AlloyComposition();
        ASSERT_GT(liquidus, a.stop + kCelsius);
        ASSERT_LT(liquidus, a.start + kCelsius);

        ASSERT_TRUE(VXC_InitializeKernel(false));
        printed_.Clear();
        lines = ReadAlloy(databases, a);
        lines << QStringLiteral("set-step-option type=scheil")
              << QStringLiteral("set-step-option range %1 %2 %3").arg(a.start).arg(a.stop).arg(a.width)
              << QStringLiteral("set-step-option temperature-in-celsius=yes")
              << QStringLiteral("set-step-option scheil-create-phases-automatically=yes")
              << QStringLiteral("set-step-option scheil-dependent-phase=liquid")
              << QStringLiteral("set-step-option scheil-minimum-liquid-fraction=0.01")
              << QStringLiteral("step-equilibrium");
        ASSERT_EQ(RunScript(lines), 0) << printed_.All();
        ASSERT_EQ(printed_.All().find("could not"), std::string::npos) << printed_.All();

        const int buffer = VXC_GetActiveBufferHandle();
        const int count = VXC_GetNumLinesInBuffer(buffer);
        ASSERT_GE(count, 3) << printed_.All();
        double previousLiquid = 1.0 + 1e-12;
        double previousT = 1e9;
        double firstSolidT = NAN;
        double lastAllLiquidT = NAN;
        for (int line = 0; line < count; ++line) {
            ASSERT_EQ(VXC_LoadStateFromBufferLine(buffer, line), 1) << line;
            const double T = VXC_GetTemperature();
            SCOPED_TRACE("line " + std::to_string(line) + " at " + std::to_string(T) + " K");
            EXPECT_LT(T, previousT);
            previousT = T;
            const double liquid = Value(QStringLiteral("F$LIQUID"));
            EXPECT_LE(liquid, previousLiquid);
            previousLiquid = liquid;
            if (liquid > 1.0 - 1e-9)
                lastAllLiquidT = T;
            else if (std::isnan(firstSolidT))
                firstSolidT = T;
            for (int i = 0; i < VXC_GetNumElements(); ++i)
                if (i != VXC_GetVacancyIndex()) EXPECT_NEAR(SoluteInPhases(i), x0[i], 1e-6) << VXC_GetElement(i);
        }
        // The run ends at the minimum liquid fraction or at the stop.
        EXPECT_TRUE(previousLiquid < 0.01 || std::abs(previousT - (a.stop + kCelsius)) < 1e-6)
                << previousLiquid << " at " << previousT;
        // The first solid forms between the last all-liquid step and the
        // liquidus.
        ASSERT_FALSE(std::isnan(firstSolidT));
        EXPECT_LE(firstSolidT, liquidus + 1e-6);
        EXPECT_GE(firstSolidT, liquidus - a.width - 1e-6);
        if (!std::isnan(lastAllLiquidT)) EXPECT_GE(lastAllLiquidT, liquidus - 1e-6);
    }
};

TEST_F(ScheilScript, LeadTinSolidifiesFromItsLiquidus)
{
    RunScheil({"pbsn.tdb", "pb sn", "liquid fcc_a1 bct_a5", "pb", "mole-percent \"sn=20\"", "fcc_a1", 350.0, 100.0,
               5.0});
}

TEST_F(ScheilScript, AluminiumMagnesiumSiliconSolidifiesFromItsLiquidus)
{
    RunScheil({"cost507r.TDB", "al mg si", "liquid fcc_a1 diamond_a4 mg2si almg_beta", "al",
               "weight-percent \"mg=5 si=1\"", "fcc_a1", 700.0, 400.0, 5.0});
}

// A temperature step over a range the script gives, in kelvin, stores one
// line per step width (and one at each phase junction), each a state whose phase amounts add up to one and
// whose phases hold the alloy's tin.
TEST_F(ScheilScript, TemperatureStepRunsOverTheGivenRange)
{
    VX_REQUIRE_TESTDATA(databases, "databases");
    const Alloy alloy{"pbsn.tdb", "pb sn", "liquid fcc_a1 bct_a5", "pb", "mole-percent \"sn=20\"", "fcc_a1", 0, 0, 0};
    QStringList lines = ReadAlloy(databases, alloy);
    lines << QStringLiteral("set-step-option type=temperature") << QStringLiteral("set-step-option range 400 640 lin 40")
          << QStringLiteral("set-step-option temperature-in-celsius=no") << QStringLiteral("step-equilibrium");
    ASSERT_EQ(RunScript(lines), 0) << printed_.All();

    const int buffer = VXC_GetActiveBufferHandle();
    std::vector<double> temperatures;
    for (int line = 0; line < VXC_GetNumLinesInBuffer(buffer); ++line) {
        ASSERT_EQ(VXC_LoadStateFromBufferLine(buffer, line), 1) << line;
        temperatures.push_back(VXC_GetTemperature());
        double total = 0.0;
        for (void* phase = VXC_GetNextPhaseHandle(nullptr); phase; phase = VXC_GetNextPhaseHandle(phase))
            total += VXC_GetPhaseAmount(phase);
        EXPECT_NEAR(total, 1.0, 1e-9) << temperatures.back();
        EXPECT_NEAR(SoluteInPhases(VXC_GetElementIndex("SN")), 0.2, 1e-9) << temperatures.back();
    }
    // Every step of the grid, and between them only the phase junctions the
    // step finds on its way.
    for (double T = 400.0; T <= 640.0; T += 40.0)
        EXPECT_NE(std::find(temperatures.begin(), temperatures.end(), T), temperatures.end()) << T;
    for (double T : temperatures) {
        EXPECT_GE(T, 400.0);
        EXPECT_LE(T, 640.0);
    }
    EXPECT_LE(temperatures.size(), 7u + 3u) << "at most the three junctions of this alloy";
}

} // namespace
