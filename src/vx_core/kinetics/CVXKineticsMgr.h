#pragma once

#include "expr/CVXFunction.h"
#include "phase/DenseArray.h"
#include "precipitation/CVXGrainSizeClass.h"

#include "CVXString.h"
#include "null_tracker.h"

#include <QObject>

#include <memory>
#include <vector>

class CVXGibbs;
class CVXPrecipitationDomain;
class CVXSlipSystemData;
struct ChunkedDataStream;

// A solute trap of a precipitation domain's matrix: the trapped element sits
// on trap sites of one kind with a binding energy.
struct struct_Solute_Trap
{
    int active = 0;
    int element = -1;
    int kind = 0;
    double energy = 0.0;          // trap energy E_t, J/mol
    double occupancyFactor = 1.0; // f_t
    double siteDensity = 0.0;     // trap site density rho_t (fraction of sites)
    CVXFunction expressions[4];
    CVXString phaseName; // the trap phase, by name
    common::null::Tracker<CVXPhase> phase;
    // What the trap partition keeps of the trap: its trapping-site code, the
    // partitioning ratio y_T / y_L, the site fraction on the trap's sites and
    // the effective trap density (y_T times it is the trap's mole fraction).
    int trap_site = -1;
    double trap_partitioning_ratio = 1.0;
    double y_T = 0.0;
    double effective_trap_density = 0.0;

    // Copies every value but the expressions and the trap-phase reference,
    // which belong to the Gibbs system that holds the trap.
    void CopyValuesFrom(const struct_Solute_Trap& s)
    {
        active = s.active;
        element = s.element;
        kind = s.kind;
        energy = s.energy;
        occupancyFactor = s.occupancyFactor;
        siteDensity = s.siteDensity;
        phaseName = s.phaseName;
        trap_site = s.trap_site;
        trap_partitioning_ratio = s.trap_partitioning_ratio;
        y_T = s.y_T;
        effective_trap_density = s.effective_trap_density;
    }
};

// A coupled pair of elements on one sublattice whose pair fraction p enters
// the configurational entropy with weight w.
struct struct_trap_system
{
    int element1 = -1;
    int element2 = -1;
    double pairFraction = 0.0; // p
    double weight = 0.0;       // w_p
    // Derivative terms of p by the site fraction of element1, kept with the
    // system: dp/dy and d2p/dy2.
    double dp = 0.0;
    double d2p = 0.0;
};

// The kinetic data of one phase. Only what the Gibbs system and the phase
// read and write lives here; the precipitation model fills the rest.
class CVXKineticsMgr : public QObject
{
    Q_OBJECT

public:
    // The expressions of the kinetic data that a phase's defaults set, each
    // with its defaults key and start value (KeyOf, DefaultOf).
    enum Expression : int {
        EquilibDislocationDensity,
        YoungsModulus,
        PoissonsRatio,
        TaylorFactor,
        BasicStrength,
        HallPetchGbCoeff,
        HallPetchSgbCoeff,
        DislStrengthCoeff,
        DislStrengthCoeff2,
        DiffusionRatioSubstGb,
        DiffusionRatioInterstGb,
        DiffusionRatioSubstDisl,
        DiffusionRatioInterstDisl,
        DislDensityEvolutionA,
        DislDensityEvolutionB,
        DislDensityEvolutionC,
        SimilitudeParameterAPrime,
        MisorientationAngleSubgrainPhi,
        MisorientationAngleSubgrainDphiDeps,
        MisorientationAngleSubgrainDphiDepsdot,
        SpeedOfSound,
        DynamicStrengthDeltaFLt,
        DynamicStrengthDeltaFHt,
        DynamicStrengthEpsDot0Fact,
        DynamicStrengthExpHt,
        SubgrainSizeEvolutionM0,
        SubgrainSizeEvolutionQ,
        GrainSizeEvolutionKdSc,
        GrainSizeEvolutionScMcFactGg,
        GrainSizeEvolutionScMcFactRx,
        GrainSizeEvolutionKR,
        GrainTopologyFactorRadius,
        GrainTopologyFactorDislocationDensity,
        GrainSizeEvolutionM0,
        GrainSizeEvolutionQ,
        GrainBoundaryEnergy,
        SubgrainBoundaryEnergy,
        NumScalarDefaults, // the keys above are read from the phase's defaults path
        CrossCoreDiffusionAlpha = NumScalarDefaults,
        CrossCoreDiffusionOmega,
        CrossCoreDiffusionNu,
        BinderStauferExponent,
        BurgersVector,
        StackingFaultEnergy,
        VolumetricMisfit,
        NumExpressions
    };

    // Per-element expression lists.
    enum ElementList : int {
        SssCoefficient,
        SssExponent,
        SssDeltaE,
        SssTauY0,
        CcdDeltaHc,
        CcdExponentN,
        CcdDeltaWBar,
        ClsEnergy,
        ClsCrossBoundaryDiffFact,
        ClsTransientFactorEta,
        ClsTransientFactorTheta,
        ElementFactor,              // the further per-element list with its value arrays
        CompositionCoefficient0,    // kinetic property codes 1901..1906
        CompositionExponent0 = CompositionCoefficient0 + 6, // 1907..1912
        NumElementLists = CompositionExponent0 + 6
    };

    static const char* KeyOf(Expression e);
    static const char* DefaultOf(Expression e);

    explicit CVXKineticsMgr(CVXGibbs* gibbs = nullptr);
    ~CVXKineticsMgr() override;
    CVXKineticsMgr(const CVXKineticsMgr&) = delete;
    CVXKineticsMgr& operator=(const CVXKineticsMgr&) = delete;

    CVXGibbs* GetGibbs() const { return gibbs_; }
    void SetGibbs(CVXGibbs* gibbs);

    // Sets up `numSizeClasses` size classes (at least 1); emits
    // numSizeClassesChanged. False for a count below 1.
    bool InitializeKineticData(int numSizeClasses);
    int GetNumSizeClasses() const { return numSizeClasses_; }
    // Emits numSizeClassesChanged when the count changes.
    void SetNumSizeClasses(int num);

    // Copies the kinetic data of another phase's manager; the own phase,
    // Gibbs system and domain stay. Returns 1.
    int CopyFrom(const CVXKineticsMgr& other);

    // The precipitate test: the phase is marked as a precipitate and this
    // manager's phase is of the precipitate kind; a suspended phase counts
    // only with acceptInactive.
    bool IsKineticPrecipitate(common::null::Checker<CVXPhase> phase, bool acceptInactive) const;

    // Young's modulus (Pa) and Poisson's ratio; from the parent phase's data
    // when ElasticFromParent is set.
    double GetYoungsModulus() const;
    double GetPoissonRatio() const;
    // Vm(precipitate) / Vm(matrix) - 1 when automatic (0 when a volume is not
    // positive or no matrix is known), else the user expression.
    double GetVolumetricMisfit() const;

    // ---- what the phase hands over at set-up ----

    // Per-element arrays and the site-fraction matrix.
    void SetupElementArrays(int numElements, int numSublattices, int maxConstituents);
    // Sublattice count, unknowns without the vacancy of the last sublattice,
    // that vacancy flag and the constituents per sublattice (without vacancy).
    void SetupSublattices(int numSublattices, int numUnknowns, bool lastHasVacancy,
                          const std::vector<int>& constituentsOn);
    // Resets the further per-element list: "0.0" per element, value arrays
    // 1, 1, 0; the two scalars that go with it become 0.
    void ResetElementFactors(int numElements);
    // Stores per-unknown mole-fraction contributions as the nucleus
    // composition; returns 1.
    int StoreNucleusComposition(const double* values, int count);

    int GetNumSoluteTraps() const { return static_cast<int>(fsd_traps.size()); }
    int GetNumCoupledPairs() const { return static_cast<int>(trapSystems.size()); }

    // ---- data ----

    common::null::Tracker<CVXPhase> myPhase;

    CVXString alias; // precipitate alias
    common::null::Tracker<CVXPhase> small_cluster_phase;
    common::null::Tracker<CVXPhase> sol_trap_phase;
    common::null::Tracker<CVXPhase> KineticMatrix;
    CVXString smallClusterPhaseName;
    CVXString solTrapPhaseName;
    CVXString kineticMatrixName;
    bool hasSmallClusterPhaseName = false;
    bool hasSolTrapPhaseName = false;
    bool hasKineticMatrixName = false;

    CVXPrecipitationDomain* PrecDomain = nullptr;
    CVXString precDomainName;
    bool hasPrecDomainName = false;

    bool isPrecipitate = false;   // marked as a precipitate of the kinetic model
    int nucleationModel = 2;      // 2: classical nucleation theory
    bool autoBurgersVector = false;
    bool autoStackingFaultEnergy = false;
    bool autoMisfit = true;
    bool elasticFromParent = false;
    CVXFunction expressions[NumExpressions];
    std::vector<CVXFunction> elementLists[NumElementLists];
    std::vector<double> elementFactorValues[3]; // with the ElementFactor list
    std::vector<double> clsValues[2];           // with the cluster-energy lists
    double elementFactorScalars[2] = {0.0, 0.0};

    std::vector<struct_Solute_Trap> fsd_traps;
    int soluteTrapModel = 0; // 1: separate trap unknowns; 3: no trap marking
    std::vector<struct_trap_system> trapSystems;

    double latticeVacancyFraction = 0.0;
    double vacancyChange = 0.0;
    bool excessVacanciesInSubstDiffusion = false;

    double precipitateMolarVolume = 0.0;
    double nucleationDrivingForce = 0.0;
    double smallClusterDrivingForce = 0.0;
    double criticalRadius = 0.0;

    std::vector<double> elementValues; // per element
    DoubleMatrix siteFractions;        // [sublattice][position]
    int numSublattices = 0;
    int numUnknowns = 0;
    bool lastSublatticeHasVacancy = false;
    std::vector<int> constituentsOn;
    std::vector<double> nucleusComposition;

    // ---- kinetic state that stored phase lines copy ----
    // The kinetic simulation gives these values their meaning; until then they
    // are kept, stored and restored as they are.

    // Leading columns of a size-class row: radius and number of precipitates;
    // then one composition value per site-fraction variable.
    static constexpr int kLeadingSizeClassColumns = 2;

    struct NucleationParameters
    {
        double NucleationDrivingForce = 0.0;
        double NucleationChemDFM = 0.0;
        double NucleationMechDFM = 0.0;
        double NucleationVaDFM1 = 0.0;
        double NucleationVaDFM2 = 0.0;
        double NucleationInterfacialEnergy = 0.0;
    };
    struct CouplePairState
    {
        double partitioning_ratio_0 = 0.0;
        // What the trap listing shows of a couple/pair: its elements A and
        // B and, per element, the partitioning ratio, the lattice and trap
        // site fractions and the lattice- and trap-site values by which the
        // site fractions become mole fractions.
        int first_element = -1;
        int second_element = -1;
        double partitioning_ratio_1 = 1.0;
        double y_L_first = 0.0;
        double y_T_first = 0.0;
        double y_L_second = 0.0;
        double y_T_second = 0.0;
        double lattice_sites_first = 0.0;
        double trap_sites_first = 0.0;
        double lattice_sites_second = 0.0;
        double trap_sites_second = 0.0;
    };

    // Columns of the size-class matrices: the leading ones and the nucleus composition.
    int GetNumSizeClassColumns() const
    {
        return kLeadingSizeClassColumns + static_cast<int>(nucleusComposition.size());
    }
    // Sizes the seven size-class matrices to GetNumSizeClasses() rows and
    // GetNumSizeClassColumns() columns and the per-class vectors alike (zeroed).
    void SizePrecipitateArrays()
    {
        const int rows = GetNumSizeClasses();
        const int cols = GetNumSizeClassColumns();
        for (DoubleMatrix* m : {&PrecData, &dPrecData_dt, &dPrecData_dt_1, &driving_forces, &osc_damping_factor,
                                &PrecData_surf, &PrecData_core})
            m->Resize(rows, cols);
        for (std::vector<double>* v : {&mech_F, &V_creep, &smooth_MDFM}) v->assign(static_cast<size_t>(rows), 0.0);
    }

    void UpdateInterfaceData(int) {}
    void UpdateNucleationData(int) { nucleationDataCurrent = true; }
    // The grain and subgrain geometry densities; nothing to do until the grain model exists.
    void CalcGrainGeometry() {}
    void StorePrecipitateSummary() { summaryCurrent = true; }
    // The plain (not number-weighted) effective grain diameter; also kept.
    double GetEffectiveGrainDiameter()
    {
        effective_grain_diameter = (1.0 - X_rx) * dynamic_grain_diameter_def + X_rx * dynamic_grain_diameter_rx;
        return effective_grain_diameter;
    }
    double GetEquilibriumDislocationDensity() const { return equilibrium_dislocation_density; }
    double GetTotalDislocationDensity() const { return total_dislocation_density; }
    double GetSubgrainDiameter() const { return subgrain_diameter; }

    std::vector<CouplePairState> couples_pairs;
    std::vector<double> FE_0; // per element
    double X_Va_act = 0.0;
    double X_Va_lat = 0.0;
    double X_Va_dot_disl = 0.0;
    double X_Va_dot_gb = 0.0;
    double X_Va_dot_fl = 0.0;
    int next_particle_index = 0; // size classes in use
    // [size class][column]
    DoubleMatrix PrecData;
    DoubleMatrix dPrecData_dt;
    DoubleMatrix dPrecData_dt_1;
    DoubleMatrix driving_forces;
    DoubleMatrix osc_damping_factor;
    DoubleMatrix PrecData_surf;
    DoubleMatrix PrecData_core;
    // per size class
    std::vector<double> mech_F;
    std::vector<double> V_creep;
    std::vector<double> smooth_MDFM;
    // Grain size classes: the vector's length is the capacity, next_gsc_index the count in use.
    std::vector<CVXGrainSizeClass> grainSizeClasses;
    int next_gsc_index = 0;
    NucleationParameters nucl_params;
    double OldNucleationDrivingForce = 0.0;
    double nucleationRate = 0.0;
    double delta_v_nucl = 0.0;
    double delta_v_growth = 0.0;
    double ecdf = 0.0;
    double excess_dislocation_density_mobile = 0.0;
    double excess_dislocation_density_immobile = 0.0;
    double excess_dislocation_density_pinned = 0.0;
    double excess_dislocation_density_wall = 0.0;
    double disl_density_mobile_dot = 0.0;
    double disl_density_immobile_dot = 0.0;
    double disl_density_wall_dot = 0.0;
    double dynamic_grain_diameter_def = 0.0;
    double aspect_ratio_x_def = 1.0;
    double aspect_ratio_y_def = 1.0;
    double aspect_ratio_z_def = 1.0;
    double disl_cell_directionality_x = 0.0;
    double disl_cell_directionality_y = 0.0;
    double disl_cell_directionality_z = 0.0;
    double dynamic_grain_diameter_rx = 0.0;
    double X_rx = 0.0;
    double X_N_av = 1.0;
    double sgd_crit_drx = 0.0;
    double rho_crit_drx = 0.0;
    double bulge_distance = 0.0;
    double N_gd_rexx_gb = 0.0;
    double N_gd_rexx_psn = 0.0;
    double subgrain_diameter = 0.0;
    double effective_subgrain_diameter = 0.0; // cache of the subgrain diameter
    double dynamic_subgrain_misorientation = 0.0;
    double dynamic_twin_fraction = 0.0;
    double frank_loop_density = 0.0;
    double frank_loop_mean_r = 0.0;
    double equilibrium_dislocation_density = 0.0;
    double total_dislocation_density = 0.0;
    double effective_total_disl_density = 0.0;
    double effective_grain_diameter = 0.0;
    std::vector<double> CLS_transient_is_fast_branch; // per element
    std::vector<double> gb_solute_drag_enrichment;    // per element
    std::vector<double> sgb_solute_drag_enrichment;   // per element
    double dynamic_solute_drag_mobility = 0.0;
    std::vector<double> sd_SFG_dmu; // per element
    double sd_SFG_vt = 0.0;
    // The rest of what the last SFG solute-drag evaluation of the domain
    // leaves in its matrix phase (the mobility and the normalised velocity
    // are the two members above).
    struct SFGSoluteDragState
    {
        int element = -1; // the element evaluated last
        double kappa = 0.0;
        double delta_mu_B_tilde_A4 = 0.0;
        double drag_force = 0.0;
        double velocity = 0.0; // absolute boundary velocity
        double dissipation_Q = 0.0;
        double bisection[5] = {0.0, 0.0, 0.0, 0.0, 0.0};
        double delta_mu_B_tilde1 = 0.0;
        double delta_mu_B_tilde2 = 0.0;
        std::vector<double> profile; // concentration at each profile point
    };
    SFGSoluteDragState sd_SFG_state;
    std::vector<double> nucleusElementComposition; // per element, summed from nucleusComposition
    std::vector<int> nucleusConstituentElement;    // element index of each nucleus composition entry
    // Marks of data derived from the state; a restored state clears them.
    bool nucleationDataCurrent = false;
    bool summaryCurrent = false;

    // ---- stream form, slip systems and what the kinetic listings read ----

    // The manager's record in its phase's stream: alias, stored phase and
    // domain names, switches, expressions, element lists, solute traps, trap
    // systems, interface-energy settings, grain-size classes in use and slip
    // systems, then an int32 end marker.
    bool Write(ChunkedDataStream& stream) const;
    // Reads such a record; false for a corrupt count or a stream error.
    bool Read(ChunkedDataStream& stream);
    // After the phase was read: expressions and slip systems compile on the
    // manager's system again.
    void FinishRead();
    // Binds the stored phase names (exact full names) and the domain name to
    // the phases and domains of the manager's system; an unknown name binds
    // nothing.
    void BindPhaseNames();

    std::vector<std::unique_ptr<CVXSlipSystemData>> slipSystems;

    // Planar interfacial energy: calculated when automatic, else the user
    // expression; the three correction switches are 0 or 1.
    bool autoInterfaceEnergy = true;
    CVXFunction interfaceEnergy{"0.0"};
    int interfaceEnergySizeCorrection = 0;
    int interfaceEnergyVolumeCorrection = 0;
    int diffuseInterfaceCorrection = 0;

    std::vector<int> acceleratorElements; // element indices
    // The equilibrium cluster distribution, one entry per cluster size.
    std::vector<double> clusterRadius;
    std::vector<double> clusterNumber;

    // What the nucleation getters give until the nucleation model exists;
    // settable so that the listings can be checked on known values.
    struct StoredNucleationValues
    {
        double effectiveInterfaceEnergy = 0.0;
        double radiusDrivingForce = 0.0;   // dfm(r)
        double radiusInterfaceEnergy = 0.0; // cie(r)
        double sizeFactor = 1.0;
        double volumeFactor = 1.0;
        double volumeCorrection = 1.0; // f(beta)
        double heterogeneousTerms[2] = {0.0, 0.0};
        double diffuseInterfaceFactor = 1.0;
        double clusterNucleationRate = 0.0;
        double N_star = 0.0;
        double n_star_dot = 0.0;
        std::vector<double> kcn; // Np_v for n = 1, 2, ...; 0 beyond
    };
    StoredNucleationValues storedValues;

    // The effective interfacial energy at the radius (0: planar); not below
    // 1e-12 while a matrix phase is set.
    double GetEffectiveInterfaceEnergy(double radius, bool sizeCorrection, bool volumeCorrection) const;
    double GetRadiusDrivingForce(double r) const;
    double GetRadiusInterfaceEnergy(double r) const;
    // 1 when r <= 0 or the size correction is off.
    double GetInterfaceEnergySizeFactor(double r) const;
    // Within [0, 1]; 1 when r <= 0 or the volume correction is off.
    double GetInterfaceEnergyVolumeFactor(double r) const;
    // 1 when the driving force per molar volume is not positive.
    double GetVolumeCorrectionFunction(double r) const;
    // Both 0 without a matrix phase.
    void GetHeterogeneousEnergyTerms(double r, double& first, double& second) const;
    // cie(r) [x diffuse-interface factor] [x size factor] 4 pi r^2
    //   - [f(beta)] dfm(r) / Vm 4/3 pi r^3 - [first heterogeneous term].
    double GetNucleationFreeEnergy(double r, bool diffuseInterface, bool sizeCorrection, bool volumeCorrection,
                                   bool heterogeneous) const;
    // The nucleation rate of the equilibrium cluster distribution, with its
    // two factors.
    double CalcEquilibriumClusterDistribution(double& N_star, double& n_star_dot);
    // Np_v for n units; 0 for n < 1.
    double GetKCN(double n) const;
    // The name of a time-step limit: "-" for 0.
    void GetTimeStepLimitName(int code, CVXString& out) const;

    // ---- precipitation energies of the own phase against a matrix ----
    // A query: status words, Gibbs energies and chemical potentials of the
    // phases are the same before and after. The magnetic contribution is left
    // out while the own phase asks for Gibbs-energy variables without it;
    // `recalculate` evaluates both phases first in any case.

    // The reference phase is the given one, else the matrix of the
    // precipitation domain, else the system's current kinetic matrix.

    // DHM_DFP (J/mol): minus the enthalpy change of forming the own phase
    // from the reference phase at its partial enthalpies. 0 without a
    // reference, against itself, or for a term that is not finite.
    double GetPrecipitationEnthalpy(common::null::Checker<CVXPhase> reference, bool recalculate);
    // CIE (J/m^2): 0.329 DHM_DFP / (V_at^(2/3) N_A), V_at the own phase's
    // volume per atom; 0 when not finite.
    double GetCalculatedInterfaceEnergy(common::null::Checker<CVXPhase> reference, bool recalculate);
    // DGM_DFP (J/mol): the chemical driving force of the own phase against
    // the matrix of the domain, else the current kinetic matrix; 0 without
    // one or against itself.
    double GetPrecipitationGibbsEnergy(bool recalculate);
    // LIJ_INTER (J/mol) of elements i and j (system indices): the second
    // derivative of the own phase's molar Gibbs energy by the site fractions
    // of i and of j, each divided by the site numbers of the two sublattices
    // and summed over the sublattices holding them, less T times its
    // temperature derivative, divided by the atoms per formula unit. 0 for an
    // element without constituent in the phase.
    double GetAtomicInteractionEnergy(int i, int j, bool recalculate);

    // ---- size distribution ----

    // Histogram of the size classes in use in `bins` equal bins between
    // `lower` and `upper` radius (a negative bound: the smallest or largest
    // class radius); with `scaleRadius` radii and bounds are in units of the
    // number-weighted mean radius. Writes the bin centres to centres[0..bins)
    // and to values[0..bins) the number densities of the classes in each bin,
    // or with `volume` their volume fractions 4/3 pi r^3 N. `normMode` 1
    // divides the values by their sum, 2 also by the bin width. A class
    // outside the bounds is not counted. False, writing nothing, without
    // classes, for a single-radius distribution or an empty range.
    bool GetSizeDistributionHistogram(double* centres, double* values, int bins, double lower, double upper,
                                      bool scaleRadius, int normMode, bool volume) const;
    // Appends the growth-rate evaluation of the size class that the Gibbs
    // system holds for this listing: the phase, its kinetic matrix and the
    // class index against the classes in use; a refusal in words otherwise.
    // The growth model's tables follow once the growth model exists.
    void ListGrowthRateInfo(CVXString& out, int option) const;

signals:
    void numSizeClassesChanged(int num_size_classes);
    void couplesPairsChanged();

private:
    void InitExpressions();

    CVXGibbs* gibbs_ = nullptr;
    int numSizeClasses_ = 0;
};
