#include "thermfkt_support.h"

#include "database/TThermFkt.h"
#include "database/TThermFktMgr.h"
#include "io/calculation_warnings.h"
#include "io/category.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using vx::test::CapturedMessages;
using vx::test::MustParseFunction;

constexpr double kR = 8.314472145136097;

// The GHSERAL ranges written out by hand (Dinsdale, Calphad 15 (1991) 317),
// to check the compiled form against.
double GhserAlRange(int range, double T)
{
    const double lnT = std::log(T);
    switch (range) {
    case 0:
        return -7976.15 + 137.093038 * T - 24.3671976 * T * lnT - .001884662 * T * T - 8.77664E-07 * T * T * T +
               74092 / T;
    case 1:
        return -11276.24 + 223.048446 * T - 38.5844296 * T * lnT + .018531982 * T * T - 5.764227E-06 * T * T * T +
               74092 / T;
    default: return -11278.378 + 188.684153 * T - 31.748192 * T * lnT - 1.230524E+28 * std::pow(T, -9);
    }
}

ThermJet At(TThermFkt& f, double T, double p = 101325.0, bool ignoreLimits = false)
{
    f.Evaluate(T, p, 2, ignoreLimits);
    return f.Result();
}

// Central differences of the value, against the exact jet. The steps keep
// truncation and rounding both well below the tolerances.
void ExpectDerivativesMatchDifferences(TThermFkt& f, double T, double p, double tolerance)
{
    const ThermJet exact = At(f, T, p);
    const double h1 = 1e-5 * T;
    const double h2 = 1e-3 * T;
    const double dT = (At(f, T + h1, p).value - At(f, T - h1, p).value) / (2 * h1);
    const double d2T = (At(f, T + h2, p).value - 2 * exact.value + At(f, T - h2, p).value) / (h2 * h2);
    EXPECT_NEAR(exact.dT, dT, tolerance * std::max(1.0, std::abs(exact.dT))) << "T = " << T;
    EXPECT_NEAR(exact.d2T, d2T, tolerance * std::max(1.0, std::abs(exact.d2T))) << "T = " << T;
}

class SgteAluminium : public ::testing::Test
{
protected:
    std::unique_ptr<TThermFkt> al_ = MustParseFunction(vx::test::kGhserAl);
};

TEST_F(SgteAluminium, StandardEntropyAndZeroEnthalpyAt298)
{
    // G - H_SER at 298.15 K is -T S298; the tabulated S298 of Al is 28.30 J/(mol K).
    const ThermJet g = At(*al_, 298.15);
    EXPECT_NEAR(g.value, -8437.65, 0.01);
    EXPECT_NEAR(-g.dT, 28.30, 0.01);
    EXPECT_LT(std::abs(g.value - 298.15 * g.dT), 0.01); // H = G - T dG/dT
}

TEST_F(SgteAluminium, GibbsEnergyEntropyAndHeatCapacityAt1000)
{
    const ThermJet g = At(*al_, 1000.0);
    EXPECT_NEAR(g.value, -41915.27, 0.01);
    EXPECT_NEAR(g.dT, -62.262, 0.001);
    EXPECT_NEAR(-1000.0 * g.d2T, 32.856, 0.001);
    EXPECT_NEAR(g.value, GhserAlRange(2, 1000.0), 1e-9);
}

TEST_F(SgteAluminium, ContinuousAtTheBreakpoints)
{
    for (const double T : {700.0, 933.47}) {
        const double below = At(*al_, std::nextafter(T, 0.0)).value;
        EXPECT_NEAR(At(*al_, T).value, below, 1e-3) << T;
    }
}

TEST_F(SgteAluminium, DerivativesMatchDifferences)
{
    for (const double T : {300.0, 500.0, 690.0, 800.0, 1200.0, 2500.0})
        ExpectDerivativesMatchDifferences(*al_, T, 101325.0, 1e-6);
}

TEST_F(SgteAluminium, EachRangeHoldsFromItsLowerLimitUpToTheNext)
{
    const struct
    {
        double T;
        int range;
    } cases[] = {{298.15, 0}, {699.999, 0}, {700.0, 1}, {933.46, 1}, {933.47, 2}, {2900.0, 2}};
    for (const auto& c : cases) {
        const ThermJet g = At(*al_, c.T);
        EXPECT_EQ(al_->LastRangeIndex(), c.range) << c.T;
        EXPECT_NEAR(g.value, GhserAlRange(c.range, c.T), 1e-8 * std::abs(g.value)) << c.T;
    }
}

TEST_F(SgteAluminium, OutsideTheRangesZeroWithOneWarningPerSide)
{
    CapturedMessages messages(vx::io::CalcWarning);
    for (const double T : {200.0, 100.0, 3000.0, 4000.0}) {
        const ThermJet g = At(*al_, T);
        EXPECT_EQ(g.value, 0.0);
        EXPECT_EQ(g.dT, 0.0);
        EXPECT_EQ(g.d2T, 0.0);
        EXPECT_EQ(al_->LastRangeIndex(), -1);
    }
    const auto warnings = messages.In(vx::io::CalcWarning);
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_NE(warnings[0].find("GHSERAL"), std::string::npos);
    EXPECT_NE(warnings[0].find("below"), std::string::npos);
    EXPECT_NE(warnings[1].find("above"), std::string::npos);
}

TEST_F(SgteAluminium, OneCalculationReportsEachSideOnceWithItsCount)
{
    // A search running away above the range evaluates the function at every
    // iterate: the calculation reports one line per side when it ends, with
    // the farthest temperature and the count; the next calculation reports
    // again. A zero placeholder (an unassessed parameter) never warns.
    const auto placeholder = MustParseFunction("UN_ASS 298.15 0; 300 N");
    CapturedMessages messages(vx::io::CalcWarning);
    for (int calculation = 0; calculation < 2; ++calculation) {
        {
            const vx::io::CalculationWarningScope scope;
            for (const double T : {3000.0, 5e18, 4000.0, 100.0, 200.0, 250.0}) {
                At(*al_, T);
                At(*placeholder, T);
            }
            // Nothing of this calculation yet.
            EXPECT_EQ(messages.In(vx::io::CalcWarning).size(), 2u * calculation);
        }
        const auto warnings = messages.In(vx::io::CalcWarning);
        ASSERT_EQ(warnings.size(), 2u * (calculation + 1));
        const std::vector<std::string> expected = {
            "*** warning *** function GHSERAL evaluated at T = 5e+18 K, above its range (298.15 K to 2900 K): value 0 "
            "(3 times in this calculation)\n",
            "*** warning *** function GHSERAL evaluated at T = 100 K, below its range (298.15 K to 2900 K): value 0 "
            "(3 times in this calculation)\n"};
        EXPECT_EQ(warnings[2 * calculation], expected[0]);
        EXPECT_EQ(warnings[2 * calculation + 1], expected[1]);
    }
    EXPECT_TRUE(placeholder->IsZeroPlaceholder());
    EXPECT_FALSE(al_->IsZeroPlaceholder());
}

TEST_F(SgteAluminium, IgnoredLimitsExtrapolateTheNearestRange)
{
    CapturedMessages messages(vx::io::CalcWarning);
    EXPECT_NEAR(At(*al_, 200.0, 0.0, true).value, GhserAlRange(0, 200.0), 1e-8);
    EXPECT_NEAR(At(*al_, 3500.0, 0.0, true).value, GhserAlRange(2, 3500.0), 1e-7);
    EXPECT_TRUE(messages.In(vx::io::CalcWarning).empty());
}

TEST_F(SgteAluminium, OrderLimitsTheDerivativesAndDisabledGivesZero)
{
    al_->Evaluate(1000.0, 0.0, 0);
    EXPECT_NE(al_->Result().value, 0.0);
    EXPECT_EQ(al_->Result().dT, 0.0);
    al_->Evaluate(1000.0, 0.0, 1);
    EXPECT_NE(al_->Result().dT, 0.0);
    EXPECT_EQ(al_->Result().d2T, 0.0);

    al_->disabled = true;
    const ThermJet g = At(*al_, 1000.0);
    EXPECT_EQ(g.value, 0.0);
    EXPECT_EQ(g.dT, 0.0);
}

// Pairs of expressions that must agree in value and both derivatives: the
// polynomial path against the program path, spellings against each other.
TEST(ThermFktExpressions, EquivalentSpellingsAgree)
{
    const char* const pairs[][2] = {
        {"LN(T)", "LOG(T)"},
        {"ln(t)*T", "T*LN(T)"},
        {"GHSERAL#", "GHSERAL"},
        {"T**-1", "1/T"},
        {"T**(-1)", "T**(+1-2)"},
        {"-T**2", "-(T*T)"},
        {"2**3*T", "8*T"},
        {"T**0.5", "EXP(0.5*LN(T))"},
        {"T**1.5", "T*EXP(LN(T)/2)"},
        {"1D3*T+3217.", "1000*T+3217"},
        {"R*T*LN(P)", "8.314472145136097*T*LOG(P)"},
        {"T**(T/1000)", "EXP(T/1000*LN(T))"},
        {"2*T**2/(T+1)", "2*T*T*(T+1)**(-1)"},
        {"-7976.15+137.093038*T-24.3671976*T*LN(T)+GHSERAL#", "GHSERAL#-7976.15+T*(137.093038-24.3671976*LN(T))"},
    };
    TThermFktMgr symbols("symbols");
    symbols.Add(MustParseFunction(vx::test::kGhserAl));
    for (const auto& pair : pairs) {
        TThermFktMgr m("pair");
        const std::string a = std::string("A 1 ") + pair[0] + "; 6000 N";
        const std::string b = std::string("B 1 ") + pair[1] + "; 6000 N";
        m.Add(MustParseFunction(a.c_str()));
        m.Add(MustParseFunction(b.c_str()));
        ASSERT_EQ(m.Link(symbols), 2);
        for (const double T : {350.0, 1000.0, 2500.0}) {
            ASSERT_TRUE(m.UpdateValues(T, 2.0e5, 2));
            const ThermJet& x = m.At(0)->Result();
            const ThermJet& y = m.At(1)->Result();
            const auto near = [](double u, double v) { return std::abs(u - v) <= 1e-11 * std::max(1.0, std::abs(u)); };
            EXPECT_TRUE(near(x.value, y.value)) << pair[0] << " vs " << pair[1] << " at " << T;
            EXPECT_TRUE(near(x.dT, y.dT)) << pair[0] << " vs " << pair[1] << " at " << T;
            EXPECT_TRUE(near(x.d2T, y.d2T)) << pair[0] << " vs " << pair[1] << " at " << T;
        }
    }
}

TEST(ThermFktExpressions, MalformedTextsFailWithAReason)
{
    const struct
    {
        const char* text;
        const char* reason;
    } cases[] = {
        {"F 298.15 1+; 6000 N", "ends too early"},
        {"F 298.15 (T+1; 6000 N", "missing ')'"},
        {"F 298.15 1.2.3; 6000 N", "unexpected '.'"},
        {"F 298.15 SIN(T); 6000 N", "unknown function 'SIN'"},
        {"F 298.15 T^2; 6000 N", "unexpected '^'"},
        {"F 298.15 2*1E; 6000 N", "bad number"},
        {"F 298.15 T", "missing ';'"},
        {"F 298.15 T; 6000 Y 2*T", "missing ';'"},
        {"F 298.15 T; 200 N", "below the limit"},
        {"F .x T; 6000 N", "bad temperature limit"},
        {"F 298.15 T T; 6000 N", "unexpected 'T'"},
        {"", "missing function name"},
    };
    // Texts built to exhaust the compiler's recursion or stack are refused.
    std::string longSum = "F 298.15 ", deep = "F 298.15 ", wide = "F 298.15 ";
    for (int i = 0; i < 600; ++i) longSum += "T+";
    for (int i = 0; i < 300; ++i) deep += "(";
    for (int i = 0; i < 40; ++i) wide += "P*(";
    longSum += "T; 6000 N";
    deep += "T" + std::string(300, ')') + "; 6000 N";
    wide += "P" + std::string(40, ')') + "; 6000 N";
    const std::pair<std::string, const char*> built[] = {
        {longSum, "expression too long"}, {deep, "nested too deeply"}, {wide, "expression too complex"}};

    const auto expectFailure = [](const char* text, const char* reason) {
        CVXString error;
        EXPECT_FALSE(TThermFkt::ParseFunction(text, TemperatureDefaults{}, &error)) << text;
        EXPECT_NE(std::string(error.GetString()).find(reason), std::string::npos)
            << text << " gave: " << error.GetString();
    };
    for (const auto& c : cases) expectFailure(c.text, c.reason);
    for (const auto& [text, reason] : built) expectFailure(text.c_str(), reason);
}

TEST(ThermFktExpressions, OmittedLimitsTakeTheDefaultsAndTextAfterNIsIgnored)
{
    CVXString error;
    auto f = TThermFkt::ParseFunction("MQX# ,, -1000+R*T ;,,N REF:0 whatever", TemperatureDefaults{500.0, 2000.0}, &error);
    ASSERT_TRUE(f) << error.GetString();
    EXPECT_EQ(QByteArray("MQX"), f->Name());
    EXPECT_EQ(f->LowerLimit(), 500.0);
    EXPECT_EQ(f->UpperLimit(), 2000.0);
    EXPECT_NEAR(At(*f, 1000.0).value, -1000.0 + kR * 1000.0, 1e-9);

    // Without any N, and with a reference glued to the last limit.
    for (const char* text : {"U3ALCR 298.15 0.0; 6000.00 99DUP6", "U 298.15 1; 900 YAM99", "U 298.15 1; 900"}) {
        f = TThermFkt::ParseFunction(text, TemperatureDefaults{}, &error);
        ASSERT_TRUE(f) << text << ": " << error.GetString();
        EXPECT_EQ(f->NumRanges(), 1) << text;
    }
}

// The chain of crfe.TDB that gives the pressure dependence of bcc Fe:
// GPFEBCC = YFEBCC exp(ZFEBCC), nested through EXP, LN and P.
TEST(ThermFktDatabases, PressureChainOfBccIronWithExactDerivatives)
{
    VX_REQUIRE_TESTDATA(dir, "databases");
    TThermFktMgr symbols("crfe");
    vx::test::LoadSymbols(dir + "/crfe.TDB", symbols);
    auto* gp = const_cast<TThermFkt*>(symbols.FindFunction("GPFEBCC#"));
    ASSERT_TRUE(gp);

    // The same chain written out from the file's FUNCTION statements.
    const double T = 1000.0, P = 101325.0;
    const double A = 2.3987E-05 * T + 1.2845E-08 * T * T;
    const double B = 1 + 2.80599565E-11 * P + 3.06481523E-16 * T * P;
    const double C = 2.20949565E-11 + 2.41329523E-16 * T;
    const double V = 7.042095E-06 * std::exp(A);
    const double X = std::exp(.7874195 * std::log(B)) - 1;
    const double expected = V * std::exp(-std::log(C)) * std::exp(std::log(X));
    EXPECT_NEAR(At(*gp, T, P).value, expected, 1e-12 * std::abs(expected));
    ExpectDerivativesMatchDifferences(*gp, T, P, 1e-6);
}

TEST(ThermFktDatabases, MobilityPrefactorComesBackThroughR)
{
    VX_REQUIRE_TESTDATA(dir, "databases");
    // PARA MQ(HCP_A3&AG,*:VA),, -1.3991E5+R*T*LN(6.13E-4);,,N
    TThermFkt* ag = nullptr;
    std::unique_ptr<TThermFkt> owner;
    for (const QByteArray& text : vx::test::ReadStatements(dir + "/diffusion.tdb").parameters) {
        if (!text.contains("HCP_A3&AG")) continue;
        owner = vx::test::MustParseParameter(text.constData(), 2);
        ag = owner.get();
    }
    ASSERT_TRUE(ag);
    for (const double T : {500.0, 800.0}) {
        const double D0 = std::exp(At(*ag, T).value / (kR * T));
        EXPECT_NEAR(D0, 6.13e-4 * std::exp(-1.3991e5 / (kR * T)), 1e-12 * D0) << T;
    }
}

TEST(ThermFktLinking, UndefinedNamesAreZeroAndNamedOnce)
{
    CapturedMessages messages(vx::io::CalcWarning);
    TThermFktMgr symbols("undefined");
    symbols.Add(MustParseFunction("F 298.15 5+LDF0ALMG#+LDF1ALMG#*T+LDF0ALMG; 6000 N"));
    EXPECT_EQ(symbols.Link(symbols), 1);
    const auto warnings = messages.In(vx::io::CalcWarning);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("LDF0ALMG, LDF1ALMG"), std::string::npos) << warnings[0];
    EXPECT_EQ(At(*symbols.At(0), 1000.0).value, 5.0);
}

// Databases write "R#" for the gas constant; a function R of their own still wins.
TEST(ThermFktLinking, AnUndefinedRIsTheGasConstant)
{
    CapturedMessages messages(vx::io::CalcWarning);
    TThermFktMgr symbols("gas constant");
    symbols.Add(MustParseFunction("W 298.15 +860*R#+R*T; 6000 N"));
    EXPECT_EQ(symbols.Link(symbols), 1);
    EXPECT_TRUE(messages.In(vx::io::CalcWarning).empty());
    const double R = 8.314472145136097;
    EXPECT_NEAR(At(*symbols.At(0), 1000.0).value, 860.0 * R + 1000.0 * R, 1e-9);

    TThermFktMgr own("own R");
    own.Add(MustParseFunction("W 298.15 +860*R#; 6000 N"));
    own.Add(MustParseFunction("R 298.15 2; 6000 N"));
    own.Link(own);
    EXPECT_EQ(At(*own.At(0), 1000.0).value, 1720.0);
}

TEST(ThermFktLinking, CycleFailsNamingItsFunctions)
{
    CapturedMessages messages(vx::io::CalcError);
    TThermFktMgr symbols("cycle");
    symbols.Add(MustParseFunction("FIRST 298.15 1+SECOND#; 6000 N"));
    symbols.Add(MustParseFunction("SECOND 298.15 2*FIRST; 6000 N"));
    symbols.Add(MustParseFunction("OTHER 298.15 T; 6000 N"));
    ThermFktLinkReport report;
    EXPECT_EQ(symbols.Link(symbols, &report), -1);
    EXPECT_EQ(report.cycle, (QList<QByteArray>{"FIRST", "SECOND", "FIRST"}));
    EXPECT_FALSE(report.Print("cycle.tdb"));
    const auto errors = messages.In(vx::io::CalcError);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("FIRST -> SECOND -> FIRST"), std::string::npos) << errors[0];

    // Evaluating what could not be linked still ends.
    symbols.At(0)->Evaluate(1000.0, 0.0, 2);
}

TEST(ThermFktLinking, EditingRangesRelinksAndRefusesANewCycle)
{
    TThermFktMgr symbols("edit");
    symbols.Add(MustParseFunction(vx::test::kGhserAl));
    symbols.Add(MustParseFunction("TWICE 298.15 2*GHSERAL#; 6000 N"));
    ASSERT_EQ(symbols.Link(symbols), 2);
    TThermFkt& al = *symbols.At(0);

    CapturedMessages messages(vx::io::Message);
    EXPECT_EQ(TThermFkt::ParseFunctionPolynomials(al, "298.15 TWICE#+1; 6000 N"), 0);
    EXPECT_EQ(messages.In(vx::io::Message), std::vector<std::string>{"error parsing polynom, operation cancelled.\n"});
    EXPECT_EQ(al.NumRanges(), 3); // unchanged

    EXPECT_EQ(TThermFkt::ParseFunctionPolynomials(al, "298.15 -1000+T; 6000 N"), 1);
    EXPECT_NEAR(At(*symbols.At(1), 1500.0).value, 2 * (-1000.0 + 1500.0), 1e-9);
}

} // namespace
