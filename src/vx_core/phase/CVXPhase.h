#pragma once

#include "database/CVXDBPhase.h"
#include "database/CVXMagneticModel.h"
#include "expr/CVXFunction.h"
#include "kinetics/CVXKineticsMgr.h"
#include "kinetics/CVXPhaseKineticAccelerator.h"
#include "phase/DenseArray.h"
#include "phase/EndMemberProjection.h"
#include "phase/PhaseConditions.h"
#include "phase/RowBlockArray.h"
#include "states/CVXPhaseResultLines.h"

#include "CVXString.h"
#include "myCArray.h"
#include "null_checker.h"
#include "null_tracker.h"

#include <QMutex>
#include <QString>

#include <cstdint>
#include <vector>

class CVXDataMgr;
class CVXGibbs;
class TThermFktMgr;
struct ChunkedDataStream;

// One phase of a Gibbs energy system, or a composition set, child phase or
// precipitate derived from one. It keeps a copy of its database description,
// its sublattices and constituents, the site and mole fractions the solver
// iterates, the terms and derivatives of its last Gibbs-energy evaluation,
// its function managers and its kinetic data.
//
// A plain heap object of fixed size without virtual operations: every array
// is sized by the set-up steps, so that evaluations allocate nothing. The
// Gibbs system owns its phases in a list through `Next`.
//
// Derivative arrays are indexed by the site-fraction unknowns 0..n_y-1 of the
// phase, with n_y standing for temperature.
class CVXPhase
{
public:
    static constexpr std::int32_t kMagic = 12345;
    static constexpr int kBaseNameSize = 33; // 32 characters and the terminator
    static constexpr int kFullNameSize = 38;

    // Status bits of `flags`.
    enum Flag : std::uint32_t {
        FlagSuspended = 0x1,
        FlagNoInternalUnknowns = 0x2,
        FlagInSystem = 0x4,
        FlagMagnetic = 0x10,
        FlagFixed = 0x20,
        FlagDormant = 0x40,
        FlagMatrix = 0x80,
        FlagPlainCompositionSet = 0x400,
        FlagActive = 0x800,
        FlagDispersed = 0x2000,
        FlagFixedFormulaUnits = 0x4000,
        FlagFixedAtZero = 0x10000,
        FlagPrecipitate = 0x20000,
        FlagEqualFirstSublattices = 0x40000,
        FlagGbbVarsMagnetic = 0x80000,
        FlagEnforceMajorConstituents = 0x100000,
        FlagAllElementsBackdiffusion = 0x400000,
        FlagVacancyRichCluster = 0x800000,
    };

    // `Kind`: the suffix of the full name.
    enum NameKind : std::int32_t {
        KindNone = 0,
        KindS = 1,  // "_S"
        KindT = 2,  // "_T"
        KindTS = 3, // "_TS"
        KindPrecipitate = 10, // "_P%d" with PrecipitateNumber
    };

    // Element status in the phase.
    enum ElementKind : std::int32_t {
        ElementUnclassified = -1,
        ElementAbsent = 0,
        ElementSubstitutional = 1,
        ElementInterstitial = 2,
    };

    explicit CVXPhase(CVXGibbs* gibbs);
    ~CVXPhase();
    CVXPhase(const CVXPhase&) = delete;
    CVXPhase& operator=(const CVXPhase&) = delete;

    // ---- identity and naming ----

    bool IsValid() const { return Magic == kMagic; }
    // The full name: base name, composition-set tag "#%02d" and kind suffix.
    // maxLen 0 gives the whole name; larger values cut the base name of a
    // plain phase for listings (the tag is kept).
    QString GetName(int maxLen = 0);
    // Stores at most 32 characters.
    void SetBaseName(const char* name);
    // Element names with integer percentages (substitutional elements first,
    // each by descending fraction; fractions up to 0.1 left out).
    const char* UpdateCompositionLabel();
    // Copies the state of a phase of the same structure; raises the handle's
    // error for a null source. Returns the kinetic data copy's result.
    int CopyDataFrom(common::null::Checker<CVXPhase> source);

    // ---- constituents, sublattices and unknowns ----

    int SetupFromDBPhase(const CVXDBPhase& record, CVXDataMgr* dataMgr, CVXGibbs* gibbs);
    int SetupConstituents(const char* majorText, int mode);
    int SetupPhase(int start);
    int SetupVariableIndex(int start);
    int GetNumSublattices() const { return DBPhase.NumSublattices; }
    // 1-based position of the element on sublattice s; 0 when absent.
    int GetConstituentPosition(int s, int el) const;
    int GetVariableIndex(int s, int el) const;
    int GetDisorderedConstituentPosition(int s, int el) const;
    int GetDisorderedVariableIndex(int s, int el) const;
    double* GetSiteFractionPtr(int s, int el);
    double* GetDisorderedSiteFractionPtr(int s, int el);
    bool HasConstituent(int el) const;
    bool IsElementOnSingleSites(int el) const;
    bool CanFixElement(int type, int el) const;
    // Options: 1 no "%", 2 major constituents only, 4 leading and final ":".
    void GetConstituentsText(CVXString& out, int options) const;
    void UpdateMatrixFlag(bool withRoutes);

    // ---- physical and kinetic parameters ----

    int RemoveDiffusionData();
    int RemovePhysicalData();
    int SetupDiffusionData(common::null::Checker<CVXPhase> parent);
    int SetupPhysicalData(common::null::Checker<CVXPhase> parent);
    int LinkFunctions(CVXDataMgr* dataMgr, CVXGibbs* gibbs);
    int LinkParameters();
    // Links the thermodynamic parameters to the phase and the system, reports
    // duplicates and pairs the ternary parameters; defined with the system's
    // linking.
    int LinkThermodynamicFunctions();
    int EvaluateDiffusionParameters(double T, double P);
    int EvaluatePhysicalParameters(double T, double P);
    int CalcDiffusionData();
    int CalcPhysicalData();
    // The parameter sums; `subtract` is the pass at the disordered state of
    // an order-disorder phase (sign -1, disordered-description parameters
    // skipped).
    int SumDiffusionParameters(bool subtract);
    int SumPhysicalParameters(bool subtract);

    double GetMolarMass() const { return MolarMass; }
    double GetPhysicalValue(int k) const;
    double GetMolarVolume() const;
    double GetAtomicVolume() const;
    double GetVolumePerAtom() const;
    double GetEdgeLengthOfAtoms(double n) const;
    double GetEdgeLengthOfSubstAtoms(double n) const;
    double GetBurgersVector();
    double GetStackingFaultEnergy();
    double GetCubeRootVolume(bool perMass) const;
    double GetRelativeLatticeChange(double rho0) const;
    double GetLinearExpansionToDensity() const;
    double GetLinearExpansionCoefficient(double rho0, double T0) const;
    bool ReadDefaultParameters();

    // ---- start values and mole fractions ----

    int InitAmount();
    // Site fractions to start from: major constituents dominate, a vacancy on
    // a substitutional sublattice starts as a small defect fraction.
    void SetStartValues();
    // Sublattice s holds the vacancy, not as a major constituent, next to an
    // element of more than 18 g/mol (a metal atom, not an interstitial): an
    // empty lattice is no constitution to start from or search towards.
    bool HasSubstitutionalVacancy(int s) const;
    // Mode 0: mole fractions only; any other mode also dXdY and d2XdY2.
    void CalcMoleFractions(int mode);
    double CalcPhaseFraction() const;
    void SaveSiteFractions();
    void RestoreSiteFractions();
    double GetConstituentFractionOfUnknown(int k) const;
    int StoreNucleusSiteFractions(const double* values);
    void StoreSiteFractionsOf(common::null::Checker<CVXPhase> source);

    // ---- fraction conversions and unknown exchange ----

    double GetUFraction(int i) const;
    double GetWeightFraction(int i, bool useFE_C = false) const;
    double GetFixedBasisFraction(int i) const;
    double GetConstituentFraction(int s, int k) const;
    int SetSiteFractionsFromContributions(const double* c, int n);
    int SetVacancyFromContributions(const double* c, int n, bool normalise);
    int SetLastUnknownFraction(double v, bool normalise);
    double GetVacancyFromContributions(const double* c, int n) const;
    double GetMoleFractionDerivative(int a, int b, int k) const;
    double GetMoleFractionSecondDerivative(int a, int b, int k, int c, int l) const;
    int GetUnknowns(double* v) const;
    int SetUnknowns(const double* v);
    int MergeParent();

    // ---- Gibbs energy ----

    // Order 0 values, 1 also first derivatives, 2 also second and third.
    int CalcGibbsEnergy(int order);
    // Position of the temperature derivative in dgm (after the site fractions).
    int TemperatureDerivativeIndex() const { return NumConstituents; }
    // Evaluates every function of the phase at (T, p) and keeps them as the
    // conditions its energies are calculated at.
    bool SetTemperaturePressure(double T, double p, int order);
    double GetEquilibriumVacancyConcentration() const;
    // Gives `Magnetic` the structure factor and the anti-ferromagnetic factor
    // of the database's MAGNETIC type definition (an ordered phase without
    // one of its own takes those of its disordered part; without any
    // definition the factor follows the structure name) and sets the
    // magnetic flag when a structure factor is given. The Gibbs system calls
    // it after creating or reading a phase. False when the phase is not
    // magnetic.
    bool SetupMagneticModel();

    // ---- chemical potentials ----

    int UpdateChemicalPotentials();
    double GetChemicalPotential(int e, int s = -1, bool preferredOnly = false);
    double GetConstituentChemicalPotential(int s, int k, bool siteFractionForm);
    int ClassifyChemicalPotentialMethods();
    int GetChemicalPotentialMethod(int e, int s);
    int SetupEndMemberSystem();
    int SolveEndMemberSystem();
    int GetEndMemberEnergy(int row, double& result) const;
    bool CheckChemicalPotentials() const;
    void FillSystemChemicalPotentials();
    int CalcPureElementChemicalPotentials();
    double GetChemicalPotentialAtFraction(int e, double x) const;

    // ---- derivatives of chemical potentials and of G and H ----
    // A variable is a site-fraction unknown given as (sublattice, position),
    // or temperature given as sublattice -1.

    double GetGibbsEnergyDerivativeByX(int i) const;
    double GetGibbsEnergyTDerivativeByX(int i) const;
    double GetEnthalpyDerivativeByX(int i) const;
    double GetGibbsEnergySecondDerivativeByX(int i, int j) const;
    double GetGibbsEnergySecondTDerivativeByX(int i, int j) const;
    double GetEnthalpySecondDerivativeByX(int i, int j) const;
    double GetRelativeChemicalPotential(int i) const;
    double GetChemicalPotentialDerivative(int e, int varSub, int varPos);
    double GetChemicalPotentialDerivativeOnSublattice(int e, int s, int varSub, int varPos);
    double GetConstituentChemicalPotentialDerivative(int s, int k, int varSub, int varPos);
    double GetRelativeChemicalPotentialDerivative(int i, int varSub, int varPos);
    double GetChemicalPotentialSecondDerivative(int a, int sub1, int pos1, int sub2, int pos2);
    double GetChemPotDerivativeByX(int a, int b);
    double GetChemPotSecondDerivativeByX(int a, int b);
    double GetChemPotMixedDerivativeByX(int a, int b, int varSub, int varPos);
    double GetReducedChemPotDerivativeByX(int a, int b);
    double GetThermodynamicFactor(int i);
    double GetDiagonalThermodynamicFactor(int i);

    // ---- mobilities and diffusion coefficients ----
    // `withVa` adds the vacancy-formation enthalpy to the activation term.
    // Element indices are those of the system; out-of-range indices give 0.

    double GetDiffusionMobility(int i, bool withVa) const;
    // D* = R T M; the vacancy's is the vacancy diffusion coefficient.
    double GetTracerDiffusionCoefficient(int i, bool withVa) const;
    double GetVacancyDiffusionCoefficient(bool withVa) const;
    double GetMeanSubstitutionalDiffusion(bool withVa) const;
    double GetSubstitutionalDiffusionFactor() const;
    double GetDislocationTracerDiffusion(int i, bool withVa) const;
    double GetGrainBoundaryTracerDiffusion(int i, bool withVa) const;
    double GetL0(int k) const;
    double GetL1(int i, int k) const;
    double GetL2(int i, int j) const;
    // Lattice-fixed frame; the variant with a reference element uses it as
    // the system's reference for the call only (negative: 0).
    double GetIntrinsicDiffusionCoefficient(int i, int j);
    double GetIntrinsicDiffusionCoefficient(int i, int j, int reference);
    // Number-fixed frame, with the precipitation-domain corrections.
    double GetChemicalDiffusionCoefficient(int i, int j);
    double GetChemicalDiffusionCoefficient(int i, int j, int reference);
    double GetManningCorrectionFactor(int i, int j) const;

    // ---- vacancies, driving forces, major constituents, networks ----

    double GetLatticeVacancyConcentration() const;
    int SetLatticeVacancyConcentration(double value);
    double GetFractionFromDrivingForce(int i, common::null::Checker<CVXPhase> other, double df) const;
    // 2 when the phase is more stable than the system's potentials allow.
    int HasPositiveDrivingForce();
    int CheckMajorConstituents() const;
    int IsMajorConstituent(int s, int k) const;
    // Network values at the system's T with the mole fractions `x` of the
    // system's elements; false or 0 without a network alias.
    bool GetNetworkActivityTerm(int i, const double* x, double& value) const;
    double GetNetworkActivityCoefficient(int i, const double* x) const;
    double GetNetworkActivity(int i, const double* x) const;
    double GetNetworkChemicalPotential(int i, const double* x) const;
    bool GetNetworkGibbsEnergyTerm(const double* x, double& value) const;
    double GetNetworkGibbsEnergy(const double* x) const;

    // ---- extrapolations, driving-force derivatives, vacancy estimate ----
    // Sublattice -1 stands for temperature; `ofReference` takes the
    // derivatives by the variables of the system's reference phase.

    double GetExtrapolatedX(int i, double mu) const;
    double GetExtrapolatedReducedChemPot(int i, double x) const;
    double GetExtrapolatedXReduced(int i, double mu) const;
    double GetDrivingForceDerivative(int s, int k, bool ofReference);
    double GetDrivingForceDerivativeByX(int a, bool ofReference);
    double GetDrivingForceMixedDerivative(int a, int b, int k, bool ofReference);
    double GetDrivingForceSecondDerivative(int first, int b, int k, bool ofReference);
    double CalcLastSublatticeVacancyFraction() const;
    // Mole fractions of the system's elements (count of them) into the phase;
    // 0 on success, 20 when the phase could not be brought there.
    int SetPhaseComposition(const double* values, int count);

    // ---- derivative checks: analytical against finite differences ----
    // Each empties `out` and writes its listing; T, the offset and the site
    // fractions are as before afterwards.

    void CheckGibbsEnergyDerivatives(CVXString& out, int unused);
    void CheckMoleFractionDerivatives(CVXString& out, int unused);
    void CheckDrivingForceDerivatives(CVXString& out, int unused);
    // `sublattice` -1 lets the analytical derivatives choose.
    void CheckChemicalPotentialDerivatives(CVXString& out, int sublattice);

    // ---- information listings (appended to `out`; nothing is printed) ----

    void ListPhaseData(CVXString& out, int unused);
    void ListNeuralNetworkAlias(CVXString& out, int unused);
    void ListDiffusionData(CVXString& out);
    // Amount, status and composition; `options` as the status listing's bits.
    void ListStatus(CVXString& out, int options);

    // ---- kinetic information listings ----
    // The four nucleation and accelerator listings replace `out` with their
    // title; the grain-size listing appends. The integer is not used.

    void ListNucleationEnergy(CVXString& out, int unused);
    void ListEquilibriumClusterDistribution(CVXString& out, int unused);
    void ListKineticallyConstrainedNucleation(CVXString& out, int unused);
    void ListKineticAccelerator(CVXString& out, int unused);
    void ListGrainSizeDistribution(CVXString& out, int unused);

    // ---- line records of the result buffers ----
    // Buffer and line indices outside the records change nothing.

    // A line record for the new buffer index, with one line per buffer line.
    void AddBufferLineSet(int buffer, int lines);
    void ClearBufferLineSet(int buffer);
    void RemoveBufferLine(int buffer, int line);
    void RemoveBufferLineSet(int buffer);

    // ---- stored lines of the calculation states and buffers ----
    // All give 1 unless stated.

    // Refreshes the state lines' header from the phase (site capacity,
    // element count, composition length, pair and trap counts), then inserts.
    int InsertStateLine(int row);
    int RemoveStateLine(int row);
    int StoreStateLine(int row);
    // 0 for an unstored row; else the row's load result.
    int LoadStateLine(int row);
    // As many buffer records as buffers up to index `buffer`; surplus ones go.
    int SetBufferCount(int buffer);
    int StoreBufferLine(int buffer, int row);
    // 0 without the record, for a missing or unstored row, or when the row
    // does not load.
    int LoadBufferLine(int buffer, int row);

    // ---- equilibrium equations ----
    // The phase's share of the equilibrium equations at the solver values of
    // its Gibbs system, on its last Gibbs-energy evaluation (order 2) and mole
    // fractions; nothing for a suspended or dormant phase.

    void AddResiduals(double* r);
    void AddJacobian(double** J);
    // Internal equilibrium of the phase alone at the mole fractions p (one per
    // element of the system); everything else is restored. The solver status,
    // 0 when converged.
    int SolveAtComposition(double* p, std::uint32_t outputFlags, bool copyOnly);

    // ---- site fractions from chemical potentials ----

    // Site fractions in the tangent plane of the system's chemical potentials
    // (phase-local run) or of the reference phase (system route). The Newton
    // result code. A constitution that does not fit the major constituents
    // starts from the phase's start values, unless `SetSFKeepStart` is given.
    int SetSFWithChemPot(std::uint32_t flags);
    static constexpr std::uint32_t SetSFKeepStart = 0x100;
    // As SetSFWithChemPot, started from the current constitution and from
    // each constituent dominating each sublattice in turn (these starts stand
    // even where they do not fit the major constituents): the stationary
    // constitution with the largest driving force is kept, so that a phase
    // with a miscibility gap is judged by its most favourable side.
    int SetSFWithMaxDrivingForce(std::uint32_t flags);
    // The system's potentials and temperature of the last full multi-start:
    // at the same potentials the search only solves from the constitution it
    // kept then.
    std::vector<double> MultiStartPotentials;
    double MultiStartTemperature = -1.0;
    // The site fractions the last search ended with (empty when it failed).
    std::vector<double> MultiStartSolution;
    // Site fractions that give the phase alone the mole fractions c (one per
    // element of the system). The Newton result code.
    int SetComp(const myCArray<double>& c, std::uint32_t flags);
    // The phase-local Newton callback, by request code.
    int SFNewtonCallback(struct VXS_Result* result);

    // ---- Scheil companions ----

    // Takes over the amount that the Parent phase holds, mixing the
    // compositions by amount; the parent is left with none. 1 on success or
    // when the parent holds nothing, 5 after a user break, 0 when the mixed
    // composition could not be set.
    int TakeOverParentAmount();

    // ---- stream form ----

    // Writes the phase's record. 1.
    int Write(ChunkedDataStream& stream);
    // Rebuilds this freshly constructed phase (already in the system's list)
    // from its record and the database description it carries. 1; 0 for a
    // corrupt or truncated record.
    int Read(ChunkedDataStream& stream, CVXGibbs* gibbs, CVXDataMgr* dataMgr);

    // ---- members, in their fixed order ----

    QMutex Mutex;
    std::int32_t Magic = 0;
    CVXDBPhase DBPhase;
    char BaseName[kBaseNameSize] = {};
    char FullName[kFullNameSize] = {};
    CVXString CompositionLabel;
    std::int32_t CreationIndex = -1;
    common::null::Checker<CVXPhase> Next;
    TThermFktMgr* ThermFunctions = nullptr;
    myCArray<TThermFktMgr*> DiffusionFunctions; // owned, one per element
    myCArray<TThermFktMgr*> PhysicalFunctions;  // owned, one per physical parameter
    CVXDataMgr* DataMgr = nullptr;
    CVXGibbs* Gibbs = nullptr;
    CVXMagneticModel Magnetic;
    CVXDataMgr* LinkedDataMgr = nullptr;
    std::int32_t NumLinkedFunctions = 0;
    std::uint32_t flags = 0;
    std::int32_t SwitchCount = 0;
    std::int32_t DeactivationCount = 0;
    std::int32_t FixCountdown = 0;
    CVXKineticsMgr KinMgr;
    CVXPhaseKineticAccelerator KineticAccelerator;
    double f = 0.0;
    double PhaseFraction = 0.0;
    double VacancyFraction = 0.0;
    double gm = 0.0;
    double sconf = 0.0;
    double MolarMass = 0.0; // kg per mole of atoms
    double SubstitutionalFractionSum = 1.0;
    double UnfixedFractionSum = 0.0;
    double gparam = 0.0;
    double gf = 0.0;
    double conf_sum = 0.0;
    double gmagn = 0.0;
    double xi_num = 0.0;
    double xi_den = 0.0;
    double tc = 0.0;
    double bmagn = 0.0;
    double InvRealSites = 1.0;
    double hmva = 0.0;
    double smva = 0.0;
    double x_va_eq = 0.0;
    CVXFunction SiteShareExpression;
    CVXFunction SavedSiteShareExpression;
    std::int32_t SplitSublattice = -1;
    double SplitSites = 0.0;
    myCArray<std::uint8_t> SignFlags;
    myCArray<std::int32_t> SignPositions;
    myCArray<std::int32_t> IsFixedElementType; // per element: 0 none, 3 held at Fixed_X
    myCArray<double> Fixed_X;
    double FixedFormulaUnits = 0.0;
    std::int32_t RefSublattice = -1;
    std::int32_t VaSublattice = -1;
    std::int32_t RefPosition = -1;
    std::int32_t VaPosition = -1;
    std::int32_t NumConstituents = 0;
    std::int32_t NumUnknowns = 0;
    std::int32_t NumSublatticeRows = 0;
    std::int32_t NumTrapRows = 0;
    std::int32_t NumTrapUnknowns = 0;
    std::int32_t NumFixedElementRows = 0;
    std::int32_t NumWorkRows = 0;
    std::int32_t NumWorkCols = 0;
    double FixedEnergyOffset = 0.0;
    myCArray<double> x; // per element, vacancy excluded
    myCArray<double> FE_C;
    DoubleMatrix y; // [sublattice][position]
    DoubleMatrix SavedY;
    myCArray<double> SignValues;
    myCArray<double> FixedElementMultipliers;
    double FixedAmountMultiplier = 0.0;
    DoubleMatrix beta_regular;
    DoubleMatrix beta_trap;
    double TrapFactor = 1.0;
    std::uint8_t HasTrap = 0;
    myCArray<double> TrapValues;
    myCArray<std::int32_t> TrapSublattice;
    myCArray<std::int32_t> TrapElement;
    std::int32_t NumTrapKinds = 0;
    std::int32_t UsesCompletionMethod = 0;
    myCArray<double> ChemicalPotentials;
    myCArray<std::int32_t> ChemPotMethod;
    myCArray<std::int32_t> ChemPotSublattice;
    myCArray<double> PureElementChemPot;
    myCArray<double> PureElementG;
    myCArray<double> PureElementTC;
    myCArray<double> PureElementBMAGN;
    myCArray<std::int32_t> EndMemberElements;
    RowBlockArray EndMemberMatrix;
    RowBlockArray EndMemberWork;
    RowBlockArray EndMemberScratch;
    myCArray<std::int32_t> EndMemberPivots;
    myCArray<std::int32_t> EndMemberPivots2;
    IntMatrix EndMembers;
    myCArray<double> EndMemberEnergies;
    myCArray<double> EndMemberSolution;
    // Potentials of a phase whose end members do not span its elements (a
    // sublattice with one constituent); set up by the classification.
    EndMemberProjection PotentialProjection;
    myCArray<double> mf_sum;
    myCArray<double> mq_sum;
    myCArray<double> cr_sum;
    myCArray<double> PhysicalValues;
    myCArray<double> PhysicalIncrements;
    myCArray<double> NucleusY;
    CVXPhaseResultLines StateLines;
    CVXPhaseResultLines BufferLines;
    std::vector<CVXPhaseResultLines> BufferLineSets;
    std::int32_t LocalUnknownCount = 0;
    std::int32_t LocalMultiplierCount = 0;
    std::int32_t LocalExtraCount = 0;
    std::int32_t LocalWorkSize = 0;
    std::int32_t AmountPos = -1;
    std::int32_t SiteFractionPos = -1;
    std::int32_t TrapUnknownPos = -1;
    std::int32_t SiteBalancePos = -1;
    std::int32_t TrapMultiplierPos = -1;
    std::int32_t RowBlockPos = -1;
    std::int32_t SiteBalanceOffset = -1;
    std::int32_t FixedElementPos = -1;
    std::int32_t StructuralSlot = -1;
    std::int32_t PhaseSlot = -1;
    std::int32_t FixedAmountPos = -1;
    double TotalSites = 0.0;
    common::null::Tracker<CVXPhase> Parent;
    common::null::Tracker<CVXPhase> OriginalParent;
    std::int32_t CompositionSetNumber = 0;
    std::int32_t NumChildren = 0;
    std::int32_t PrecipitateNumber = 0;
    std::int32_t Kind = KindNone;
    std::int32_t NeuralNetworkAlias = -1;
    myCArray<std::int32_t> ElementStatus;
    myCArray<std::int32_t> NumConstituentsOn;
    IntMatrix Constituents;  // element index of each constituent
    IntMatrix VariableIndex; // unknown number of each constituent
    IntMatrix UnknownPosition; // 2 x n: sublattice (row 0) and position (row 1) of each unknown
    IntMatrix Major;
    myCArray<std::int32_t> ElementMajor;
    DoubleMatrix dXdY;    // [element][unknown]
    DoubleArray3 d2XdY2;  // [element][unknown][unknown]
    myCArray<double> dgf;
    myCArray<double> dgm;
    myCArray<double> dgtrap;
    DoubleMatrix d2gm; // (n_y + 2) x (n_y + 2)
    DoubleMatrix d3gT; // n_y x n_y
    myCArray<double> dgmagn;
    DoubleMatrix d2gmagn;
    DoubleMatrix d3g_magnT;
    myCArray<double> dtc;
    DoubleMatrix d2tc;
    myCArray<double> dbmagn;
    DoubleMatrix d2bmagn;
    DoubleMatrix d2gconf;
    CVXDBPhase DisorderedDBPhase;
    std::int32_t NumMergedSublattices = 0;
    double MergedSites = 0.0;
    IntMatrix DisorderedConstituents;
    IntMatrix DisorderedVariableIndex;
    IntMatrix DisorderedUnknownPosition;
    myCArray<std::int32_t> NumDisorderedConstituentsOn;
    std::int32_t NumDisorderedConstituents = 0;
    DoubleMatrix dYdisdY; // [disordered constituent][unknown]
    myCArray<std::int32_t> DisorderedOffset;
    DoubleMatrix Ydis; // [disordered sublattice][position]
    myCArray<double> dgm_dis;
    myCArray<double> dtc_dis;
    myCArray<double> dbmagn_dis;
    DoubleMatrix d2gm_dis;
    DoubleMatrix d2tc_dis;
    DoubleMatrix d2bmagn_dis;
    myCArray<double> NewtonX;
    myCArray<double> NewtonStep;
    myCArray<double> NewtonF;
    myCArray<double> NewtonXTrial;
    myCArray<double> NewtonFSaved;
    myCArray<double> SublatticeMultipliers;
    myCArray<double> SublatticeMultipliers2;
    RowBlockArray NewtonJacobian;
    std::uint32_t SetSFFlags = 0;
    double MagneticAlpha = 0.0;
    myCArray<double> MagneticAlpha2;
    std::int32_t MaxConstituents = -1;
    myCArray<std::int32_t> PopIndex;

    // ---- equilibrium-run bookkeeping ----
    // Sum of the driving forces that the step checks found for the phase.
    double AccumulatedDrivingForce = 0.0;
    // How often the convergence test sent the phase back to its start values
    // because its major constituents went wrong; each run starts at 0.
    std::int32_t MajorEnforcementCount = 0;

    // ---- conditions handed down by the Gibbs system (not streamed) ----
    // Temperature and pressure of the last SetTemperaturePressure; element
    // indices and smallest site fraction of CVXGibbs::HandPhaseConditions.
    vx::phase::PhaseConditions Conditions;

private:
    // Marks every end-member parameter of ThermFunctions with its element.
    void MarkEndMemberParameters();
    // Sum over the sublattices holding element a of a_s y(s,a): the
    // numerator of its mole fraction.
    double SiteSumOf(int a) const;
    // Sets one site fraction, optionally renormalises its sublattice, and
    // recomputes the mole fractions with derivatives.
    void SetFractionOn(int s, int j, double v, bool normalise);
    // For an order-disorder phase: runs the subtraction pass of `sum` with
    // the merged sublattices set to the disordered fractions, then restores
    // the site fractions.
    void SubtractAtDisorderedState(int moleFractionMode, int (CVXPhase::*sum)(bool));
};
