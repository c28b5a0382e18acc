// The conditions and equilibrium commands: their guards, unit conversions,
// suggestions and listings.
#include "command_line_fixture.h"

#include "api/vx_core.h"
#include "commands/core/conditions_commands.h"
#include "parser/ParsingException.h"

#include <cmath>
#include <vector>

namespace {

using vx::test::CommandLineTest;
using vx::test::kShippedPbSn;

class ConditionsCommands : public CommandLineTest
{
};

TEST_F(ConditionsCommands, GuardsRefuseBeforeAnyChange)
{
    using enum EngineState;
    const std::vector<GuardCase> cases = {
            {NothingOpen, "set-temperature-celsius 700", "Can not execute set-temperature-celsius, Gibbs system not linked"},
            {NothingOpen, "set-temperature-kelvin 700", "Can not execute set-temperature-kelvin, Gibbs system not linked"},
            {NothingOpen, "set-temperature-fahrenheit 700",
             "Can not execute set-temperature-fahrenheit, Gibbs system not linked"},
            {NothingOpen, "set-pressure 1e5", "Can not execute set-pressure, Gibbs system not linked"},
            {NothingOpen, "calculate-equilibrium", "Can not execute calculate-equilibrium, Gibbs system not linked"},
            {NothingOpen, "step-equilibrium", "Can not execute step-equilibrium, Gibbs system not linked"},
            {NothingOpen, "apply-tangent-construction",
             "Can not execute apply-tangent-construction, Gibbs system not linked"},
            {NothingOpen, "list-equilibrium U", "Can not execute list-equilibrium, Gibbs system not linked"},
            {NothingOpen, "list-core-status", "Can not execute list-core-status, No EQUDB loaded"},
            {NothingOpen, "set-start-values", ""},
            {NothingOpen, "list-step-options", ""},
            {NothingOpen, "search-phase-boundary fcc_a1 temperature",
             "Can not execute temperature, Gibbs system not linked"},
            {NothingOpen, "search-phase-boundary fcc_a1 element-content sn 700 yes",
             "Can not execute element-content, Gibbs system not linked"},
            {NothingOpen, "search-phase-boundary fcc_a1 t0-temperature liquid yes 0",
             "Can not execute t0-temperature, Gibbs system not linked"},
            {OpenNotRead, "list-core-status", "Can not execute list-core-status, EQUDB can't be read!"},
            {OpenNotRead, "set-temperature-celsius 700", "Can not execute set-temperature-celsius, Gibbs system not linked"},
            {OpenNotRead, "calculate-equilibrium", "Can not execute calculate-equilibrium, Gibbs system not linked"},
            {OpenNotRead, "search-phase-boundary fcc_a1 temperature",
             "Can not execute temperature, Gibbs system not linked"},
            {Linked, "set-temperature-celsius abc", "Can not execute set-temperature-celsius, Invalid expression!"},
            {Linked, "set-temperature-kelvin 1/", "Can not execute set-temperature-kelvin, Invalid expression!"},
            {Linked, "set-pressure abc", "Can not execute set-pressure, Invalid argumrnt!"},
            // Temperatures and pressures that are not above zero change nothing.
            {Linked, "set-temperature-kelvin -50", "Can not execute set-temperature-kelvin, temperature -50 K is not above 0 K!"},
            {Linked, "set-temperature-kelvin 0", "Can not execute set-temperature-kelvin, temperature 0 K is not above 0 K!"},
            {Linked, "set-temperature-fahrenheit -459.67",
             "Can not execute set-temperature-fahrenheit, temperature 0 K is not above 0 K!"},
            {Linked, "set-temperature-celsius -300",
             "Can not execute set-temperature-celsius, temperature -26.85 K is not above 0 K!"},
            {Linked, "set-pressure 0", "Can not execute set-pressure, pressure 0 Pa is not above 0 Pa!"},
            {Linked, "set-pressure -101325", "Can not execute set-pressure, pressure -101325 Pa is not above 0 Pa!"},
            {Linked, "search-phase-boundary nosuch temperature",
             "Can not execute temperature, ERROR! Invalid phase handle!"},
            {Linked, "search-phase-boundary nosuch element-content sn 700 yes",
             "Can not execute element-content, ERROR! Invalid phase handle!"},
            {Linked, "search-phase-boundary fcc_a1 element-content zz 700 yes",
             "Can not execute element-content, ERROR! Invalid element index!"},
            {Linked, "search-phase-boundary fcc_a1 element-content va 700 yes",
             "Can not execute element-content, ERROR! Invalid element index!"},
            {Linked, "search-phase-boundary fcc_a1 element-content sn abc yes",
             "Can not execute element-content, ERROR! Invalid expression!"},
            {Linked, "search-phase-boundary fcc_a1 element-content sn 700 1",
             "Can not execute element-content, ERROR! Invalid expression!"},
            {Linked, "search-phase-boundary nosuch t0-temperature liquid yes 0",
             "Can not execute t0-temperature, ERROR! Invalid target phase handle!"},
            {Linked, "search-phase-boundary fcc_a1 t0-temperature nosuch yes 0",
             "Can not execute t0-temperature, ERROR! Invalid parent phase handle!"},
            {Linked, "search-phase-boundary fcc_a1 t0-temperature liquid maybe 0",
             "Can not execute t0-temperature, ERROR! Invalid expression!"},
            {Linked, "search-phase-boundary fcc_a1 t0-temperature liquid no abc",
             "Can not execute t0-temperature, ERROR! Invalid expression!"},
    };
    for (const GuardCase& c : cases) {
        SCOPED_TRACE(c.line);
        Enter(c.state);
        const double T = VXC_GetTemperature();
        const double p = VXC_GetPressure();
        Output().clear();
        EXPECT_EQ(Run(QString::fromLatin1(c.line)).toStdString(), c.error);
        if (*c.error) {
            // The engine writes the bare message as the line's Error.
            EXPECT_EQ(Written(vx::io::Error).toStdString(), std::string(c.error) + "\n");
            EXPECT_EQ(VXC_GetTemperature(), T);
            EXPECT_EQ(VXC_GetPressure(), p);
        }
    }
}

TEST_F(ConditionsCommands, TemperatureUnitsConvertToKelvin)
{
    ReadPbSn();
    struct Case
    {
        const char* line;
        double kelvin;
    };
    const Case cases[] = {
            {"set-temperature-celsius 700", 973.15},
            // The freezing point of water: 32 F is 273.15 K.
            {"set-temperature-fahrenheit 32", 273.15},
            {"set-temperature-kelvin 900+50", 950.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(Run(QString::fromLatin1(c.line)).toStdString(), "");
        EXPECT_NEAR(VXC_GetTemperature(), c.kelvin, 1e-9);
    }
}

TEST_F(ConditionsCommands, PressureTakesAnExpression)
{
    ReadPbSn();
    EXPECT_EQ(Run("set-pressure 2*101325").toStdString(), "");
    EXPECT_DOUBLE_EQ(VXC_GetPressure(), 202650.0);
}

TEST_F(ConditionsCommands, SuggestionsShowTheCurrentConditionsInEachUnit)
{
    ReadPbSn();
    ASSERT_EQ(Run("set-temperature-kelvin 1000").toStdString(), "");
    ASSERT_EQ(Run("set-pressure 101325").toStdString(), "");
    // A suggester is asked while a line is handled: the base context stands.
    EXPECT_EQ(coline2::command::s_t_c_s().suggest({}, {}), QStringList{"726.85"});
    EXPECT_EQ(coline2::command::s_t_f_s().suggest({}, {}), QStringList{"1340.33"});
    EXPECT_EQ(coline2::command::s_t_k_s().suggest(QStringLiteral("12"), {"x"}), QStringList{"1000"});
    EXPECT_EQ(coline2::command::s_p_s().suggest({}, {}), QStringList{"101325.000000"});

    coline2::Coline::instance()->clearContexts();
    EXPECT_THROW(coline2::command::s_t_c_s().suggest({}, {}), common::exc::StackEmptyException);
}

TEST_F(ConditionsCommands, TemperatureCommandsServeEverySwitchableModule)
{
    ReadPbSn();
    coline2::Coline* engine = coline2::Coline::instance();
    double celsius = 100.0;
    for (const char* module : {"monte", "sim", "region", "core"}) {
        SCOPED_TRACE(module);
        ASSERT_TRUE(engine->useModule(QString::fromLatin1(module)));
        engine->clearContexts();
        EXPECT_EQ(Run(QStringLiteral("set-temperature-celsius %1").arg(celsius)).toStdString(), "");
        EXPECT_NEAR(VXC_GetTemperature(), celsius + 273.15, 1e-9);
        celsius += 50.0;
    }
}

TEST_F(ConditionsCommands, ListEquilibriumWritesConditionsForEveryOption)
{
    ReadPbSn();
    ASSERT_EQ(Run("set-temperature-celsius 250").toStdString(), "");
    for (const char* option : {"U", "u-fraction", "W", "P", "summary"}) {
        SCOPED_TRACE(option);
        Output().clear();
        EXPECT_EQ(Run(QStringLiteral("list-equilibrium %1").arg(QLatin1String(option))).toStdString(), "");
        // Exactly one listing: the body ran when the option was matched and
        // not again at the end of the line.
        const std::string header = "\n------\nTemperature: 250 C ( 523.15K ), Pressure: 101325 Pa\n"
                                   "reference element: PB\n------\nstable phases ";
        const std::string written = Written().toStdString();
        EXPECT_EQ(written.rfind(header), 0u) << written;
    }
}

TEST_F(ConditionsCommands, CoreStatusListsCompositionAndPhases)
{
    ReadPbSn();
    ASSERT_TRUE(Gibbs().SetTotalAmountOfElementByName("SN", 0.2, false, 1));
    ASSERT_EQ(Run("set-temperature-celsius 250").toStdString(), "");
    void* bct = VXC_GetPhaseHandleByName("BCT_A5");
    ASSERT_NE(bct, nullptr);
    ASSERT_TRUE(VXC_SetPhaseFlags(bct, 0x1, 1));

    Output().clear();
    ASSERT_EQ(Run("list-core-status").toStdString(), "");
    // The amounts the read leaves beside the names; weight percent from the standard atomic weights of the database
    // (Pb 207.2, Sn 118.71 g/mol).
    const double massPb = 0.8 * 207.2, massSn = 0.2 * 118.71;
    const double wPb = 100.0 * massPb / (massPb + massSn);
    const QString expected =
            QStringLiteral("\nTemperature: 250.00 C (523.15 K), Pressure: 101325 Pa\n"
                           "reference element: PB\n\n"
                           "Element  at-fraction          u-fraction           weight-percent\n") +
            QString::asprintf("  PB     8.00000000e-01      8.00000000e-01      %12.8e\n", wPb) +
            QString::asprintf("  SN     2.00000000e-01      2.00000000e-01      %12.8e\n", 100.0 - wPb) +
            QStringLiteral("\n phases:\n"
                           "LIQUID 1.00000000         FCC_A1 1.00000000         \n"
                           "suspended:\n"
                           "BCT_A5                    \n");
    EXPECT_EQ(Written().toStdString(), expected.toStdString());
}

TEST_F(ConditionsCommands, StepOptionsAreListedWithoutADatabase)
{
    Output().clear();
    ASSERT_EQ(Run("list-step-options").toStdString(), "");
    // A reset system has no step type yet: the report ends after the type.
    EXPECT_EQ(Written().toStdString(), "Current step calculation settings:\ntype: *** unknown ***");
}

TEST_F(ConditionsCommands, UFractionsLeaveInterstitialElementsOutOfTheBasis)
{
    // Element A (56 g/mol) counts; B (14) and C (12) lie in the interstitial
    // range from 11 up to 18 g/mol.
    ASSERT_TRUE(Read(VX_TESTS_DIR "/vx_core/equilibrium/fixtures/ternary_interstitial.tdb", {"VA", "A", "B", "C"}, "A"))
            << printed_.All();
    ASSERT_TRUE(Gibbs().SetTotalAmountOfElementByName("B", 0.1, false, 1));
    ASSERT_TRUE(Gibbs().SetTotalAmountOfElementByName("C", 0.05, false, 1));
    Output().clear();
    ASSERT_EQ(Run("list-core-status").toStdString(), "");
    const QString text = Written();
    const double xA = 0.85;
    for (const auto& [name, x] : {std::pair{"A", 0.85}, std::pair{"B", 0.1}, std::pair{"C", 0.05}}) {
        const QString row = QString::asprintf("   %s     %12.8e      %12.8e      ", name, x, x / xA);
        EXPECT_TRUE(text.contains(row)) << row.toStdString() << "\nin\n" << text.toStdString();
    }
    EXPECT_FALSE(text.contains(QStringLiteral("  VA "))) << text.toStdString();
}

} // namespace
