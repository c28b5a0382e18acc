#pragma once

#include "database/ThermFktRange.h"

namespace vx::phase {

// The conditions a phase evaluates at, handed down by its Gibbs system so
// that the evaluation need not read them back from the system. Temperature
// and pressure come with every evaluation of the phase's functions
// (CVXPhase::SetTemperaturePressure), so the energy, RT and the parameters
// always belong to one temperature; the element indices and the smallest
// site fraction come whenever the system may have changed them
// (CVXGibbs::HandPhaseConditions).
struct PhaseConditions
{
    double T = 0.0;      // K: the system's temperature with its offset
    double p = 101325.0; // Pa
    double RT = 0.0;     // J/mol
    int NumElements = 0;
    int VacancyIndex = -1;     // -1: none
    int ReferenceElement = -1; // -1: none
    double MinSiteFraction = 1e-64;

    void SetTemperaturePressure(double temperature, double pressure)
    {
        T = temperature;
        p = pressure;
        RT = kThermFktGasConstant * temperature;
    }
    // The element part of `system`; temperature and pressure stay those of
    // the last evaluation.
    void TakeElements(const PhaseConditions& system)
    {
        NumElements = system.NumElements;
        VacancyIndex = system.VacancyIndex;
        ReferenceElement = system.ReferenceElement;
        MinSiteFraction = system.MinSiteFraction;
    }
};

} // namespace vx::phase
