#pragma once

#include "CVXString.h"
#include "null_checker.h"
#include "null_tracker.h"

#include <QList>

#include <memory>
#include <vector>

class CVXGibbs;
class CVXPhase;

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
};
