// Scripts run the way vx_run runs them (VXCOL_RunScriptFileChar) from an
// empty kernel to an equilibrium; the physics is read back through the
// exports: phase fractions, mass balance and chemical potentials.
#include "command_line_fixture.h"

#include "api/phase_name_string.h"
#include "api/vx_core.h"

#include <QFile>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <string>
#include <vector>

namespace {

constexpr int kActivePhase = 0x800;

class EndToEnd : public vx::test::ScriptTest
{
protected:
    static std::vector<void*> StablePhases()
    {
        std::vector<void*> stable;
        for (void* phase = VXC_GetNextPhaseHandle(nullptr); phase; phase = VXC_GetNextPhaseHandle(phase))
            if ((VXC_GetPhaseFlags(phase) & kActivePhase) && VXC_GetPhaseAmount(phase) > 0.0) stable.push_back(phase);
        return stable;
    }

    static bool IsStable(const char* name)
    {
        void* wanted = VXC_GetPhaseHandleByName(name);
        const std::vector<void*> stable = StablePhases();
        return wanted && std::find(stable.begin(), stable.end(), wanted) != stable.end();
    }

    // The chemical elements of the system: all but the vacancy.
    static std::vector<int> Components()
    {
        std::vector<int> components;
        for (int i = 0; i < VXC_GetNumElements(); ++i)
            if (i != VXC_GetVacancyIndex()) components.push_back(i);
        return components;
    }

    // The lines that open a database and read the selection, then set the
    // composition (mole fractions) and temperature and calculate.
    static QStringList EquilibriumScript(const QString& database, const char* elements, const char* phases,
                                         const char* reference, const char* composition, double kelvin)
    {
        return {QStringLiteral("open-thermodynamic-database \"%1\"").arg(database),
                QStringLiteral("select-elements \"%1\"").arg(QLatin1String(elements)),
                QStringLiteral("select-phases \"%1\"").arg(QLatin1String(phases)),
                QStringLiteral("read-thermodynamic-database"),
                QStringLiteral("set-reference-element %1").arg(QLatin1String(reference)),
                QStringLiteral("enter-composition mole-fraction \"%1\"").arg(QLatin1String(composition)),
                QStringLiteral("set-temperature-kelvin %1").arg(kelvin),
                QStringLiteral("calculate-equilibrium")};
    }

    // Phase fractions sum to 1, each element's amount is the sum over the
    // stable phases, every stable solution phase has the system's chemical
    // potentials, and the phase rule holds at fixed T and p.
    static void ExpectEquilibriumPhysics()
    {
        const std::vector<void*> stable = StablePhases();
        const std::vector<int> components = Components();
        ASSERT_FALSE(stable.empty());
        EXPECT_LE(stable.size(), components.size());
        double total = 0.0;
        for (void* phase : stable) {
            const double f = VXC_GetPhaseAmount(phase);
            EXPECT_GE(f, 0.0);
            EXPECT_LE(f, 1.0);
            total += f;
        }
        EXPECT_NEAR(total, 1.0, 1e-8);

        for (int i : components) {
            const std::string element = VXC_GetElement(i);
            double overall = -1.0;
            ASSERT_TRUE(VXC_GetTotalAmountOfElement(i, &overall, 0));
            double balance = 0.0;
            for (void* phase : stable) balance += VXC_GetPhaseAmount(phase) * VXC_GetAmountOfElementInPhase(phase, i, 0);
            EXPECT_NEAR(balance, overall, 1e-8) << element;

            const double mu = VXC_GetGlobalChemicalPotential(i);
            for (void* phase : stable) {
                if (!VXC_ExistsElementInPhase(phase, element.c_str())) continue;
                const double inPhase = VXC_GetChemicalPotentialInPhase(phase, i);
                EXPECT_LE(std::abs(inPhase - mu), 1e-6 * std::max(1.0, std::abs(mu)))
                        << element << " in phase " << vxc::GetPhaseNameString(phase).toStdString() << ": " << inPhase << " vs " << mu;
            }
        }
    }
};

struct Case
{
    const char* database; // a public test database, or null for the shipped one
    const char* elements;
    const char* phases;
    const char* reference;
    const char* composition;
    double kelvin;
    std::vector<const char*> present;
    std::vector<const char*> absent;
    const char* knownFault = nullptr; // a row the engine fails today, and why
};

// The facts: the melting points of pure copper (1357.77 K) and lead
// (600.61 K) of the SGTE unary data; the Pb-Sn eutectic at 456 K (183 C).
// The other rows check only what holds for every equilibrium.
const std::vector<Case>& Cases()
{
    static const std::vector<Case> cases = {
            {"agcu.TDB", "ag cu", "liquid fcc_a1", "cu", "ag=1e-6", 1350.0, {"FCC_A1"}, {"LIQUID"}},
            {"agcu.TDB", "ag cu", "liquid fcc_a1", "cu", "ag=1e-6", 1365.0, {"LIQUID"}, {"FCC_A1"}},
            {"pbsn.tdb", "pb sn", "liquid fcc_a1 bct_a5", "pb", "sn=0.5", 440.0, {}, {"LIQUID"}},
            {"pbsn.tdb", "pb sn", "liquid fcc_a1 bct_a5", "pb", "sn=0.5", 480.0, {"LIQUID"}, {}},
            {nullptr, "pb sn", "liquid fcc_a1 bct_a5", "pb", "sn=1e-6", 595.0, {"FCC_A1"}, {"LIQUID"}},
            {nullptr, "pb sn", "liquid fcc_a1 bct_a5", "pb", "sn=1e-6", 606.0, {"LIQUID"}, {"FCC_A1"}},
            {"alzn_mey.tdb", "al zn", "liquid fcc_a1 hcp_a3", "al", "zn=0.1", 700.0, {}, {}},
            {"crfe.TDB", "cr fe", "liquid bcc_a2 fcc_a1 sigma", "fe", "cr=0.1", 1000.0, {}, {}},
            {"FENI.TDB", "fe ni", "liquid fcc_a1", "fe", "ni=0.5", 1200.0, {"FCC_A1"}, {"LIQUID"}},
    };
    return cases;
}

TEST_F(EndToEnd, EquilibriaOfPublicAndShippedDatabases)
{
    VX_REQUIRE_TESTDATA(databases, "databases");
    for (const Case& c : Cases()) {
        const QString database = c.database ? QString::fromStdString(databases) + '/' + QLatin1String(c.database)
                                            : QStringLiteral(VX_TESTS_DIR "/../database/thermodynamic/PbSn.tdb");
        SCOPED_TRACE(database.toStdString() + " at " + std::to_string(c.kelvin) + " K");
        if (c.knownFault) {
            std::cout << "known fault, not checked: " << database.toStdString() << " at " << c.kelvin << " K: " << c.knownFault
                      << '\n';
            continue;
        }
        ASSERT_TRUE(VXC_InitializeKernel(false));
        printed_.Clear();
        const int result =
                RunScript(EquilibriumScript(database, c.elements, c.phases, c.reference, c.composition, c.kelvin));
        ASSERT_EQ(result, 0) << printed_.All();
        EXPECT_NE(printed_.All().find("- OK -"), std::string::npos) << printed_.All();
        EXPECT_NEAR(VXC_GetTemperature(), c.kelvin, 1e-9);
        ExpectEquilibriumPhysics();
        for (const char* phase : c.present) EXPECT_TRUE(IsStable(phase)) << phase << "\n" << printed_.All();
        for (const char* phase : c.absent) EXPECT_FALSE(IsStable(phase)) << phase << "\n" << printed_.All();
    }
}

// The electron "/-" that these databases declare (and select by default) is
// no component: the reference element's content is exactly the balance of the
// entered ones, the electron is neither an element nor listed, and the
// potentials are all known.
TEST_F(EndToEnd, TheElectronOfADatabaseIsNoSystemComponent)
{
    VX_REQUIRE_TESTDATA(databases, "databases");
    struct Row
    {
        const char* database;
        const char* elements;
        const char* phases;
        const char* reference;
        const char* composition;
        double kelvin;
        double referenceContent; // 1 minus the entered contents
    };
    const Row rows[] = {
            {"alzn_mey.tdb", "al zn", "liquid fcc_a1 hcp_a3", "al", "zn=0.1", 700.0, 0.9},
            {"ccrfe.TDB", "fe cr c", "bcc_a2 fcc_a1 cementite", "fe", "cr=0.01 c=0.02", 900.0, 0.97},
            {"crfe.TDB", "cr fe", "liquid bcc_a2 sigma", "fe", "cr=0.1", 1000.0, 0.9},
            {"cost507r.TDB", "al mg si", "liquid fcc_a1", "al", "mg=0.05 si=0.05", 900.0, 0.9},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.database);
        ASSERT_TRUE(VXC_InitializeKernel(false));
        printed_.Clear();
        QStringList lines = EquilibriumScript(QString::fromStdString(databases) + '/' + QLatin1String(r.database),
                                              r.elements, r.phases, r.reference, r.composition, r.kelvin);
        lines << QStringLiteral("list-core-status");
        ASSERT_EQ(RunScript(lines), 0) << printed_.All();

        const int components = static_cast<int>(QString::fromLatin1(r.elements).split(' ').size());
        EXPECT_EQ(VXC_GetNumElements(), components + 1); // and the vacancy
        EXPECT_EQ(VXC_GetElementIndex("/-"), -1);
        EXPECT_EQ(printed_.All().find("/-"), std::string::npos) << printed_.All();
        EXPECT_EQ(printed_.All().find("unknown global chemical potential"), std::string::npos) << printed_.All();
        double x = -1.0;
        ASSERT_TRUE(VXC_GetCalcVariable(("XN$" + QByteArray(r.reference).toUpper()).constData(), &x, false, true));
        EXPECT_EQ(x, r.referenceContent);
        ExpectEquilibriumPhysics();
    }
}

// Fe-1Cr-2C (mole %) at 900 K with only ferrite, austenite and cementite
// selected: M7C3, stable when every phase is read, is not in the system, and
// the equilibrium is ferrite with cementite (below the eutectoid, without
// graphite) with austenite below its solubility limit.
TEST_F(EndToEnd, OnlyTheSelectedPhasesFormInFeCrC)
{
    VX_REQUIRE_TESTDATA(databases, "databases");
    ASSERT_EQ(RunScript(EquilibriumScript(QString::fromStdString(databases) + "/ccrfe.TDB", "fe cr c",
                                          "bcc_a2 fcc_a1 cementite", "fe", "cr=0.01 c=0.02", 900.0)),
              0)
        << printed_.All();
    EXPECT_EQ(VXC_GetNumPhases(), 3);
    EXPECT_EQ(VXC_GetPhaseHandleByName("M7C3"), nullptr);
    EXPECT_NE(printed_.All().find("phase CEMENTITE selected"), std::string::npos) << printed_.All();
    EXPECT_TRUE(IsStable("BCC_A2")) << printed_.All();
    EXPECT_TRUE(IsStable("CEMENTITE")) << printed_.All();
    EXPECT_FALSE(IsStable("FCC_A1")) << printed_.All();
    double drivingForce = 0.0;
    ASSERT_TRUE(VXC_GetCalcVariable("DFM$FCC_A1", &drivingForce, false, true));
    EXPECT_LT(drivingForce, 0.0);
    ExpectEquilibriumPhysics();
}

TEST_F(EndToEnd, ShippedExampleReachesItsEquilibrium)
{
    // The example's own lines up to the first equilibrium, with the database
    // found in the application's database folder as vx_run finds it.
    QFile example(QStringLiteral(VX_TESTS_DIR "/../examples/pbsn-equilibrium.vxs"));
    ASSERT_TRUE(example.open(QIODevice::ReadOnly | QIODevice::Text));
    QStringList lines;
    QTextStream in(&example);
    while (!in.atEnd()) {
        lines << in.readLine();
        if (lines.back().trimmed() == QLatin1String("calculate-equilibrium")) break;
    }
    ASSERT_EQ(lines.back().trimmed(), QStringLiteral("calculate-equilibrium"));
    ASSERT_TRUE(VXC_SetApplicationDirectoryChar(VX_TESTS_DIR "/.."));

    ASSERT_EQ(RunScript(lines), 0) << printed_.All();
    EXPECT_NE(printed_.All().find("element PB selected"), std::string::npos) << printed_.All();
    EXPECT_NEAR(VXC_GetTemperature(), 548.15, 1e-9);
    double tin = 0.0;
    ASSERT_TRUE(VXC_GetTotalAmountOfElement(VXC_GetElementIndex("SN"), &tin, 0));
    EXPECT_NEAR(tin, 0.20, 1e-12);
    ExpectEquilibriumPhysics();
    // 275 C lies between solidus and liquidus of Pb-20 at.% Sn.
    EXPECT_TRUE(IsStable("LIQUID"));
    EXPECT_TRUE(IsStable("FCC_A1"));
    EXPECT_FALSE(IsStable("BCT_A5"));
}

TEST_F(EndToEnd, ShippedExampleStepLinesAreEquilibria)
{
    // The whole example; every line its temperature step stored is read back
    // through the buffer-line loader and checked like a fresh equilibrium.
    QFile example(QStringLiteral(VX_TESTS_DIR "/../examples/pbsn-equilibrium.vxs"));
    ASSERT_TRUE(example.open(QIODevice::ReadOnly | QIODevice::Text));
    const QStringList lines = QString::fromUtf8(example.readAll()).split('\n');
    ASSERT_TRUE(VXC_SetApplicationDirectoryChar(VX_TESTS_DIR "/.."));
    ASSERT_EQ(RunScript(lines), 0) << printed_.All();

    // The Pb-Sn eutectic lies at 456 K (183 C): no liquid below it.
    constexpr double kEutectic = 456.0;
    const int buffer = VXC_GetActiveBufferHandle();
    const int count = VXC_GetNumLinesInBuffer(buffer);
    ASSERT_GE(count, 11) << "the step from 100 to 350 C by 25 C stores at least eleven lines";
    int liquidLines = 0;
    for (int line = 0; line < count; ++line) {
        ASSERT_EQ(VXC_LoadStateFromBufferLine(buffer, line), 1) << line;
        // Loading restores the phases, not the system's potentials: derive
        // them from the loaded phases as a state-file read does.
        Gibbs().CalcSystemChemicalPotentials();
        const double T = VXC_GetTemperature();
        SCOPED_TRACE("line " + std::to_string(line) + " at " + std::to_string(T) + " K");
        EXPECT_NEAR(T, VXC_GetBufferLineTemperature(buffer, line), 1e-9);
        ExpectEquilibriumPhysics();
        if (IsStable("LIQUID")) {
            ++liquidLines;
            EXPECT_GT(T, kEutectic);
        }
    }
    // 300 to 350 C lie above the liquidus of the alloy.
    EXPECT_GE(liquidLines, 3);
}

} // namespace
