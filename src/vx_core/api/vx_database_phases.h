#pragma once

/*
 * Databases and phases: phase flags and properties, the phases of the current
 * system, global parameters, function managers, elements and composition,
 * composition tables and files, databases.
 * Part of the exported C interface of libvx_core (api/vx_core.h).
 */

#include "vx_base.h"

/* ---- Phases: flags, kinetic properties; stop request -------------------------
 * A phase handle is checked first: null gives the failure value silently; a
 * handle of a broken phase reports "VIRiveva exception: Invalid phase handle".
 */

/* Sets the bits in the phase's flag word when the low byte of `set` is
 * non-zero, else clears them; 1, or 0 for no phase. */
VX_EXPORT int VXC_SetPhaseFlags(void* phase, int bits, int set);
/* Reads a kinetic property of the phase; code 2: *text points at the
 * precipitate alias (owned by the phase). 1 when served, else 0. */
VX_EXPORT int VXC_GetKineticPropertyFromHandle(void* phase, int code, int* intValue, double* doubleValue,
                                               char** text);
/* Writes a kinetic property of the phase; code 2: the alias becomes `text`.
 * 1 when served, else 0. */
VX_EXPORT int VXC_SetKineticPropertyFromHandle(void* phase, int code, int intValue, double doubleValue,
                                               const char* text);
/* Whether a stop of the current activity was requested. */
VX_EXPORT bool VXC_IsStopActivity(void);

/* ---- Phases of the current Gibbs system ------------------------------------
 * Handles are checked first (see the phase section above): null gives the
 * failure value silently; a handle that is no live phase of any Gibbs system
 * (a removed phase included) reports "VIRiveva exception: Invalid phase
 * handle" and gives the failure value. A live phase of another system (a
 * node's) is served. Names are Latin-1. Indices count the phase list from 0.
 */

VX_EXPORT int VXC_GetNumPhases(void);
/* The phase whose full name matches ignoring case; a unique prefix of a full
 * name or of a precipitate's alias also matches; among several prefix
 * matches only a single exact match counts. Null for none, for an ambiguous
 * prefix and for an empty or null name. */
VX_EXPORT void* VXC_GetPhaseHandleByName(const char* name);
/* Null for a negative index silently; null with the message past the end. */
VX_EXPORT void* VXC_GetPhaseHandleByIndex(int index);
/* The index-th kinetic precipitate; null with the message when none. */
VX_EXPORT void* VXC_GetPrecPhaseHandleByIndex(int index);
/* Null gives the first phase, else the phase after the given one; null at
 * the end and for an invalid handle. */
VX_EXPORT void* VXC_GetNextPhaseHandle(void* phase);
/* The phase a composition set or precipitate was made from; null for none. */
VX_EXPORT void* VXC_GetParentPhaseHandle(void* phase);
/* 1 for a live phase, else 0. */
VX_EXPORT int VXC_IsValidPhaseHandle(void* phase);
VX_EXPORT void* VXC_GetReferencePhaseHandle(void);
VX_EXPORT bool VXC_SetPhaseAsReferencePhase(void* phase);

/* The full name as a new copy (C++ new[]; a C++ host frees it with
 * delete[]); null for no phase or past the end. */
VX_EXPORT char* VXC_GetPhaseName(void* phase);
VX_EXPORT char* VXC_GetPhaseNameFromIndex(int index);

/* A new phase from the given one, null on failure. kind 0 composition set
 * (of the parent when the phase has one), 1 "_S", 2 "_T", 3 "_TS" (1 and 2
 * fail when the suffixed name exists), 10 precipitate "_P<number>". */
VX_EXPORT void* VXC_CreateNewPhaseFrom(void* phase, int kind, int number);
/* A composition set of the top-most parent; both texts are optional. Null
 * when the name exists or the set cannot be made. */
VX_EXPORT void* VXC_CreateNewCompositionSetFrom(void* phase, const char* majorConstituents, const char* name);
/* A precipitate "<name less _S>_P<n>" with the first free n below 100, of the
 * parent when the phase is a precipitate itself; its alias is the given one
 * or its own name, and it has 25 size classes. Null with *error 1051 when
 * all 100 names are taken, 1050 when the creation failed, 0 otherwise (an
 * alias in use is reported). error may be null. */
VX_EXPORT void* VXC_CreateNewPrecipitateFrom(void* phase, int* error, const char* alias);
/* 1 when removed. 0 for a phase with children ("Can not delete phase which
 * has children") and, unless force, for one that is still used ("Can not
 * delete phase which is used:" and the users). */
VX_EXPORT int VXC_RemovePhase(void* phase, int force);

/* Flags (0 for no phase) and amounts (-1.0 for no phase). */
VX_EXPORT int VXC_GetPhaseFlags(void* phase);
VX_EXPORT bool VXC_SetPhaseAmount(void* phase, double amount);
VX_EXPORT bool VXC_SetUPhaseAmount(void* phase, double amount);
VX_EXPORT bool VXC_SetFixedUPhaseAmount(void* phase, double amount);
VX_EXPORT double VXC_GetPhaseAmount(void* phase);
VX_EXPORT double VXC_GetUPhaseAmount(void* phase);
VX_EXPORT double VXC_GetFixedUPhaseAmount(void* phase);
/* Mole fraction of the element in the phase; with weight non-zero its weight
 * percent. -1.0 for no phase or an element outside the system. */
VX_EXPORT double VXC_GetAmountOfElementInPhase(void* phase, int element, int weight);
/* Mole fraction over the phase's substitutional fraction (when positive). */
VX_EXPORT double VXC_GetUFractionOfElementInPhase(void* phase, int element);
/* Divides the amount of every phase without flag bits 0x1 and 0x40 by the
 * sum of the amounts of the phases without bit 0x1 (at least the site
 * fraction floor, global parameter 10). */
VX_EXPORT void VXC_NormalizePhaseAmounts(void);
/* The reference phase takes 1 less the amounts of the other phases. */
VX_EXPORT void VXC_AdjustAmountOfRefPhase(void);
/* The value of the defect-fraction expression; *text (may be null) the
 * expression, owned by the phase. 0.0 and null for no phase. */
VX_EXPORT double VXC_GetStructuralDefectFraction(void* phase, char** text);
VX_EXPORT int VXC_SetStructuralDefectFraction(void* phase, const char* text);
/* The constituents of every sublattice, or the major constituents (options
 * plus bits 2 and 4). Both share one text that the next call of either
 * overwrites; null for no phase. */
VX_EXPORT const char* VXC_GetPhaseConstituents(void* phase);
VX_EXPORT const char* VXC_GetPhaseMajorConstituents(void* phase, int options);
VX_EXPORT bool VXC_SetPhaseMajorConstituents(void* phase, const char* text);
/* New start site fractions, repeated while they change by more than 1e-8
 * (at most six times). */
VX_EXPORT bool VXC_SetPhaseStartValues(void* phase);

/* Element status and sublattices. Element indices are the system's; an index
 * outside them reports "Invalid element" (as does an unknown name) and gives
 * the failure value. Status -1: not a constituent; 0 free; 3 fixed u-fraction. */
VX_EXPORT bool VXC_ExistsElementInPhase(void* phase, const char* element);
VX_EXPORT bool VXC_ExistsElementOnSublattice(void* phase, const char* element, int sublattice);
VX_EXPORT int VXC_GetElementStatusInPhase(void* phase, int element, int* status, double* value);
VX_EXPORT int VXC_SetElementStatusInPhase(void* phase, int element, int status, double value);
/* Every element free (status 0, value 0). 1, or 0 for no phase. */
VX_EXPORT int VXC_SetOrthoEquilibriumConstraints(void* phase);
/* Free, then every substitutional element but the reference element fixed
 * at its u-fraction in the reference phase (null: in the whole system). */
VX_EXPORT int VXC_SetParaEquilibriumConstraints(void* phase, void* referencePhase);
VX_EXPORT int VXC_GetElementSublatticeTypeInPhase(void* phase, int element, int* type);
VX_EXPORT int VXC_GetNumOfSublattices(void* phase);
VX_EXPORT int VXC_GetNumOfSiteFractionVars(void* phase);
/* 0 also for a sublattice outside the phase. */
VX_EXPORT int VXC_GetNumOfElementsOnSublattice(void* phase, int sublattice);
/* -1 for no phase and for positions outside the phase. */
VX_EXPORT int VXC_GetElementIndexOnSiteFractionPos(void* phase, int sublattice, int position);
VX_EXPORT int VXC_GetElementIndexOfSiteFractionVar(void* phase, int variable);
/* 1 with both values; no phase: 0 and both -1; variable out of range: 0,
 * both untouched. */
VX_EXPORT int VXC_GetSublatticeAndPosFromSFVar(void* phase, int variable, int* sublattice, int* position);

/* ---- Global parameters by numeric code --------------------------------------
 * The settings of the current Gibbs system, one setter and one getter per
 * kind. True when the code is known for that kind; an unknown code reports
 * "No such Variable", stores nothing and leaves *out unchanged. No value is
 * range-checked. Code 23 is accepted and ignored. Code 1001 (end temperature)
 * is in degrees Celsius while 1025 is set; 1025 may also be set (truncated)
 * through the double setter. Code 1016 selects heat treatment v of the
 * current system, or -v-1 of the default system for negative v; the getter
 * answers 100000 for none. Handle codes of phases store only live phases
 * (anything else reports the invalid handle and stores null). Code 310 takes
 * and gives an array of one int per element. The function getter's text
 * lives until its next call.
 */
VX_EXPORT bool VXC_SetGlobalParameter(int code, int value);
VX_EXPORT bool VXC_SetGlobalDoubleParameter(int code, double value);
VX_EXPORT bool VXC_SetGlobalHandleParameter(int code, void* value);
VX_EXPORT bool VXC_SetGlobalIndexParameter(int code, int value);
VX_EXPORT bool VXC_SetGlobalFunctionParameter(int code, const char* expression);
VX_EXPORT bool VXC_GetGlobalParameter(int code, int* out);
VX_EXPORT bool VXC_GetGlobalDoubleParameter(int code, double* out);
VX_EXPORT bool VXC_GetGlobalHandleParameter(int code, void** out);
VX_EXPORT bool VXC_GetGlobalIndexParameter(int code, int* out);
VX_EXPORT bool VXC_GetGlobalFunctionParameter(int code, const char** out);

/* ---- Thermodynamic-function managers ------------------------------------
 * A manager handle is the address handed out by VXC_GetThermFktMgrHandle.
 */

/* type 1, 2, 3: the database's function manager of thermodynamic, diffusion
 * or physical data; 10: the phase's own manager; 11, 12: the phase's
 * diffusion or physical parameter manager `index` (null outside the list);
 * any other type null. */
VX_EXPORT void* VXC_GetThermFktMgrHandle(int type, void* phase, int index);
/* The number of functions of the manager; -1 for an unknown handle. */
VX_EXPORT int VXC_GetTFM_NumFunctions(void* manager);
/* The listing of function `index` in one text of the library that the next
 * call overwrites; *phase (when not null) receives the function's phase.
 * Null for an unknown manager or index. */
VX_EXPORT const char* VXC_GetTFM_FunctionData(void* manager, int index, int options, void** phase);
/* kind 2: a new definition (true when it parses); kind 4: an integer that
 * enables (non-zero) or disables the function. False for other kinds. */
VX_EXPORT bool VXC_SetTFM_FunctionData(void* manager, int index, const char* text, int kind);
/* The index of the first function matching the name, constituent text, order
 * and element, or -1. */
VX_EXPORT int VXC_LookupTFM_Function(void* manager, const char* name, const char* constituents, int order,
                                     int element);
/* Appends a database parameter statement (kinds 10, 11, 12 select the
 * thermodynamic, diffusion or physical data first). 1 on success; 0 after
 * printing "error appending function '...'". *error becomes null. */
VX_EXPORT int VXC_AppendTFM_Parameter(const char* statement, int kind, char** error);

/* ---- Elements and composition of the current Gibbs system ----------------
 * Composition types: 1 mole fraction, 2 weight fraction, 3 weight percent,
 * 4 u-fraction, 5 mole percent, 6 u-percent.
 */

VX_EXPORT int VXC_GetNumElements(void);
/* The element's name; null outside 0 .. count - 1. */
VX_EXPORT const char* VXC_GetElement(int index);
/* The element's index, the vacancy's for "SV"; -1 when unknown. */
VX_EXPORT int VXC_GetElementIndex(const char* name);
VX_EXPORT int VXC_GetReferenceElementIndex(void);
/* Makes the element the reference element. 1; 0 for a bad index. */
VX_EXPORT int VXC_SetReferenceElement(int index);
VX_EXPORT int VXC_GetVacancyIndex(void);
VX_EXPORT bool VXC_IsSubstitutionalElement(int index);
/* True when every sublattice of the phase that holds the element holds it
 * alone; a null phase prints "invalid phase". */
VX_EXPORT bool VXC_IsElementStochiometric(void* phase, int index);
/* The value of the name as VXC_GetCalcVariable gives it (both options off);
 * a failed evaluation is not told apart. */
VX_EXPORT double VXC_GetVXVariable(const char* name);
/* The description and unit of a variable; for an unknown name false with
 * "no help text available" and "*none*". */
VX_EXPORT bool VXC_GetCalcVariableHelpText(const char* name, const char** description, const char** unit);
/* 1 with the value of the name on the node's system; 0 for a handle that is
 * no node or a name that cannot be valued. */
VX_EXPORT int VXC_GetCalcVariableFromNodeHandle(void* node, const char* name, double* value);
/* The same for a parsed variable handed out by the engine. */
VX_EXPORT int VXC_GetParsedCalcVarFromNodeHandle(void* node, void* parsedVariable, double* value);
/* Values every variable on every line of the buffer into its column; false
 * when a variable does not parse, a line cannot be loaded or a stop was
 * requested. */
VX_EXPORT bool VXC_GetBufferVariables(const char** variables, double** columns, int count, int buffer);
/* Values every variable (its "%0%" placeholder the class index) over the
 * size classes in use of its precipitate, or over the grain-size classes of
 * its precipitation domain, into its column; false when one cannot be read. */
VX_EXPORT bool VXC_GetParticleArrayVariables(const char** variables, double** columns, int count);
VX_EXPORT bool VXC_GetGrainArrayVariables(const char** variables, double** columns, int count);
/* Element indices below 0 answer false and change nothing. With `weight` the
 * value is in weight percent, else a mole fraction set in adjustment mode
 * `adjust`. A value outside [0, 1] ([0, 100] in weight percent), a content of
 * the reference element where the balance sets it (adjust 1 or 5, weight
 * percent, u-fraction) or contents summing to more than 1 answer false,
 * change nothing and leave the reason in VXC_GetLastError. */
VX_EXPORT bool VXC_SetTotalAmountOfElement(int element, double value, int weight, int adjust);
VX_EXPORT bool VXC_GetTotalAmountOfElement(int element, double* value, int weight);
VX_EXPORT bool VXC_SetTotalUFractionOfElement(int element, double u, int unused);
/* Sets `count` contents as one entry, all or nothing, under the rules above:
 * `type` 1 mole fractions (in adjustment mode `adjust`), 3 weight percents,
 * 4 u-fractions. A content that fits only once a later one has gone down is
 * set after it. Answers -1 when all are set, else the index of the refused
 * content (0 also for null arrays), with nothing changed and the reason in
 * VXC_GetLastError. */
VX_EXPORT int VXC_SetElementContents(int count, const int* elements, const double* values, int type, int adjust);
VX_EXPORT bool VXC_GetTotalUFractionOfElement(int element, double* u);
VX_EXPORT double VXC_GetSubstitutionalElementFraction(void);
/* kind 1 from the weight percents, 2 from the mole fractions. */
VX_EXPORT void VXC_UpdateComposition(int kind);
/* One mole fraction per element. 1. */
VX_EXPORT int VXC_SetGlobalCompositionFromArray(const double* values);
VX_EXPORT int VXC_GetGlobalCompositionIntoArray(double* values);
/* Sets the phase's composition from its parent; 0 for a bad handle. */
VX_EXPORT int VXC_SetCompositionFromParent(void* phase, void* parent, int option);
VX_EXPORT int VXC_SetAllStartValues(int flags);
/* The element's composition-control expression (null for none): true; false
 * for an element out of range. */
VX_EXPORT bool VXC_GetElementCompositionControl(int element, const char** text);
/* Sets the expression, or removes it for null. */
VX_EXPORT bool VXC_SetElementCompositionControl(int element, const char* text);
/* The library keeps no default composition: true. */
VX_EXPORT bool VXC_SaveDefaultComposition(void);

/* ---- Composition tables -------------------------------------------------- */

/* A new table with the current composition becomes the active one. true. */
VX_EXPORT bool VXC_CreateNewCompositionTable(const char* name);
VX_EXPORT int VXC_GetNumberOfCompositionTables(void);
/* 0 out of range; removing the active table activates the one before. 1. */
VX_EXPORT int VXC_RemoveCompositionTable(int index);
/* -1 deactivates; false unless -1 <= index < count. `apply` takes the
 * table's values into the system. */
VX_EXPORT bool VXC_SetActiveCompositionTable(int index, int apply);
VX_EXPORT int VXC_GetActiveCompositionTableIndex(void);
VX_EXPORT int VXC_GetCompositionTableIndex(const char* name);
/* property 1 name (text), 2 convert to type `column`, 3 value of element
 * `column`, 4 reference element `column`; false for a bad table or property. */
VX_EXPORT bool VXC_SetCompositionTableProperty(int table, int property, int column, double value,
                                               const char* text);
VX_EXPORT bool VXC_GetCompositionTableProperty(int table, int property, int* column, double* value,
                                               const char** text);

/* ---- Composition files ---------------------------------------------------- */

/* Writes the current composition to the file; true on success. */
VX_EXPORT bool VXC_SaveComposition(const char* file);
/* Applies the composition of a file; false (nothing changed) for a missing
 * or malformed file. */
VX_EXPORT bool VXC_ReadComposition(const char* file);
/* Prints the contents of a composition file; false when it cannot be opened. */
VX_EXPORT bool VXC_ViewCompositionFile(const char* file);

/* ---- Databases --------------------------------------------------------------
 * Kinds: 1 thermodynamic, 2 diffusion, 3 physical. Record indices outside
 * 0 .. count - 1 answer null or false and store nothing.
 */

VX_EXPORT bool VXC_OpenDatabaseFile(const char* file, int kind, int option);
/* kind > 0: whether the file opens as such a database (nothing kept);
 * kind <= 0: stores 1 or 0 in "test_result" as the file opens; true. */
VX_EXPORT bool VXC_TestExistFile(const char* file, int kind);
/* The open file of the kind in one buffer that the next call overwrites. */
VX_EXPORT const char* VXC_GetOpenDatabaseFileChar(int kind);
/* Reads the selection from the open database of the kind; another kind reads
 * nothing and answers true. */
VX_EXPORT bool VXC_ReadDatabaseFile(int kind, int option, int unused);
VX_EXPORT bool VXC_RemoveDiffusionData(void);
VX_EXPORT bool VXC_RemovePhysicalData(void);
/* True when the selection changed since the last read. */
VX_EXPORT bool VXC_CheckDBReload(void);
VX_EXPORT int VXC_GetNumDBElements(int selectedOnly);
VX_EXPORT int VXC_GetNumDBPhases(int selectedOnly);
VX_EXPORT int VXC_GetDBElementIndex(const char* name);
VX_EXPORT int VXC_GetDBPhaseIndex(const char* name);
/* The record; its first field is the name. */
VX_EXPORT void* VXC_GetDBElement(int index);
VX_EXPORT void* VXC_GetDBPhase(int index);
VX_EXPORT bool VXC_SelectDBElement(int index, int select);
/* Selecting needs a phase the selected elements can form. */
VX_EXPORT bool VXC_SelectDBPhase(int index, int select);
VX_EXPORT bool VXC_IsPhasePossible(const char* phase, char* info);
VX_EXPORT int VXC_SetDefaultReferenceElement(const char* name);
VX_EXPORT int VXC_GetNumPhysicalParameters(void);
VX_EXPORT int VXC_GetPhysicalParameterIndex(const char* name);
VX_EXPORT const char* VXC_GetPhysicalParameterCode(int index);
