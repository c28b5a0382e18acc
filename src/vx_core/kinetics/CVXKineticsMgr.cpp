#include "kinetics/CVXKineticsMgr.h"

#include "gibbs/CVXGibbs.h"
#include "phase/CVXPhase.h"
#include "precipitation/CVXSlipSystemData.h"

#include <algorithm>

namespace {

struct ExpressionDefault
{
    const char* key;
    const char* text;
};

// Keys of the phase defaults and start values, in the order of
// CVXKineticsMgr::Expression.
const ExpressionDefault* Defaults()
{
    static const ExpressionDefault table[CVXKineticsMgr::NumExpressions] = {
        {"equilib_dislocation_density", "1e12"},
        {"youngs_modulus", "0.0"},
        {"poissons_ratio", "0.3"},
        {"taylor_factor", "2.5"},
        {"basic_strength", "20.0e6"},
        {"hall_petch_gb_coeff", "0.3e6"},
        {"hall_petch_sgb_coeff", "0.0"},
        {"disl_strength_coeff", "0.5"},
        {"disl_strength_coeff_2", "0.0"},
        {"diffusion_ratio_subst_gb", "10000.0"},
        {"diffusion_ratio_interst_gb", "10000.0"},
        {"diffusion_ratio_subst_disl", "1000.0"},
        {"diffusion_ratio_interst_disl", "1000.0"},
        {"disl_density_evolution_A", "50.0"},
        {"disl_density_evolution_B", "5.0"},
        {"disl_density_evolution_C", "1.0e-3"},
        {"similitude_parameter_A_prime", "30.0"},
        {"misorientation_angle_subgrain_phi", "0.0*acc_eps"},
        {"misorientation_angle_subgrain_dphi_deps", "0.0*1.0"},
        {"misorientation_angle_subgrain_dphi_depsdot", "0.0"},
        {"speed_of_sound", "5100.0"},
        {"dynamic_strength_delta_F_lt", "(0.25)*ESM$@*pow(BV$@;3)*na"},
        {"dynamic_strength_delta_F_ht", "127.2e3"},
        {"dynamic_strength_eps_dot_0_fact", "1.0"},
        {"dynamic_strength_exp_ht", "1.0/3.0"},
        {"subgrain_size_evolution_M0", "10.0*MOB_LAGB$@"},
        {"subgrain_size_evolution_Q", "0.0"},
        {"grain_size_evolution_kd_sc", "2.0"},
        {"grain_size_evolution_sc_mc_fact_gg", "4.0"},
        {"grain_size_evolution_sc_mc_fact_rx", "4.0"},
        {"grain_size_evolution_k_r", "1.5"},
        {"grain_topology_factor_radius", "0.5"},
        {"grain_topology_factor_dislocation_density", "0.5"},
        {"grain_size_evolution_M0", "0.01*MOB_HAGB$@"},
        {"grain_size_evolution_Q", "0.0"},
        {"grain_boundary_energy", "0.0"},
        {"subgrain_boundary_energy", "0.0"},
        {"cross_core_diffusion_alpha", "0.0"},
        {"cross_core_diffusion_omega", "0.0"},
        {"cross_core_diffusion_nu", "0.0"},
        {"binder_staufer_exponent", "-4/3"},
        {"burgers_vector", "2.5e-10"},
        {"stacking_fault_energy", "0.0"},
        {"volumetric_misfit", "0.0"},
    };
    return table;
}

} // namespace

const char* CVXKineticsMgr::KeyOf(Expression e)
{
    return e >= 0 && e < NumExpressions ? Defaults()[e].key : "";
}

const char* CVXKineticsMgr::DefaultOf(Expression e)
{
    return e >= 0 && e < NumExpressions ? Defaults()[e].text : "";
}

CVXKineticsMgr::CVXKineticsMgr(CVXGibbs* gibbs) : gibbs_(gibbs)
{
    InitExpressions();
}

CVXKineticsMgr::~CVXKineticsMgr() = default;

void CVXKineticsMgr::InitExpressions()
{
    // Defaults may name other calculation variables, so every expression
    // starts unparsed and compiles on first use.
    for (int e = 0; e < NumExpressions; ++e) {
        expressions[e] = CVXFunction(DefaultOf(static_cast<Expression>(e)));
        if (gibbs_) expressions[e].SetContext(gibbs_);
    }
    interfaceEnergy.SetContext(gibbs_);
}

void CVXKineticsMgr::SetGibbs(CVXGibbs* gibbs)
{
    gibbs_ = gibbs;
    for (CVXFunction& e : expressions) e.SetContext(gibbs);
    for (auto& list : elementLists)
        for (CVXFunction& e : list) e.SetContext(gibbs);
    interfaceEnergy.SetContext(gibbs);
    for (const auto& slip : slipSystems) {
        slip->Gibbs = gibbs;
        slip->Expression.SetContext(gibbs);
    }
}

bool CVXKineticsMgr::InitializeKineticData(int numSizeClasses)
{
    if (numSizeClasses < 1) return false;
    numSizeClasses_ = numSizeClasses;
    emit numSizeClassesChanged(numSizeClasses_);
    return true;
}

void CVXKineticsMgr::SetNumSizeClasses(int num)
{
    if (num == numSizeClasses_) return;
    numSizeClasses_ = num;
    emit numSizeClassesChanged(num);
}

int CVXKineticsMgr::CopyFrom(const CVXKineticsMgr& other)
{
    if (&other == this) return 1;
    alias = other.alias;
    small_cluster_phase = other.small_cluster_phase.unchecked();
    sol_trap_phase = other.sol_trap_phase.unchecked();
    KineticMatrix = other.KineticMatrix.unchecked();
    smallClusterPhaseName = other.smallClusterPhaseName;
    solTrapPhaseName = other.solTrapPhaseName;
    kineticMatrixName = other.kineticMatrixName;
    hasSmallClusterPhaseName = other.hasSmallClusterPhaseName;
    hasSolTrapPhaseName = other.hasSolTrapPhaseName;
    hasKineticMatrixName = other.hasKineticMatrixName;
    precDomainName = other.precDomainName;
    hasPrecDomainName = other.hasPrecDomainName;
    isPrecipitate = other.isPrecipitate;
    nucleationModel = other.nucleationModel;
    autoBurgersVector = other.autoBurgersVector;
    autoStackingFaultEnergy = other.autoStackingFaultEnergy;
    autoMisfit = other.autoMisfit;
    elasticFromParent = other.elasticFromParent;
    // Expressions take the other's texts and compile on this system.
    for (int e = 0; e < NumExpressions; ++e) expressions[e] = other.expressions[e];
    for (int l = 0; l < NumElementLists; ++l) {
        elementLists[l].assign(other.elementLists[l].size(), CVXFunction());
        for (size_t i = 0; i < other.elementLists[l].size(); ++i) {
            elementLists[l][i].SetContext(gibbs_);
            elementLists[l][i] = other.elementLists[l][i];
        }
    }
    for (int k = 0; k < 3; ++k) elementFactorValues[k] = other.elementFactorValues[k];
    for (int k = 0; k < 2; ++k) clsValues[k] = other.clsValues[k];
    elementFactorScalars[0] = other.elementFactorScalars[0];
    elementFactorScalars[1] = other.elementFactorScalars[1];
    fsd_traps.clear();
    for (const struct_Solute_Trap& trap : other.fsd_traps) {
        struct_Solute_Trap& copy = fsd_traps.emplace_back();
        copy.CopyValuesFrom(trap);
        for (int i = 0; i < 4; ++i) {
            copy.expressions[i].SetContext(gibbs_);
            copy.expressions[i] = trap.expressions[i];
        }
        copy.phase = trap.phase.unchecked();
    }
    soluteTrapModel = other.soluteTrapModel;
    const bool pairsChanged = trapSystems.size() != other.trapSystems.size();
    trapSystems = other.trapSystems;
    latticeVacancyFraction = other.latticeVacancyFraction;
    vacancyChange = other.vacancyChange;
    excessVacanciesInSubstDiffusion = other.excessVacanciesInSubstDiffusion;
    precipitateMolarVolume = other.precipitateMolarVolume;
    nucleationDrivingForce = other.nucleationDrivingForce;
    smallClusterDrivingForce = other.smallClusterDrivingForce;
    criticalRadius = other.criticalRadius;
    elementValues = other.elementValues;
    siteFractions.Copy(other.siteFractions);
    numSublattices = other.numSublattices;
    numUnknowns = other.numUnknowns;
    lastSublatticeHasVacancy = other.lastSublatticeHasVacancy;
    constituentsOn = other.constituentsOn;
    nucleusComposition = other.nucleusComposition;
    autoInterfaceEnergy = other.autoInterfaceEnergy;
    interfaceEnergy = other.interfaceEnergy;
    interfaceEnergySizeCorrection = other.interfaceEnergySizeCorrection;
    interfaceEnergyVolumeCorrection = other.interfaceEnergyVolumeCorrection;
    diffuseInterfaceCorrection = other.diffuseInterfaceCorrection;
    acceleratorElements = other.acceleratorElements;
    slipSystems.clear();
    for (const auto& slip : other.slipSystems) slipSystems.push_back(std::make_unique<CVXSlipSystemData>(gibbs_, *slip));
    SetNumSizeClasses(other.numSizeClasses_);
    if (pairsChanged) emit couplesPairsChanged();
    return 1;
}

bool CVXKineticsMgr::IsKineticPrecipitate(common::null::Checker<CVXPhase> phase, bool acceptInactive) const
{
    if (!phase || !phase->KinMgr.isPrecipitate) return false;
    if ((phase->flags & CVXPhase::FlagSuspended) && !acceptInactive) return false;
    const CVXPhase* own = myPhase.unchecked();
    return own && own->Kind == CVXPhase::KindPrecipitate;
}

double CVXKineticsMgr::GetYoungsModulus() const
{
    const CVXPhase* own = myPhase.unchecked();
    if (elasticFromParent && own && own->Parent) return own->Parent->KinMgr.GetYoungsModulus();
    return const_cast<CVXFunction&>(expressions[YoungsModulus]).GetCurrentValue(true);
}

double CVXKineticsMgr::GetPoissonRatio() const
{
    const CVXPhase* own = myPhase.unchecked();
    if (elasticFromParent && own && own->Parent) return own->Parent->KinMgr.GetPoissonRatio();
    return const_cast<CVXFunction&>(expressions[PoissonsRatio]).GetCurrentValue(true);
}

double CVXKineticsMgr::GetVolumetricMisfit() const
{
    if (!autoMisfit) return const_cast<CVXFunction&>(expressions[VolumetricMisfit]).GetCurrentValue(true);
    const CVXPhase* own = myPhase.unchecked();
    const CVXPhase* matrix = KineticMatrix.unchecked();
    if (!own || !matrix) return 0.0;
    const double precipitate = own->GetMolarVolume();
    const double host = matrix->GetMolarVolume();
    if (precipitate <= 0.0 || host <= 0.0) return 0.0;
    return precipitate / host - 1.0;
}

void CVXKineticsMgr::SetupElementArrays(int numElements, int numSublattices, int maxConstituents)
{
    elementValues.assign(static_cast<size_t>(std::max(numElements, 0)), 0.0);
    siteFractions.Resize(std::max(numSublattices, 0), std::max(maxConstituents, 0));
}

void CVXKineticsMgr::SetupSublattices(int sublattices, int unknowns, bool lastHasVacancy, const std::vector<int>& counts)
{
    numSublattices = sublattices;
    numUnknowns = unknowns;
    lastSublatticeHasVacancy = lastHasVacancy;
    constituentsOn = counts;
}

void CVXKineticsMgr::ResetElementFactors(int numElements)
{
    const size_t n = static_cast<size_t>(std::max(numElements, 0));
    std::vector<CVXFunction>& list = elementLists[ElementFactor];
    list.assign(n, CVXFunction());
    for (CVXFunction& e : list) {
        e = CVXFunction("0.0");
        e.SetContext(gibbs_);
    }
    elementFactorValues[0].assign(n, 1.0);
    elementFactorValues[1].assign(n, 1.0);
    elementFactorValues[2].assign(n, 0.0);
    elementFactorScalars[0] = elementFactorScalars[1] = 0.0;
}

int CVXKineticsMgr::StoreNucleusComposition(const double* values, int count)
{
    if (!values || count <= 0) {
        nucleusComposition.clear();
        return 1;
    }
    nucleusComposition.assign(values, values + count);
    return 1;
}
