// Enthalpy and Gibbs energy of precipitation, the calculated interfacial
// energy and the atomic interaction energy, against the closed forms of
// regular solutions, with their exports.
#include "../gibbs/gibbs_fixture.h"

#include "api/vx_core.h"
#include "precipitation/CVXPrecipitationDomain.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vx::test {
namespace {

constexpr double kR = 8.314472145136097;
constexpr double kAvogadro = 6.02214199e23;

// Made-up elements A, B, D. MATRIX and PREC are substitutional solutions on
// one site, G = sum x_i (H_i - S_i T) + R T sum x ln x + x_A x_B (L0 + L1 T):
//   MATRIX: H_A = -1000, S_A = 2; H_B = 3000, S_B = 5; L0 = -12000, L1 = 4
//   PREC:   H_A = -6000, S_A = 1; H_B = -15000, S_B = 3; L0 = 7000, L1 = 0
// TWOSUB (A,B)2(D)1 carries L = 9000 - 6 T per formula unit. MAGMAT is
// MATRIX with a magnetic contribution of A.
constexpr const char* kDatabase = R"(
ELEMENT VA VACUUM 0.0 0.0 0.0 !
ELEMENT A  SOLID 50.0 0.0 0.0 !
ELEMENT B  SOLID 30.0 0.0 0.0 !
ELEMENT D  SOLID 20.0 0.0 0.0 !
TYPE_DEFINITION % SEQ * !
TYPE_DEFINITION & GES A_P_D MAGMAT MAGNETIC -1.0 0.4 !

PHASE MATRIX % 1 1 !
CONSTITUENT MATRIX :A,B: !
PARAMETER G(MATRIX,A;0) 298.15 -1000-2*T; 6000 N !
PARAMETER G(MATRIX,B;0) 298.15 +3000-5*T; 6000 N !
PARAMETER G(MATRIX,A,B;0) 298.15 -12000+4*T; 6000 N !

PHASE PREC % 1 1 !
CONSTITUENT PREC :A,B: !
PARAMETER G(PREC,A;0) 298.15 -6000-1*T; 6000 N !
PARAMETER G(PREC,B;0) 298.15 -15000-3*T; 6000 N !
PARAMETER G(PREC,A,B;0) 298.15 +7000; 6000 N !

PHASE TWOSUB % 2 2 1 !
CONSTITUENT TWOSUB :A,B:D: !
PARAMETER G(TWOSUB,A:D;0) 298.15 -5000; 6000 N !
PARAMETER G(TWOSUB,B:D;0) 298.15 -6000; 6000 N !
PARAMETER G(TWOSUB,A,B:D;0) 298.15 +9000-6*T; 6000 N !

PHASE MAGMAT %& 1 1 !
CONSTITUENT MAGMAT :A,B: !
PARAMETER G(MAGMAT,A;0) 298.15 -1000-2*T; 6000 N !
PARAMETER G(MAGMAT,B;0) 298.15 +3000-5*T; 6000 N !
PARAMETER G(MAGMAT,A,B;0) 298.15 -12000+4*T; 6000 N !
PARAMETER TC(MAGMAT,A;0) 298.15 1000; 6000 N !
PARAMETER BMAGN(MAGMAT,A;0) 298.15 2.0; 6000 N !
)";

// A binary regular solution of A and B on one site.
struct RegularSolution
{
    double HA, SA, HB, SB, L0, L1;

    double L(double T) const { return L0 + L1 * T; }
    double G(double xB, double T) const
    {
        const double xA = 1.0 - xB;
        return xA * (HA - SA * T) + xB * (HB - SB * T) + kR * T * (xA * std::log(xA) + xB * std::log(xB)) +
               xA * xB * L(T);
    }
    double H(double xB) const { return (1.0 - xB) * HA + xB * HB + (1.0 - xB) * xB * L0; }
    // Partial Gibbs energies and enthalpies: mu_A = G_A + R T ln x_A + L x_B^2.
    double muA(double xB, double T) const { return HA - SA * T + kR * T * std::log(1.0 - xB) + L(T) * xB * xB; }
    double muB(double xB, double T) const
    {
        return HB - SB * T + kR * T * std::log(xB) + L(T) * (1.0 - xB) * (1.0 - xB);
    }
    double hA(double xB) const { return HA + L0 * xB * xB; }
    double hB(double xB) const { return HB + L0 * (1.0 - xB) * (1.0 - xB); }
};

constexpr RegularSolution kMatrix{-1000.0, 2.0, 3000.0, 5.0, -12000.0, 4.0};
constexpr RegularSolution kPrec{-6000.0, 1.0, -15000.0, 3.0, 7000.0, 0.0};

constexpr double kT = 800.0;
constexpr double kMatrixXB = 0.2;
constexpr double kPrecXB = 0.7;

class PrecipitationEnergies : public GibbsTest
{
protected:
    void SetUp() override
    {
        GibbsTest::SetUp();
        ASSERT_TRUE(ReadText(kDatabase, {}, "A")) << printed_.All();
        matrix_ = Phase("MATRIX");
        prec_ = Phase("PREC");
        two_ = Phase("TWOSUB");
        magnetic_ = Phase("MAGMAT");
        ASSERT_TRUE(matrix_ && prec_ && two_ && magnetic_);
        ASSERT_TRUE(magnetic_->flags & CVXPhase::FlagMagnetic);
        SetBinary(*matrix_, kMatrixXB);
        SetBinary(*magnetic_, kMatrixXB);
        SetBinary(*prec_, kPrecXB);
        SetBinary(*two_, 0.4);
        two_->y(1, 0) = 1.0;
        EvaluateAt(kT);
    }

    static CVXPhase* Phase(const char* name) { return Gibbs().GetPhaseHandleByName(name, true).unchecked(); }
    static int El(const char* name) { return Gibbs().GetElementIndex(name); }

    static void SetBinary(CVXPhase& phase, double xB)
    {
        phase.y(0, phase.GetConstituentPosition(0, El("A")) - 1) = 1.0 - xB;
        phase.y(0, phase.GetConstituentPosition(0, El("B")) - 1) = xB;
    }
    // Every phase at the current site fractions and temperature T.
    static void EvaluateAt(double T) { Gibbs().SetTemperature(T, true); }
    static void Evaluate(CVXPhase& phase)
    {
        phase.CalcGibbsEnergy(2);
        phase.UpdateChemicalPotentials();
    }

    CVXPhase* matrix_ = nullptr;
    CVXPhase* prec_ = nullptr;
    CVXPhase* two_ = nullptr;
    CVXPhase* magnetic_ = nullptr;
};

// What a query must leave as it was.
struct PhaseState
{
    std::uint32_t flags;
    double gm;
    std::vector<double> potentials;

    explicit PhaseState(const CVXPhase& p) : flags(p.flags), gm(p.gm)
    {
        for (int i = 0; i < p.ChemicalPotentials.GetSize(); ++i) potentials.push_back(p.ChemicalPotentials[i]);
    }
    bool operator==(const PhaseState&) const = default;
};

TEST_F(PrecipitationEnergies, EnthalpyAndInterfaceEnergyFollowThePartialEnthalpiesOfTheMatrix)
{
    // Forming the precipitate at the matrix's partial enthalpies:
    // DHM = sum_i x_i^p h_i^m - H^p.
    const double expected = (1.0 - kPrecXB) * kMatrix.hA(kMatrixXB) + kPrecXB * kMatrix.hB(kMatrixXB) -
                            kPrec.H(kPrecXB);
    const PhaseState before(*matrix_), beforePrec(*prec_);
    for (const bool recalculate : {false, true}) {
        EXPECT_NEAR(prec_->KinMgr.GetPrecipitationEnthalpy(matrix_, recalculate), expected, 1e-8 * std::fabs(expected));
        EXPECT_TRUE(PhaseState(*matrix_) == before);
        EXPECT_TRUE(PhaseState(*prec_) == beforePrec);
    }

    // CIE = 0.329 DHM / (V_at^(2/3) N_A) with V_at = Vm / N_A for a phase of
    // substitutional elements.
    Gibbs().DefaultMolarVolume = 1e-5;
    const double atomicVolume = 1e-5 / kAvogadro;
    const double cie = 0.329 * expected / (std::pow(atomicVolume, 2.0 / 3.0) * kAvogadro);
    EXPECT_NEAR(prec_->KinMgr.GetCalculatedInterfaceEnergy(matrix_, false), cie, 1e-9 * cie);
    EXPECT_NEAR(VXC_GetCalculatedPlanarSharpInterfaceEnergy(matrix_, prec_, 1), cie, 1e-9 * cie);
    // A vanishing atomic volume gives no finite energy.
    Gibbs().DefaultMolarVolume = 0.0;
    EXPECT_EQ(prec_->KinMgr.GetCalculatedInterfaceEnergy(matrix_, false), 0.0);
}

TEST_F(PrecipitationEnergies, GibbsEnergyOfPrecipitationIsTheDrivingForce)
{
    // DGM = sum_i x_i^p mu_i^m - G^p: the distance of the precipitate below
    // the matrix's tangent.
    const double expected = (1.0 - kPrecXB) * kMatrix.muA(kMatrixXB, kT) + kPrecXB * kMatrix.muB(kMatrixXB, kT) -
                            kPrec.G(kPrecXB, kT);
    EXPECT_EQ(prec_->KinMgr.GetPrecipitationGibbsEnergy(false), 0.0); // no matrix known
    Gibbs().current_kinetic_matrix = matrix_;
    EXPECT_NEAR(prec_->KinMgr.GetPrecipitationGibbsEnergy(false), expected, 1e-8 * std::fabs(expected));
    EXPECT_EQ(matrix_->KinMgr.GetPrecipitationGibbsEnergy(true), 0.0); // the matrix itself
}

TEST_F(PrecipitationEnergies, ReferencePhaseIsGivenThenDomainMatrixThenKineticMatrix)
{
    CVXKineticsMgr& kin = prec_->KinMgr;
    EXPECT_EQ(kin.GetPrecipitationEnthalpy({}, false), 0.0);
    EXPECT_EQ(kin.GetPrecipitationEnthalpy(prec_, true), 0.0);
    EXPECT_EQ(VXC_GetCalculatedPlanarSharpInterfaceEnergy(prec_, prec_, 0), 0.0);

    const double againstMatrix = kin.GetPrecipitationEnthalpy(matrix_, false);
    const double againstTwo = kin.GetPrecipitationEnthalpy(two_, false);
    ASSERT_NE(againstMatrix, againstTwo);
    Gibbs().current_kinetic_matrix = matrix_;
    EXPECT_EQ(kin.GetPrecipitationEnthalpy({}, false), againstMatrix);
    EXPECT_EQ(VXC_GetCalculatedPlanarSharpInterfaceEnergy(nullptr, prec_, 0),
              kin.GetCalculatedInterfaceEnergy(matrix_, false));
    kin.PrecDomain = Gibbs().GetPrecipitationDomain(Gibbs().CreatePrecipitationDomain("domain", two_));
    EXPECT_EQ(kin.GetPrecipitationEnthalpy({}, false), againstTwo);
    EXPECT_EQ(kin.GetPrecipitationEnthalpy(matrix_, false), againstMatrix);
}

// The precipitate asks for Gibbs-energy variables without the magnetic
// contribution: it is left out of whichever phase is magnetic, and the
// phases are as before afterwards.
struct MagneticCase
{
    const char* precipitate;
    const char* matrix;
};

TEST_F(PrecipitationEnergies, MagneticContributionIsLeftOutAndRestored)
{
    for (const MagneticCase& c : {MagneticCase{"PREC", "MAGMAT"}, MagneticCase{"MAGMAT", "MATRIX"}}) {
        SCOPED_TRACE(c.precipitate);
        CVXPhase& p = *Phase(c.precipitate);
        CVXPhase& m = *Phase(c.matrix);
        Gibbs().current_kinetic_matrix = &m;
        const double withMagnetic = p.KinMgr.GetPrecipitationEnthalpy(&m, false);
        const double gibbsWithMagnetic = p.KinMgr.GetPrecipitationGibbsEnergy(false);

        // The same quantities with the magnetic flag taken off by hand.
        magnetic_->flags &= ~static_cast<std::uint32_t>(CVXPhase::FlagMagnetic);
        Evaluate(*magnetic_);
        const double withoutMagnetic = p.KinMgr.GetPrecipitationEnthalpy(&m, false);
        const double gibbsWithoutMagnetic = p.KinMgr.GetPrecipitationGibbsEnergy(false);
        magnetic_->flags |= CVXPhase::FlagMagnetic;
        Evaluate(*magnetic_);
        ASSERT_GT(std::fabs(withMagnetic - withoutMagnetic), 100.0);

        p.flags |= CVXPhase::FlagGbbVarsMagnetic;
        const PhaseState before(p), beforeMatrix(m);
        EXPECT_NEAR(p.KinMgr.GetPrecipitationEnthalpy(&m, false), withoutMagnetic, 1e-9 * std::fabs(withoutMagnetic));
        EXPECT_NEAR(p.KinMgr.GetPrecipitationGibbsEnergy(false), gibbsWithoutMagnetic,
                    1e-9 * std::fabs(gibbsWithoutMagnetic));
        EXPECT_TRUE(PhaseState(p) == before);
        EXPECT_TRUE(PhaseState(m) == beforeMatrix);
        p.flags &= ~static_cast<std::uint32_t>(CVXPhase::FlagGbbVarsMagnetic);
        EXPECT_DOUBLE_EQ(p.KinMgr.GetPrecipitationGibbsEnergy(false), gibbsWithMagnetic);
    }
}

TEST_F(PrecipitationEnergies, InteractionEnergyIsTheEnthalpicExcessParameter)
{
    const int a = El("A"), b = El("B"), d = El("D");
    for (const double T : {600.0, 1100.0}) {
        SCOPED_TRACE(T);
        EvaluateAt(T);
        // The ideal part has no cross derivative; of L0 + L1 T only L0 stays.
        EXPECT_NEAR(prec_->KinMgr.GetAtomicInteractionEnergy(a, b, false), kPrec.L0, 1e-9 * std::fabs(kPrec.L0));
        EXPECT_NEAR(VXC_GetAtomicInteractionEnergy(matrix_, a, b, 1), kMatrix.L0, 1e-9 * std::fabs(kMatrix.L0));
        EXPECT_NEAR(VXC_GetAtomicInteractionEnergy(matrix_, b, a, 0), kMatrix.L0, 1e-9 * std::fabs(kMatrix.L0));
        // (A,B)2(D)1 with L = 9000 per formula unit: per mole of atoms L / 3,
        // divided by the site numbers 2 * 2: 9000 / 12.
        EXPECT_NEAR(VXC_GetAtomicInteractionEnergy(two_, a, b, 0), 750.0, 1e-9 * 750.0);
    }
    // D has no constituent in MATRIX.
    EXPECT_EQ(VXC_GetAtomicInteractionEnergy(matrix_, a, d, 0), 0.0);
}

TEST_F(PrecipitationEnergies, ExportsRejectMissingPhasesAndElements)
{
    const int n = VXC_GetNumElements();
    printed_.Clear();
    for (const auto& [i, j] : std::vector<std::pair<int, int>>{{-1, 1}, {1, n}, {n, 1}})
        EXPECT_EQ(VXC_GetAtomicInteractionEnergy(matrix_, i, j, 1), 0.0) << i << " " << j;
    EXPECT_EQ(printed_.All(), "");

    EXPECT_EQ(VXC_GetAtomicInteractionEnergy(nullptr, 1, 2, 0), 0.0);
    EXPECT_NE(printed_.In(vx::io::Error).find("invalid phase"), std::string::npos) << printed_.All();
    printed_.Clear();
    EXPECT_EQ(VXC_GetCalculatedPlanarSharpInterfaceEnergy(matrix_, nullptr, 0), 0.0);
    EXPECT_NE(printed_.In(vx::io::Error).find("invalid phase"), std::string::npos) << printed_.All();

    // A given reference must be a live phase; it is never followed otherwise.
    Gibbs().current_kinetic_matrix = matrix_;
    int notAPhase = 0;
    printed_.Clear();
    EXPECT_EQ(VXC_GetCalculatedPlanarSharpInterfaceEnergy(&notAPhase, prec_, 0), 0.0);
    EXPECT_NE(printed_.All().find("VIRiveva exception: Invalid phase handle"), std::string::npos) << printed_.All();
}

} // namespace
} // namespace vx::test
