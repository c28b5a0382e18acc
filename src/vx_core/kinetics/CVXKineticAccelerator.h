#pragma once

#include "null_tracker.h"

#include <QString>

#include <vector>

class CVXGibbs;
class CVXPhase;

// One step record of the system accelerator.
struct struct_kin_acc_data
{
    int iterations = 0;
    double maxTimeStep = 0.0; // the global maximum time step of the step
    double totalTime = 0.0;
    int loops = 0;
    // The phase whose accelerator entry at this record's position limited
    // the step; empty when none did.
    common::null::Tracker<CVXPhase> phase{[] { return QStringLiteral("accelerator record phase"); }};
};

// The kinetic accelerator of a Gibbs system: a history of time-step records,
// parallel to the records of every phase's own accelerator.
class CVXKineticAccelerator
{
public:
    // The sizes the Gibbs system sets the accelerator up with.
    static constexpr int kHistoryCapacity = 1000;
    static constexpr int kSecondSize = 500;

    CVXKineticAccelerator() = default;
    CVXKineticAccelerator(const CVXKineticAccelerator&) = delete;
    CVXKineticAccelerator& operator=(const CVXKineticAccelerator&) = delete;

    // Prepares the history and the accelerator of every phase of the system
    // with the same capacity. False for a capacity below 1 or without a system.
    bool Setup(CVXGibbs* gibbs, int capacity = kHistoryCapacity, int secondSize = kSecondSize);
    // Position -1; with the system's UseKineticAccelerator set, position 0
    // and every phase accelerator not yet prepared is prepared. 0 when one
    // cannot be prepared, else 1.
    int Restart();

    int GetPosition() const { return position_; }
    int GetCapacity() const { return capacity_; }
    int GetSecondSize() const { return secondSize_; }
    int GetNumRecords() const { return static_cast<int>(records.size()); }

    std::vector<struct_kin_acc_data> records;
    // The settings the global-parameter codes 1160 to 1166 reach.
    double settings[7] = {};

private:
    CVXGibbs* gibbs_ = nullptr;
    int capacity_ = 0;
    int secondSize_ = 0;
    int position_ = -1;
};
