#pragma once

#include "null_tracker.h"

#include <vector>

// One step record of a phase's kinetic accelerator, parallel to the records
// of the system accelerator: which limit bound the time step, where, and the
// per-element values the accelerator extrapolates.
struct CVXPhaseKineticAcceleratorRecord
{
    int limitType = 0;
    int index = -1;
    double timeStep = 0.0;
    std::vector<int> elementCodes;     // per accelerator element
    std::vector<double> elementValues; // per accelerator element
    int gradCode = 0;                  // the grad/af(r) column
    double gradValue = 0.0;
};

// The kinetic accelerator of one phase. Built empty: no phase, no records;
// the system accelerator prepares it with its history capacity.
class CVXPhaseKineticAccelerator
{
public:
    CVXPhaseKineticAccelerator() = default;
    CVXPhaseKineticAccelerator(const CVXPhaseKineticAccelerator&) = delete;
    CVXPhaseKineticAccelerator& operator=(const CVXPhaseKineticAccelerator&) = delete;

    // Reserves room for `capacity` records and marks the accelerator prepared;
    // false for a capacity below 1.
    bool Prepare(int capacity);
    bool IsPrepared() const { return capacity_ > 0; }
    int GetCapacity() const { return capacity_; }
    // Drops every record and the preparation.
    void Clear();

    int GetNumRecords() const { return static_cast<int>(records.size()); }

    common::null::Tracker<CVXPhase> myPhase;
    std::vector<CVXPhaseKineticAcceleratorRecord> records;

private:
    int capacity_ = 0;
};
