#pragma once

#include "expr/CVXFunction.h"
#include "phase/DenseArray.h"

#include "CVXString.h"
#include "null_tracker.h"

#include <QObject>

#include <vector>

class CVXGibbs;
class CVXPrecipitationDomain;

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

    int GetNumSoluteTraps() const { return static_cast<int>(soluteTraps.size()); }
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

    std::vector<struct_Solute_Trap> soluteTraps;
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

signals:
    void numSizeClassesChanged(int num_size_classes);
    void couplesPairsChanged();

private:
    void InitExpressions();

    CVXGibbs* gibbs_ = nullptr;
    int numSizeClasses_ = 0;
};
