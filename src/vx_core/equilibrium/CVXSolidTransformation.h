#pragma once

#include "CVXString.h"
#include "null_tracker.h"

#include <cstdint>

class CVXGibbs;
class CVXPhase;
struct ChunkedDataStream;

// A solid-state transformation of a Gibbs system: during a temperature step or
// a Scheil run an amount of the From phase turns into the To phase, by a law
// of the temperature (a ratio table, an Avrami-type or a Koistinen-Marburger-
// type law) or by a constrained or full equilibrium with the Equi phase. The
// system owns its records in a list and applies the active ones in list order
// once per step.
//
// Members are in their fixed order; the stream record follows it.
class CVXSolidTransformation
{
public:
    enum Type : std::int32_t {
        ConstrainedEquilibrium = 1,
        FullEquilibrium = 2,
        ManualRatio = 3,
        AvramiType = 4,
        KoistinenMarburgerType = 5,
    };

    explicit CVXSolidTransformation(CVXGibbs* gibbs);
    CVXSolidTransformation(const CVXSolidTransformation&) = delete;
    CVXSolidTransformation& operator=(const CVXSolidTransformation&) = delete;

    // The temperature the laws use: the system's temperature plus its offset (K).
    double GetTemperature() const;
    // Lower <= T <= upper, both ends included; a NaN temperature is in range.
    bool IsInTemperatureRange() const;
    // Types 3 to 5 move amounts by a law; the others need an equilibrium.
    bool IsRatioLaw() const { return Type >= ManualRatio && Type <= KoistinenMarburgerType; }

    // The settings as listing text, in one process-wide buffer that the next
    // call overwrites.
    const char* GetOptionDescription() const;

    // The stream record (the fields in order, then the continuation marks).
    bool Write(ChunkedDataStream& stream) const;
    bool Read(ChunkedDataStream& stream);

    // Whether the record can be applied; prints the reason when not.
    bool Check() const;
    // Applies the record at the system's temperature. 1 on success or when
    // nothing was to be done, 0 on failure (the caller ends its stepping).
    int ApplyStep();
    // The share of the From phase after the manual-ratio table: 1 - r with r
    // the table value at T (in degrees Celsius when so set), clamped to
    // [0, 1]; r is 0 without a valid table.
    double GetManualRatio(double T) const;
    // Moves -x (x < 0) of From-phase material into the To phase. 1 on
    // success, 0 when the To phase could not take the new composition.
    int TransferAmount(double x);
    // The equilibrium with the Equi phase (mode 1 constrained, else full), or
    // without a From phase the Avrami fraction of the To phase. 1 on success;
    // 0 after a failed equilibrium, with the system's phase statuses, the
    // constraints and the equation switches as they were before.
    int RunEquilibriumTransformation(int mode);

    std::int32_t Type = FullEquilibrium;
    CVXString Name{"new record"};
    CVXGibbs* Gibbs = nullptr;
    common::null::Tracker<CVXPhase> FromPhase;
    common::null::Tracker<CVXPhase> ToPhase;
    common::null::Tracker<CVXPhase> EquiPhase;
    double UpperTemperature = 6273.15; // K, "Start temperature"
    double LowerTemperature = 273.15;  // K, "Stop temperature"
    std::int32_t TemperatureInCelsius = 1;
    double MaxPhaseFraction = 1.0;
    double AvramiK = 15.0;
    double AvramiN = 3.0;
    double KoistinenMarburgerCoefficient = 0.011; // 1/K
    bool SetOnlyPhaseFraction = false;
    std::int32_t TableIndex = -1;
    std::int32_t Active = 0;
    // The amount moved by the last application; negative when the From phase lost it.
    double LastTransferredAmount = 0.0;
};

// Applies every active transformation of the system in list order and stops
// at the first that fails. False after a failure.
bool ApplyActiveTransformations(CVXGibbs& gibbs);

// The next temperature of a stepped run pulled onto a transformation
// temperature: for each active transformation in list order, its larger
// temperature when that lies strictly between `next` and `from`, else its
// smaller one when that does. Later records compare with the changed value.
double PullOntoTransformationTemperature(const CVXGibbs& gibbs, double next, double from);
