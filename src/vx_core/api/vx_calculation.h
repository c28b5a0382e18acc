#pragma once

/*
 * Calculation: equilibrium, stepped calculations and searches, status,
 * temperature, pressure and time, system and phase quantities, calculation
 * variable names.
 * Part of the exported C interface of libvx_core (api/vx_core.h).
 */

#include "vx_base.h"

/* ---- Equilibrium of the current Gibbs system -----------------------------
 * flags: 0x100 keeps the iteration limit from being raised; 0x10000 quiet,
 * 0x20000 status line only, 0x40000 normal report with the result check,
 * 0x80000 one-line report.
 */

/* The solver status: 0 or -1 converged, > 0 failed (1 also when the system is
 * not linked). A zero low byte of `synchronous` lets the windowed program run
 * the calculation on its worker; the library always runs it on the caller. */
VX_EXPORT int VXC_CalcEquilibrium(int synchronous, int flags);
/* Gives the inactive phases the site fractions that minimise their energy at
 * the current chemical potentials; 1 (0 after an internal error). The
 * argument is not used. */
VX_EXPORT int VXC_SetSiteFractionsByChemPot(int unused);

/* ---- Stepped calculations and searches of the current Gibbs system -------
 * Each runs on the calling thread with the system's stored settings; the
 * busy flag (VXC_IsBusy) is set while it runs. The int arguments are kept
 * for the windowed program's worker threads and are not used here.
 */

/* The stepped calculation of the stored step type (1-6: 1 converged, 0
 * failed; 100 Scheil: 1 when the run ended converged, else 0). */
VX_EXPORT int VXC_CalcEquilibriumStep(int synchronous);
/* 1 when the search target phase is no phase of the system; otherwise the
 * solubility temperature of that phase is searched and the answer is 0 (the
 * search's status is the system's calculation status). */
VX_EXPORT int VXC_CalcSolubilityTemperature(int synchronous);
/* The element content (search element) at which the search target phase is
 * just stable, with the normal report: the search's status (0 or -1 found). */
VX_EXPORT int VXC_CalcSolubilityElementContent(int synchronous);
/* The T0 temperature of the search parent and target phases with the stored
 * offset: the minimiser's status (0 found; 1 when a phase is missing). */
VX_EXPORT int VXC_CalcT0Temperature(int unused);
/* The trap partitions of every precipitation domain. 1. */
VX_EXPORT int VXC_CalcPartitionRatio(void);

/* ---- Calculation status, temperature, pressure and time ------------------
 * The temperature of a system is its base plus its excess temperature (K).
 */

/* The result code of the current system's last equilibrium calculation. */
VX_EXPORT int VXC_GetCalcStatus(void);
/* Sets the base temperature; a non-zero low byte of `update` re-evaluates the
 * system. Answers the molar Gibbs energy. A temperature not above 0 K is
 * refused: nothing changes and VXC_GetLastError tells why. */
VX_EXPORT double VXC_SetTemperature(double T, int update);
/* Base plus excess temperature. */
VX_EXPORT double VXC_GetTemperature(void);
VX_EXPORT double VXC_GetBaseTemperature(void);
VX_EXPORT double VXC_GetExcessTemperature(void);
/* Store the part without re-evaluation; answer the argument. */
VX_EXPORT double VXC_SetBaseTemperature(double T);
VX_EXPORT double VXC_SetExcessTemperature(double T);
/* Sets the pressure (Pa), as VXC_SetTemperature does the temperature. */
VX_EXPORT double VXC_SetPressure(double p, int update);
VX_EXPORT double VXC_GetPressure(void);
VX_EXPORT double VXC_SetSimulationTime(double t);
VX_EXPORT double VXC_GetSimulationTime(void);

/* ---- System quantities of the current Gibbs system ----------------------
 * Element indices must lie in 0 .. VXC_GetNumElements() - 1.
 */

VX_EXPORT double VXC_GetMolarGibbsEnergy(void);
/* The elastic plus the plastic strain rate (1/s). */
VX_EXPORT double VXC_GetEpsDotValue(void);
/* kg/mol. */
VX_EXPORT double VXC_GetMolarMass(void);
/* m^3/mol: with densities in the physical data the amount-weighted sum over
 * the phases, else the system's default molar volume. */
VX_EXPORT double VXC_GetMolarVolume(void);
/* kg per mole of atoms; 0.0 for a handle that is no phase. */
VX_EXPORT double VXC_GetMolarMassOfPhase(void* phase);
VX_EXPORT double VXC_GetMolarVolumeOfPhase(void* phase);
VX_EXPORT double VXC_GetTracerDiffusionCoefficient(int element);
VX_EXPORT double VXC_GetChemicalDiffusionCoefficient(int element, int element2);
VX_EXPORT double VXC_GetIntrinsicDiffusionCoefficient(int element, int element2);
VX_EXPORT double VXC_GetL1kjCoefficient(int element, int element2);
/* J/mol. */
VX_EXPORT double VXC_GetGlobalChemicalPotential(int element);
VX_EXPORT double VXC_GetGlobalReducedChemicalPotential(int element);
VX_EXPORT double VXC_GetExtrapolatedChemPot(int element, double x);
VX_EXPORT double VXC_GetExtrapolatedReducedChemPot(int element, double x);
VX_EXPORT double VXC_GetExtrapolatedX(int element, double mu);
VX_EXPORT double VXC_GetExtrapolatedXReduced(int element, double mu);
VX_EXPORT double VXC_GetDeriveChemPot(int element, int element2);
VX_EXPORT double VXC_GetDeriveChemPot_2(int element, int element2);
VX_EXPORT double VXC_GetReducedDeriveChemPot(int element, int element2);

/* ---- Phase quantities ----------------------------------------------------
 * A null phase prints "invalid phase" (Error) and answers 0; a handle that is
 * no live phase prints "VIRiveva exception: Invalid phase handle" and answers
 * 0.
 */

VX_EXPORT double VXC_GetEquilibriumVacancyConcentration(void* phase);
VX_EXPORT double VXC_GetLatticeVacancyConcentration(void* phase);
VX_EXPORT int VXC_SetLatticeVacancyConcentration(void* phase, double c);
/* Both take `count` values as the phase composition. */
VX_EXPORT int VXC_TransferCompositionIntoPhase(void* phase, const double* values, int count);
VX_EXPORT int VXC_SetPhaseComposition(void* phase, const double* values, int count);
VX_EXPORT double VXC_GetDiffusionMobility(void* phase, int element);
VX_EXPORT double VXC_GetDiffusionCoefficient(void* phase, int element, int element2);
/* J/mol, on any suitable sublattice. */
VX_EXPORT double VXC_GetChemicalPotentialInPhase(void* phase, int element);
VX_EXPORT double VXC_GetExtrapolatedChemPotInPhase(void* phase, int element, double x);
VX_EXPORT double VXC_GetExtrapolatedReducedChemPotInPhase(void* phase, int element, double x);

/* ---- Calculation-variable names ------------------------------------------
 * The lists handed out by VXC_GetCategoryVariables and
 * VXC_ExpandVariableWildcards stay valid until the next call of either.
 */

/* 30. */
VX_EXPORT int VXC_GetNumVariableCategories(void);
/* The code and title (held by the library) of category `index`; false (and
 * nothing stored) outside 0..29. */
VX_EXPORT bool VXC_GetVariableCategory(int index, int* code, const char** title);
/* The variables of a category code, each key followed by one "$*" per index;
 * 105 the user variables, 107 the user functions. Always true. */
VX_EXPORT bool VXC_GetCategoryVariables(int category, int* count, const char*** names);
/* Fills the "*" number `position` (from 0) of the pattern with every index the
 * current system has, keeping the texts that still hold a "*" or that
 * evaluate. False (lists unchanged) for an unknown key, a position without
 * index, or too few "*". */
VX_EXPORT bool VXC_ExpandVariableWildcards(const char* pattern, int position, int* count, const char*** names);
/* The key of the first variable with the code (held by the library), or null. */
VX_EXPORT const char* VXC_VariableName(int code);
/* The code of the first variable whose key starts the name (ignoring case)
 * followed by the end or "$"; 0 for none. */
VX_EXPORT int VXC_VariableCode(const char* name);
/* Evaluates the name on the current system; with `namesOnly` only variable
 * descriptors are taken, with `quiet` a bad name prints nothing. */
VX_EXPORT bool VXC_GetCalcVariable(const char* name, double* value, bool namesOnly, bool quiet);
