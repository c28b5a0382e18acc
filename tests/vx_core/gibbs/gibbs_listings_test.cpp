// Phase status, phase data and diffusion listings, exact texts, and their
// topics through the information dispatcher of a linked system.
#include "gibbs_fixture.h"

#include "database/CVXDataMgr.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace {

using vx::test::GibbsTest;

constexpr const char* kTwoPhases = R"(
PHASE ALPHA % 2 1 3 !
CONSTITUENT ALPHA :CR,FE:C,VA: !
PARAMETER G(ALPHA,FE:VA;0) 298.15 -10000; 6000 N !
PARAMETER G(ALPHA,CR:VA;0) 298.15 -11000; 6000 N !
PARAMETER G(ALPHA,FE:C;0) 298.15 -20000; 6000 N !
PARAMETER G(ALPHA,CR:C;0) 298.15 -25000; 6000 N !
PHASE BETA % 1 1 !
CONSTITUENT BETA :CR,FE: !
PARAMETER G(BETA,FE;0) 298.15 -9000; 6000 N !
PARAMETER G(BETA,CR;0) 298.15 -9500; 6000 N !
)";

// Three mobility functions for FE in ALPHA, one for CR and for C.
constexpr const char* kMobilities = R"(
PARAMETER MQ(ALPHA&FE,FE:VA;0) 298.15 -250000+R*T*LN(1E-4); 6000 N !
PARAMETER MQ(ALPHA&FE,CR:VA;0) 298.15 -240000; 6000 N !
PARAMETER MQ(ALPHA&FE,FE:C;0) 298.15 -250000; 6000 N !
PARAMETER MQ(ALPHA&CR,FE:VA;0) 298.15 -260000; 6000 N !
PARAMETER MQ(ALPHA&C,FE:VA;0) 298.15 -80000; 6000 N !
)";

class Listings : public GibbsTest
{
protected:
    void SetUp() override
    {
        GibbsTest::SetUp();
        ASSERT_TRUE(ReadText(QByteArray(vx::test::kGibbsTestElements) + kTwoPhases, {"CR", "FE", "C"}, "FE"))
            << printed_.All();
        ASSERT_EQ(Phases().size(), 2u);
        alpha_ = Phases()[0];
        beta_ = Phases()[1];
        ASSERT_GT(Gibbs().NumPhases, 0);
        fe_ = Gibbs().GetElementIndex("FE");
        c_ = Gibbs().GetElementIndex("C");
        cr_ = Gibbs().GetElementIndex("CR");
        Gibbs().SetTemperature(1000.0, true);
        Gibbs().CalcGibbsEnergies();
    }

    // The phase at these mole fractions (others 0), active, with amount and gm fixed for the head line.
    void Prepare(CVXPhase& phase, double xFe, double xC, double xCr)
    {
        for (int i = 0; i < phase.x.GetSize(); ++i) phase.x[i] = 0.0;
        phase.x[fe_] = xFe;
        phase.x[c_] = xC;
        phase.x[cr_] = xCr;
        phase.flags = (phase.flags & ~static_cast<std::uint32_t>(CVXPhase::FlagSuspended)) | CVXPhase::FlagActive;
        phase.f = 0.5;
        phase.gm = -1234.5;
    }

    static std::string Status(CVXPhase& phase, int options, const char* before = "")
    {
        CVXString out(before);
        phase.ListStatus(out, options);
        return out.GetString();
    }

    static std::string Format(const char* format, double value)
    {
        char text[64];
        std::snprintf(text, sizeof text, format, value);
        return text;
    }

    CVXPhase* alpha_ = nullptr;
    CVXPhase* beta_ = nullptr;
    int fe_ = -1;
    int c_ = -1;
    int cr_ = -1;
};

TEST_F(Listings, StatusHeadAndCompositionByFraction)
{
    Prepare(*alpha_, 0.7, 0.2, 0.1);
    const std::string head = "#### /ALPHA/ moles: 0.5, gm: -1234.5\nPhasestatus: entered - active\n";
    const std::string dfm = Format("dfm: %5.5g\n", Gibbs().GetDrivingForce(alpha_, CVXPhaseHandle(), false));
    EXPECT_EQ(Status(*alpha_, 0),
              head + dfm + "FE +7.00000e-01   C +2.00000e-01  CR +1.00000e-01  \n");
    // Mole percent; the amount in percent; the phase fraction instead of the amount.
    EXPECT_EQ(Status(*alpha_, 0x2), head + dfm + "FE +7.00000e+01   C +2.00000e+01  CR +1.00000e+01  \n");
    EXPECT_EQ(Status(*alpha_, 0x400).substr(0, 36), "#### /ALPHA/ moles: 50, gm: -1234.5\n");
    alpha_->PhaseFraction = 0.25;
    EXPECT_EQ(Status(*alpha_, 0x1000).substr(0, 39), "#### /ALPHA/ u-moles: 0.25, gm: -1234.5");

    // Weight fractions from the molar masses; 0x5 shows u-fractions (0x4 wins).
    const double mass = 0.7 * 55.845 + 0.2 * 12.011 + 0.1 * 51.996;
    EXPECT_EQ(Status(*alpha_, 0x2001), Format("        FE %+5.5e  ", 0.7 * 55.845 / mass) +
                                           Format(" C %+5.5e  ", 0.2 * 12.011 / mass) +
                                           Format("CR %+5.5e  ", 0.1 * 51.996 / mass));
    alpha_->SubstitutionalFractionSum = 0.8;
    EXPECT_EQ(Status(*alpha_, 0x2005), "        FE +8.75000e-01   C +2.50000e-01  CR +1.25000e-01  ");

    // The compact form replaces what the text held; deviations come with 0x4000.
    EXPECT_EQ(Status(*alpha_, 0x2000, "old text"), "        FE +7.00000e-01   C +2.00000e-01  CR +1.00000e-01  ");
    Gibbs().ElementContentChange.SetSize(Gibbs().GetNumElements());
    for (int i = 0; i < Gibbs().GetNumElements(); ++i) Gibbs().ElementContentChange[i] = 0.0;
    Gibbs().ElementContentChange[fe_] = 0.01;
    EXPECT_EQ(Status(*alpha_, 0x6000),
              "        FE +7.00000e-01(+1.00e-02)   C +2.00000e-01(+0.00e+00)  CR +1.00000e-01(+0.00e+00)  ");

    // Equal fractions stand together in element order.
    Prepare(*alpha_, 0.4, 0.2, 0.4);
    const bool crFirst = cr_ < fe_;
    EXPECT_EQ(Status(*alpha_, 0x2000), std::string("        ") + (crFirst ? "CR +4.00000e-01  FE +4.00000e-01  "
                                                                          : "FE +4.00000e-01  CR +4.00000e-01  ") +
                                           " C +2.00000e-01  ");
}

TEST_F(Listings, StatusEdgeCases)
{
    Prepare(*alpha_, 0.7, 0.2, 0.1);
    alpha_->flags |= CVXPhase::FlagSuspended;
    EXPECT_EQ(Status(*alpha_, 0, "before:"), "before:Phasename: ALPHA,  *** SUSPENDED ***\n");

    struct Case
    {
        std::uint32_t flags;
        std::string status;
    };
    const Case cases[] = {
        {CVXPhase::FlagDormant | CVXPhase::FlagFixed, "dormant"},
        {CVXPhase::FlagFixed, "fixed"},
        {CVXPhase::FlagFixed | CVXPhase::FlagFixedAtZero, "fix_0"},
        {CVXPhase::FlagFixedFormulaUnits | CVXPhase::FlagActive, "fixed fu (2.5)"},
        {CVXPhase::FlagActive, "entered - active"},
    };
    alpha_->FixedFormulaUnits = 2.5;
    for (const Case& c : cases) {
        alpha_->flags = c.flags;
        const std::string text = Status(*alpha_, 0);
        EXPECT_NE(text.find("\nPhasestatus: " + c.status + "\n"), std::string::npos) << text;
    }
    alpha_->flags = 0;
    const double dfm = Gibbs().GetDrivingForce(alpha_, CVXPhaseHandle(), false);
    EXPECT_NE(Status(*alpha_, 0).find(Format("Phasestatus: entered - not active (dfm=%5.5g)\n", dfm)),
              std::string::npos);

    // No composition: the head lines only; no phases counted: nothing at all.
    Prepare(*alpha_, 0.0, 0.0, 0.0);
    const std::string head = Status(*alpha_, 0);
    EXPECT_EQ(head.rfind("dfm: ", std::string::npos), head.find("dfm: "));
    EXPECT_EQ(head.back(), '\n');
    EXPECT_EQ(std::count(head.begin(), head.end(), '\n'), 3);
    EXPECT_EQ(Status(*alpha_, 0x2000, "kept"), "kept");

    printed_.Clear();
    Status(*alpha_, 0x300);
    EXPECT_EQ(printed_.In(vx::io::Error),
              "weight scale for phases not yet supportedvolume scale for phases not yet supported");

    Gibbs().NumPhases = 0;
    EXPECT_EQ(Status(*alpha_, 0, "x"), "x");
}

TEST_F(Listings, PhaseDataAndNetworkAlias)
{
    CVXString out;
    alpha_->ListPhaseData(out, 0);
    const std::string text = out.GetString();
    EXPECT_EQ(text.rfind("Phasename: ALPHA\nDataMgr-constituents : ", 0), 0u) << text;
    EXPECT_NE(text.find("\nSelected-constituents: "), std::string::npos);
    EXPECT_NE(text.find("\nSublattices: 2, Sites: 1 : 3\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nPop-index on SL0: "), std::string::npos);
    EXPECT_NE(text.find("\nPop-index on SL1: "), std::string::npos);
    EXPECT_NE(text.find("No magnetic contribution\n\n"), std::string::npos);

    out.Empty();
    beta_->ListPhaseData(out, 0);
    EXPECT_NE(std::string(out.GetString()).find("\nSublattices: 1, Sites: 1\n"), std::string::npos);

    out = "x";
    alpha_->NeuralNetworkAlias = -1;
    alpha_->ListNeuralNetworkAlias(out, 0);
    EXPECT_STREQ(out.GetString(),
                 "xPhasename: ALPHA\n*** no neural network alias connection defined. no data available ***");
}

// The numbers of a tab-separated row after its first field.
std::vector<double> RowValues(const std::string& text, const std::string& start)
{
    const size_t at = text.find("\n" + start);
    if (at == std::string::npos) return {};
    const std::string row = text.substr(at + 1, text.find('\n', at + 1) - at - 1);
    std::istringstream in(row.substr(row.find('\t') + 1));
    std::vector<double> values;
    for (double v; in >> v;) values.push_back(v);
    return values;
}

TEST_F(Listings, DiffusionDataTables)
{
    const QString path = dir_.filePath("mobilities.tdb");
    vx::test::writeFile(path, QByteArray(vx::test::kGibbsTestElements) + kTwoPhases + kMobilities);
    CVXDataMgr& data = App().dataMgr;
    ASSERT_TRUE(data.OpenDatabaseFile(path, CVXDataMgr::Diffusion));
    ASSERT_TRUE(data.DoOpenReadFile(CVXDataMgr::Diffusion, 0)) << printed_.All();
    ASSERT_EQ(alpha_->DiffusionFunctions.GetSize(), Gibbs().GetNumElements());
    ASSERT_EQ(alpha_->DiffusionFunctions[fe_]->GetSize(), 3);
    // Pure FE on the first sublattice, vacancies on the second.
    for (int s = 0; s < 2; ++s)
        for (int k = 0; k < alpha_->NumConstituentsOn[s]; ++k) {
            const int e = alpha_->Constituents(s, k);
            alpha_->y(s, k) = (e == fe_ || e == Gibbs().VacancyIndex) ? 1.0 : 0.0;
        }
    alpha_->CalcMoleFractions(0);
    Gibbs().CalcGibbsEnergies();
    alpha_->EvaluateDiffusionParameters(1000.0, Gibbs().Pressure);

    CVXString out;
    alpha_->ListDiffusionData(out);
    const std::string text = out.GetString();
    EXPECT_EQ(text.rfind(std::string(68, '*') + "\nTracer diffusion data D*: Dk=RT*Mk (kES), else Dk=RT*yVa*Mk\n"
                                                "El (#fcts)\tM\tD*\tphi\tD*phi\tMQ\tMF\texp(MF/RT)\n",
                         0),
              0u)
        << text;
    // No blank before the function count; the vacancy is never listed.
    EXPECT_NE(text.find("\nFE(3)\t"), std::string::npos) << text;
    EXPECT_NE(text.find("\nCR(1)\t"), std::string::npos);
    EXPECT_EQ(text.find("VA("), std::string::npos);
    EXPECT_EQ(text.find("X_VA"), std::string::npos);

        const double RT = 8.314472145136097 * 1000.0;
    const std::vector<double> fe = RowValues(text, "FE(3)");
    ASSERT_EQ(fe.size(), 7u) << text;
    // Columns: M, D*, phi, D*phi, MQ, MF, exp(MF/RT). MQ = -Q + RT ln D0 gives
    // the Arrhenius D* = D0 exp(-Q/RT) with D0 = 1e-4 m2/s and Q = 250 kJ/mol.
    // Numbers are printed with 7 significant digits.
    EXPECT_NEAR(fe[4], -250000 + RT * std::log(1e-4), 0.06);
    EXPECT_NEAR(fe[1], 1e-4 * std::exp(-250000 / RT), 1e-6 * fe[1]);
    EXPECT_NEAR(fe[1], RT * fe[0], 1e-5 * fe[1]);
    EXPECT_NEAR(fe[3], fe[1] * fe[2], 1e-5 * std::fabs(fe[3]));
    EXPECT_NEAR(fe[6], std::exp(fe[5] / RT), 1e-6);

    for (const char* heading : {"\n################# chemical diffusion coeff. Dc(k,j,n) ######################\n"
                                "######## DC$phase$element$gradient_species$reference_species)  #############\n"
                                "################ D0njj (number fixed frame of reference) ###################\n\n",
                                "\n############## intrinsic diffusion coefficients: Di(k,j,n) #################\n",
                                "\n############# L0jj = Uk*Mk (kES), else Uk*yVa*Mk ##################\n",
                                "\n################ L'kj = (@jk - Uk*(jES)) * L0jk ####################\n",
                                "\n############# L''kj = SUMi (@ij - Uj*(iES)) * L'kj #################\n",
                                "\n#################### D1kj Matrix (unreduced) #######################\nn=FE\t"})
        EXPECT_NE(text.find(heading), std::string::npos) << heading;

    // Only substitutional constituents head a chemical-coefficient block.
    for (int e = 0; e < Gibbs().GetNumElements(); ++e) {
        if (e == Gibbs().VacancyIndex) continue;
        const std::string block = std::string("n=") + Gibbs().Elements[e].Name + "\tX_";
        EXPECT_EQ(text.find(block) != std::string::npos, alpha_->ElementStatus[e] == 1) << block;
    }
}

TEST_F(Listings, TopicsReachTheListings)
{
    Prepare(*alpha_, 0.7, 0.2, 0.1);
    Prepare(*beta_, 0.5, 0.0, 0.5);
    const std::string expected = Status(*alpha_, 2) + "\n" + Status(*beta_, 2) + "\n";
    printed_.Clear();
    EXPECT_EQ(Gibbs().SendInfoOn(nullptr, 10, "", nullptr, 2, 0), 1);
    EXPECT_EQ(printed_.In(vx::io::Message).rfind(expected, 0), 0u) << printed_.All();

    CVXString data;
    beta_->ListPhaseData(data, 0);
    printed_.Clear();
    Gibbs().SendInfoOn(nullptr, 12, "BETA", nullptr, 0, 0);
    EXPECT_EQ(printed_.In(vx::io::Message).rfind(data.GetString(), 0), 0u) << printed_.All();

    printed_.Clear();
    Gibbs().SendInfoOn(nullptr, 15, "ALPHA", nullptr, 0, 0);
    EXPECT_NE(printed_.In(vx::io::Message).find("*** no neural network alias connection defined"), std::string::npos);

    printed_.Clear();
    Gibbs().SendInfoOn(nullptr, 22, "ALPHA", nullptr, 0, 0);
    EXPECT_NE(printed_.In(vx::io::Message).find("Tracer diffusion data D*"), std::string::npos);

    // The derivative checks, each with the listing the phase writes itself.
    // (Plain functions rather than member-function pointers: GCC 12 with the
    // undefined-behaviour sanitizer miscompiles a call through a member
    // pointer on a fixture member.)
    struct CheckTopic
    {
        int topic;
        void (*check)(CVXPhase&, CVXString&);
    };
    const CheckTopic checks[] = {
            {102, [](CVXPhase& p, CVXString& out) { p.CheckGibbsEnergyDerivatives(out, -1); }},
            {103, [](CVXPhase& p, CVXString& out) { p.CheckDrivingForceDerivatives(out, -1); }},
            {104, [](CVXPhase& p, CVXString& out) { p.CheckChemicalPotentialDerivatives(out, -1); }},
            {105, [](CVXPhase& p, CVXString& out) { p.CheckMoleFractionDerivatives(out, -1); }}};
    for (const CheckTopic& c : checks) {
        const int topic = c.topic;
        CVXString listing;
        c.check(*beta_, listing);
        ASSERT_GT(listing.GetLength(), 0) << topic;
        printed_.Clear();
        Gibbs().SendInfoOn(nullptr, topic, "BETA", nullptr, -1, 0);
        EXPECT_EQ(printed_.In(vx::io::Message).rfind(listing.GetString(), 0), 0u) << topic;
    }

    // Names compare exactly, case included.
    printed_.Clear();
    Gibbs().SendInfoOn(nullptr, 12, "beta", nullptr, 0, 0);
    EXPECT_EQ(printed_.In(vx::io::Message).find("Phasename"), std::string::npos);

    printed_.Clear();
    EXPECT_EQ(Gibbs().SendInfoOn(nullptr, 9999, "ALPHA", nullptr, 0, 0), 1);
    // The text's own line break, then the one of the output.
    EXPECT_EQ(printed_.In(vx::io::Message), "topic not abvailable!\n\n");
}

} // namespace
