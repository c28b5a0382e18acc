#include "database/CVXMagneticModel.h"
#include "database/TThermFkt.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

namespace {

constexpr double kR = 8.314472145136097;

CVXMagneticModel ModelAt(double p, double T, double afm = 0.0, const char* name = nullptr)
{
    CVXMagneticModel m;
    EXPECT_TRUE(m.SetStructureFactor(p, afm, name));
    m.SetTemperaturePressure(T, 101325.0);
    return m;
}

double F(double p, double T, double tc)
{
    CVXMagneticModel m = ModelAt(p, T);
    m.Calc(tc, 0);
    return m.f();
}

TEST(MagneticModel, ListingShowsTheSeriesForBccStructureFactor)
{
    CVXMagneticModel m;
    ASSERT_TRUE(m.SetStructureFactor(0.4));
    CVXString out("before\n");
    m.List(out);
    const std::string text = out.GetString();

    const std::string below = "   magnetic function below Curie temperature\n"
                              "   1-0.905299382744*TAO**(-1)-0.153008346379*TAO**(3)"
                              "-0.00680037095019*TAO**(9)-0.00153008346379*TAO**(15)\n";
    EXPECT_EQ(text.rfind("before\n" + below + "   magnetic function above Curie temperature\n   -", 0), 0u) << text;
    EXPECT_EQ(text.substr(text.size() - 2), "\n\n");
}

// The series are built so that f and its first derivative (the magnetic
// entropy) join smoothly at the Curie temperature.
TEST(MagneticModel, FunctionAndSlopeAreContinuousAtCurieTemperature)
{
    const double tc = 1000.0;
    const double eps = 1e-9 * tc;
    for (double p : {0.28, 0.4, 1.0}) {
        SCOPED_TRACE(p);
        CVXMagneticModel below = ModelAt(p, tc - eps);
        CVXMagneticModel above = ModelAt(p, tc + eps);
        below.Calc(tc, 2);
        above.Calc(tc, 2);
        EXPECT_NEAR(below.f(), above.f(), 1e-8);
        EXPECT_NEAR(below.h(), above.h(), 1e-8);
        EXPECT_NEAR(below.dfdTC(), above.dfdTC(), 1e-11);
    }
    // Value at tau = 1 for p = 0.4.
    EXPECT_NEAR(F(0.4, 1000.0, 1000.0), -0.066638, 5e-7);
}

struct DerivativeCase
{
    double p;
    const char* phase;
    double T;
    double tc;
};

class MagneticDerivatives : public ::testing::TestWithParam<DerivativeCase>
{
};

// Every derivative against central differences of the lower order.
TEST_P(MagneticDerivatives, MatchFiniteDifferences)
{
    const DerivativeCase c = GetParam();
    auto at = [&](double T, double tc) {
        CVXMagneticModel m = ModelAt(c.p, T, 0.0, c.phase);
        m.Calc(tc, 2);
        return m;
    };
    const CVXMagneticModel m = at(c.T, c.tc);
    const double effectiveTc = m.EffectiveTC();
    ASSERT_GT(effectiveTc, 0.0);

    // Steps in the effective TC; a negative TC parameter is scaled by the
    // anti-ferromagnetic factor, so the parameter step is that times larger.
    const double dTc = 1e-4 * effectiveTc;
    const double dTcParam = c.tc < 0 ? dTc * m.AntiFerromagneticFactor() : dTc;
    const double dT = 1e-4 * c.T;
    const CVXMagneticModel tcUp = at(c.T, c.tc + dTcParam), tcDown = at(c.T, c.tc - dTcParam);
    const CVXMagneticModel tUp = at(c.T + dT, c.tc), tDown = at(c.T - dT, c.tc);

    auto near = [](double expected, double actual) {
        EXPECT_NEAR(actual, expected, 1e-6 * std::abs(expected) + 1e-14) << "expected " << expected;
    };
    near((tcUp.f() - tcDown.f()) / (2 * dTc), m.dfdTC());
    near((tcUp.dfdTC() - tcDown.dfdTC()) / (2 * dTc), m.d2fdTC2());
    near((tUp.dfdTC() - tDown.dfdTC()) / (2 * dT), m.d2fdTCdT());
    near((tUp.d2fdTC2() - tDown.d2fdTC2()) / (2 * dT), m.d3fdTC2dT());
    // h = tau^2 df/dtau, and df/dtau = TC df/dT.
    const double tau = c.T / effectiveTc;
    near(tau * tau * effectiveTc * (tUp.f() - tDown.f()) / (2 * dT), m.h());
}

INSTANTIATE_TEST_SUITE_P(BothSidesOfTc, MagneticDerivatives,
                         ::testing::Values(DerivativeCase{0.4, "BCC_A2", 300.0, 1043.0},
                                           DerivativeCase{0.4, "BCC_A2", 1000.0, 1043.0},
                                           DerivativeCase{0.28, "FCC_A1", 1000.0, 633.0},
                                           DerivativeCase{0.28, "FCC_A1", 2500.0, 633.0},
                                           DerivativeCase{0.28, "FCC_A1", 100.0, -201.0},
                                           DerivativeCase{0.4, "BCC_A2", 500.0, -400.0}));

// Published SGTE unary data (Dinsdale, Calphad 15 (1991) 317): FCC nickel with
// TC = 633 K and beta = 0.52 has a magnetic Gibbs energy of -15.11 J/mol at 1000 K.
TEST(MagneticModel, NickelMagneticGibbsEnergyAt1000K)
{
    const double T = 1000.0;
    CVXMagneticModel m = ModelAt(0.28, T, 0.0, "FCC_A1");
    m.Calc(633.0, 0);
    EXPECT_NEAR(kR * T * std::log(0.52 + 1.0) * m.f(), -15.11, 0.005);
}

// SGTE unary data, Dinsdale, Calphad 15 (1991) 317: the lattice-stability
// functions of FCC nickel and BCC iron and their magnetic parameters.
constexpr const char* kGhserNi = "GHSERNI 298.15 -5179.159+117.854*T-22.096*T*LN(T)-.0048407*T**2; "
                                 "1728 Y -27840.655+279.135*T-43.1*T*LN(T)+1.12754E+31*T**(-9); 3000 N !";
constexpr const char* kGhserFe = "GHSERFE 298.15 +1225.7+124.134*T-23.5143*T*LN(T)-.00439752*T**2"
                                 "-5.8927E-08*T**3+77359*T**(-1); "
                                 "1811 Y -25383.581+299.31255*T-46*T*LN(T)+2.29603E+31*T**(-9); 6000 N !";

struct ElementCase
{
    const char* function;
    const char* phase;
    double tc;
    double beta;
    double p;
    double g298;   // G - H_SER at 298.15 K, J/mol
    double s298;   // S at 298.15 K, J/(mol K)
};

// G = GHSER + R T ln(beta + 1) f(T / TC); the published values at 298.15 K
// hold only with the magnetic term (for iron it is about -6292 J/mol).
TEST(MagneticModel, SgteGibbsEnergyAndEntropyOfMagneticElements)
{
    const ElementCase cases[] = {
        {kGhserNi, "FCC_A1", 633.0, 0.52, 0.28, -8883.52, 29.796},
        {kGhserFe, "BCC_A2", 1043.0, 2.22, 0.4, -8133.44, 27.280},
    };
    for (const ElementCase& c : cases) {
        SCOPED_TRACE(c.phase);
        CVXString error;
        const std::unique_ptr<TThermFkt> ghser = TThermFkt::ParseFunction(c.function, {}, &error);
        ASSERT_NE(ghser, nullptr) << error.GetString();
        const double T = 298.15;
        ghser->Evaluate(T, 101325.0, 1);

        CVXMagneticModel m = ModelAt(c.p, T, 0.0, c.phase);
        m.Calc(c.tc, 1);
        const double lnB = std::log(c.beta + 1.0);
        // f depends on T / TC only, so df/dT = -(TC / T) df/dTC.
        const double dfdT = -(m.EffectiveTC() / T) * m.dfdTC();
        const double g = ghser->Value() + kR * T * lnB * m.f();
        const double s = -(ghser->Result().dT + kR * lnB * m.f() + kR * T * lnB * dfdT);
        EXPECT_NEAR(g, c.g298, 0.01);
        EXPECT_NEAR(s, c.s298, 0.001);
    }
}

// Far below TC the ordering term reaches its limit 79 / (140 p A), which the
// mobility correction uses as the fully ordered reference.
TEST(MagneticModel, OrderingTermTendsToItsLowTemperatureLimit)
{
    CVXMagneticModel m = ModelAt(0.4, 1.0);
    m.Calc(1000.0, 0);
    EXPECT_NEAR(m.h(), 79.0 / (140.0 * 0.4 * m.A()), 1e-9);
}

struct AfmCase
{
    double afm;
    const char* name;
    double expected;
};

TEST(MagneticModel, AntiFerromagneticFactorFromDefinitionElseStructureRule)
{
    const AfmCase cases[] = {
        {-3.0, "FCC_L12", -3.0}, // the MAGNETIC type definition gives it
        {-1.0, "FCC_A1", -1.0},  // a definition wins over the name rule
        {0.0, "FCC_A1", -3.0},   {0.0, "hcp_a3", -3.0}, {0.0, "BCC_A2", -1.0},
        {0.0, "FCC_L12", -1.0},  {0.0, nullptr, -1.0},  {2.0, "HCP_A3", -3.0},
    };
    for (const AfmCase& c : cases) {
        CVXMagneticModel m;
        m.SetStructureFactor(0.28, c.afm, c.name);
        EXPECT_EQ(m.AntiFerromagneticFactor(), c.expected) << c.afm << " " << (c.name ? c.name : "null");
    }
}

TEST(MagneticModel, NegativeTcIsDividedByTheAntiFerromagneticFactor)
{
    // A BCC phase (factor -1) with TC = -400 behaves as TC = 400.
    EXPECT_DOUBLE_EQ(F(0.4, 300.0, -400.0), F(0.4, 300.0, 400.0));

    CVXMagneticModel fcc = ModelAt(0.28, 300.0, 0.0, "FCC_A1");
    fcc.Calc(-900.0, 0);
    EXPECT_DOUBLE_EQ(fcc.EffectiveTC(), 300.0);
    EXPECT_DOUBLE_EQ(fcc.f(), F(0.28, 300.0, 300.0));
}

TEST(MagneticModel, StaysOffWithoutValidStructureFactor)
{
    CVXMagneticModel unset;
    unset.SetTemperaturePressure(500.0, 1e5);
    unset.Calc(1000.0, 2);
    EXPECT_FALSE(unset.IsActive());
    EXPECT_EQ(unset.f(), 0.0);
    EXPECT_EQ(unset.AntiFerromagneticFactor(), -1.0);

    for (double p : {0.0, -1.0, 1.5, std::numeric_limits<double>::quiet_NaN()}) {
        CVXMagneticModel m = ModelAt(0.4, 500.0);
        EXPECT_FALSE(m.SetStructureFactor(p)) << p;
        m.Calc(1000.0, 2);
        EXPECT_FALSE(m.IsActive());
        EXPECT_EQ(m.f(), 0.0);
        EXPECT_EQ(m.d2fdTC2(), 0.0);
    }
}

TEST(MagneticModel, ZeroCurieTemperatureOrTemperatureGivesNoTerm)
{
    CVXMagneticModel m = ModelAt(0.4, 500.0);
    m.Calc(0.0, 2);
    EXPECT_EQ(m.f(), 0.0);
    EXPECT_EQ(m.dfdTC(), 0.0);

    m.SetTemperaturePressure(0.0, 1e5);
    m.Calc(1000.0, 2);
    EXPECT_TRUE(std::isfinite(m.f()));
    EXPECT_EQ(m.f(), 0.0);
}

TEST(MagneticModel, DerivativesAboveTheOrderStayZero)
{
    CVXMagneticModel m = ModelAt(0.4, 500.0);
    m.Calc(1000.0, 2);
    ASSERT_NE(m.d2fdTC2(), 0.0);
    m.Calc(1000.0, 1);
    EXPECT_NE(m.dfdTC(), 0.0);
    EXPECT_EQ(m.d2fdTC2(), 0.0);
    EXPECT_EQ(m.d2fdTCdT(), 0.0);
    EXPECT_EQ(m.d3fdTC2dT(), 0.0);
    m.Calc(1000.0, 0);
    EXPECT_EQ(m.dfdTC(), 0.0);
    EXPECT_NE(m.h(), 0.0);
}

} // namespace
