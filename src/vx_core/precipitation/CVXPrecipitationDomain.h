#pragma once

#include "kinetics/CVXKineticsMgr.h"

#include "CVXString.h"
#include "null_checker.h"
#include "null_tracker.h"

#include <QList>

#include <memory>
#include <vector>

class CVXGibbs;
class CVXPhase;
struct ChunkedDataStream;

// A precipitation domain of a Gibbs system: a matrix phase with the
// precipitates that form in it and the solute traps of the matrix. Until the
// kinetics exist it keeps its phases and trap data, and every correction
// factor it gives is 1.
class CVXPrecipitationDomain
{
public:
    explicit CVXPrecipitationDomain(CVXGibbs* gibbs);
    ~CVXPrecipitationDomain();
    CVXPrecipitationDomain(const CVXPrecipitationDomain&) = delete;
    CVXPrecipitationDomain& operator=(const CVXPrecipitationDomain&) = delete;

    // Appends a reference to the phase.
    void AddPhase(CVXPhase* phase);
    // Drops every reference of the domain to the phase, the matrix included.
    void RemovePhaseReferences(const common::null::Checker<CVXPhase>& phase);
    int GetNumPhases() const { return static_cast<int>(Phases.size()); }

    // Brings the precipitate list up to date with the system. 1.
    int UpdatePrecipitates();
    // Sets the domain's own content of an element; false without a matrix phase.
    bool SetCompositionOfElement(int element, double moleFraction, bool weightInput, int adjustMode);
    void CalcTrapPartition(int vacancyIndex, int option);
    void CalcTrapPartitions();

    double GetTrappingFactor(int element) const;
    double GetShortCircuitDiffusionFactor(int element) const;
    double GetVacancyDiffusionCorrection() const;
    // The occupancy factor of an element's traps; 1 when it has none.
    double GetTrapOccupancyFactor(int element) const;
    // The yield strength of the matrix at the strain rate (Pa), with its
    // parts when `parts` is given. The stored value until the strength model
    // exists.
    double GetYieldStrength(double strainRate, double* parts = nullptr) const;

    // ---- slip systems of the matrix phase ----
    // Both raise the matrix-phase reference's error when there is no matrix
    // phase: the export before it opens the file, the import after reading.

    // Writes the matrix phase's slip systems to a slip-system state file;
    // false when the file cannot be created.
    bool ExportSlipSystemEntries(const char* path) const;
    // Reads the file and, when it was read completely, replaces the matrix
    // phase's slip systems by its entries. The reader's result.
    bool ImportSlipSystemEntries(const char* path);

    // ---- stream form ----

    // Name, matrix phase name, settings, trap data, the names of the phase
    // references and an int32 end marker.
    bool Write(ChunkedDataStream& stream) const;
    // Reads the record into this fresh domain; phase names are bound to the
    // phases of the domain's system by exact full name (unknown names bind
    // nothing). False for a corrupt count or a stream error.
    bool Read(ChunkedDataStream& stream);
    // Steps the system's reader runs after a domain was read; nothing to do
    // while the domain carries no composition or trap model.
    void NormalizeComposition(int form);
    void FinishRead();
    void ResolveTrapPrecipitates();
    bool UpdateTrapping();

    // ---- trap and couple-pair refreshes after a stored state was loaded ----
    // No-ops until the trap model exists; a loaded state calls them in the
    // order the model will need.

    void RefreshSoluteTraps() {}
    void RefreshCouplePairs() {}
    void ApplyTrapRatios() {}
    void ApplyCouplePairRatios() {}
    void UpdateTrapEnergies() {}
    void UpdateTrapFractions() {}
    void UpdateTrapRatios() {}
    void UpdateFreeSoluteFactors() {}

    // ---- boundary driving forces and solute drag ----
    // Until the grain and solute-drag models exist these give the stored
    // values below.

    // The grain-growth driving force of the deformed (kind 0) or the
    // recrystallised grains (kind 1); 0 for another kind.
    double GetGrainGrowthDrivingForce(int kind) const;
    // The recrystallisation driving force: the sum of its dislocation and
    // subgrain parts, which it also hands out. The size class (-1: the
    // matrix as a whole) has no effect yet.
    double GetRecrystallizationDrivingForce(double& dislocationPart, double& subgrainPart, int sizeClass) const;
    // Evaluates the solute drag on a boundary of the kind (0 grain, 1
    // subgrain boundaries) at the driving pressure and leaves the results in
    // the matrix phase's kinetic data; the solute-drag mobility. Raises the
    // matrix-phase reference's error without a matrix phase.
    double EvaluateSoluteDrag(int kind, double drivingForce, bool transient);

    double grainGrowthDrivingForce[2] = {0.0, 0.0};            // deformed, recrystallised grains
    double recrystallizationDrivingForceParts[2] = {0.0, 0.0}; // dislocations, subgrains
    // What an evaluation of the solute drag gives.
    struct SoluteDragResult
    {
        double mobility = 0.0;
        double normalizedVelocity = 0.0;
        CVXKineticsMgr::SFGSoluteDragState state;
    };
    SoluteDragResult soluteDragResult;

    std::vector<double> y_L; // lattice site fraction per element

    CVXGibbs* Gibbs = nullptr;
    CVXString Name;
    common::null::Tracker<CVXPhase> matrixPhase;
    int SettingsFlag = 0;
    double SettingsValue1 = 0.0;
    double SettingsValue2 = 1.0;
    // Owned trackers, so that a deleted phase leaves no dangling reference.
    std::vector<std::unique_ptr<common::null::Tracker<CVXPhase>>> Phases;
    // 1 / (1 - sum of the trap site densities).
    double ReciprocalRegularSiteFraction = 1.0;
    std::vector<double> TrapOccupancyFactors; // per element
    int NumTrapKinds = 0;
    double yieldStrength = 0.0; // what GetYieldStrength gives
};
