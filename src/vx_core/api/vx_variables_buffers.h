#pragma once

/*
 * Variables and buffers: user and string variables, information topics and
 * the export file, region result buffers, states, buffers, functions, tables
 * and arrays.
 * Part of the exported C interface of libvx_core (api/vx_core.h).
 */

#include "vx_base.h"

/* ---- User and string variables ---------------------------------------------
 * A name that begins with "::" addresses the default Gibbs system.
 */

/* 1 with the value of the user variable of the current system; 0 when the
 * variable is unknown or has no value (*value is then untouched). */
VX_EXPORT int VXC_GetVariableValue(const char* name, double* value);
/* 1 with *text pointing at the string variable's text (owned by the system);
 * 0 when it is unknown (*text untouched). Names compare ignoring case. The
 * built-in names io_application_directory, io_working_directory and
 * io_last_file_path give those paths in Latin-1, in one text of the library
 * that the next such call overwrites; a string variable of the same name
 * hides them. */
VX_EXPORT int VXC_GetVariableString(const char* name, char** text);

/* ---- Information topics, export file and line processing -------------------
 * They act on the current node's Gibbs system.
 */

/* Builds the text of an information topic and prints it (a windowed host's
 * receiver hook may take it instead). `text` names the phase of the one-phase
 * topics; for the variable topics (20, 21, 30, 31) `text` is really an array
 * of `option` descriptor pointers, which the call trusts to hold that many
 * entries. `index` is the buffer of topic 21. Without a current system it
 * writes "Select a node first ..." to standard output and answers true. */
VX_EXPORT bool VXC_SendInfoOn(void* receiver, int topic, const char* text, void* unused, int option, int index);
/* Opens the export file, truncating it; an open one is closed first. */
VX_EXPORT bool VXC_OpenExportFileChar(const char* fileName);
/* UTF-8 texts, valid until the next call; empty while no file is open. */
VX_EXPORT const char* VXC_GetExportFileNameChar(void);
VX_EXPORT const char* VXC_GetExportFilePathChar(void);
VX_EXPORT bool VXC_CloseExportFile(void);
/* Leaves the open file empty; false when none is open or it could not be deleted. */
VX_EXPORT bool VXC_ClearExportFile(void);
/* One line laid out by the format. `names` is trusted to be null-terminated
 * or to hold at least as many entries as the format has '%' signs.
 * 1 written, 0 not (no open file, a name that does not evaluate), 8 too few names. */
VX_EXPORT int VXC_FileExportVariables(const char* format, const char* const* names);
/* One line per line of the active buffer; module 0 core, 3 region. The
 * system's state is as before afterwards. */
VX_EXPORT bool VXC_FileExportBufferVariables(const char* format, const char* const* names, int module);
/* Settings reports of the current system; the text stays valid until the
 * next report. */
VX_EXPORT const char* VXC_WriteOutKineticInfoForSimulation(void);
VX_EXPORT const char* VXC_WriteOutKineticInfoForTTPSimulation(void);
VX_EXPORT const char* VXC_WriteOutTTPBufferContents(void);
VX_EXPORT const char* VXC_WriteOutStepInfo(void);
/* Verification records of the current system. Modes: 1 |difference| and
 * 2 |relative deviation| against the thresholds, 10 and 11 the signed values.
 * Print level 100 prints the result of a calculation-state record. Remove and
 * evaluate give 0 for an index outside the records; the calc-state append
 * gives 0 and appends nothing for a count below 1. */
VX_EXPORT int VXC_ClearVerificationRecords(void);
VX_EXPORT int VXC_GetNumVerificationRecords(void);
VX_EXPORT int VXC_AppendVerificationBufferRecord(const char* table, const char* variable, const char* title, int mode,
                                                 double warning, double critical);
VX_EXPORT int VXC_AppendVerificationCalcStateRecord(int count, const char* const* names, const double* expected,
                                                    const char* title, int mode, double warning, double critical);
VX_EXPORT int VXC_RemoveVerificationRecord(int index);
VX_EXPORT int VXC_EvaluateVerificationRecord(int index, int printLevel);
/* Batch runs over up to three nested ranges (dimensions 0 to 2; the reading
 * functions give 0, 0.0 or the empty text outside them). Type 0 kinetics,
 * 1 stepped; storeInStates chooses calculation states over result buffers.
 * The run gives 0 when done, else the result of the point that stopped it
 * (6 for a failed buffer, state or kinetic run, or a step too small for its
 * range). */
VX_EXPORT bool VXC_BatchSetRange(int dimension, double minimum, double maximum, double step, const char* command);
VX_EXPORT double VXC_BatchMin(int dimension);
VX_EXPORT double VXC_BatchMax(int dimension);
VX_EXPORT double VXC_BatchStep(int dimension);
VX_EXPORT const char* VXC_BatchCommand(int dimension);
VX_EXPORT int VXC_BatchIter(int dimension);
VX_EXPORT double VXC_BatchValue(int dimension);
VX_EXPORT int VXC_BatchRun(int type, int storeInStates);
/* Runs the precipitation-kinetics simulation of the current system to the end
 * time; non-zero on success. Always 0 while the kinetic simulation is not part
 * of the library. */
VX_EXPORT int VXC_CalcKineticStepEndTime(double endTime, int unused, int startFlags);
/* Size distribution of a kinetic precipitate as a text file; false for any
 * other phase. The import leaves the distribution unchanged when any line
 * fails. */
VX_EXPORT bool VXC_ExportPrecipitateDistribution(void* phase, const char* fileName);
VX_EXPORT bool VXC_ImportPrecipitateDistribution(void* phase, const char* fileName);
/* The precipitate's composition from its size classes; 0 without precipitates. */
VX_EXPORT int VXC_SetCompositionFromPrecArray(void* phase);
/* Runs one line through the installed line processor: 0 processed, else the
 * interpreter's result (1 while no processor is installed). */
VX_EXPORT int VXCOL_ProcessCommandLineInputNewColineConst(const char* line);

/* ---- Region result buffers ------------------------------------------------- */

/* Null while there is no active region buffer. */
VX_EXPORT void* VXR_GetActiveRegionBufferHandle(void);
VX_EXPORT int VXR_GetNumberOfRegionBufferRecords(void* buffer);
/* 0 on failure. */
VX_EXPORT int VXR_LoadFromRegionBuffer(void* buffer, int record);

/* ---- States, buffers, variables, functions, tables and arrays --------------
 * All act on the current system. An index or handle outside its list answers
 * the failure value and changes nothing: null for name and handle getters, ""
 * for state and buffer names, 0.0 for line values and array cells. A table or
 * array handle counts only while the current or the default system lists it.
 * Names starting "::" address the default system where noted in the engine.
 */

/* The new state's index; -1 when the name exists. */
VX_EXPORT int VXC_CreateNewState(const char* name);
VX_EXPORT int VXC_GetNumStates(void);
VX_EXPORT const char* VXC_GetStateName(int state);
VX_EXPORT int VXC_GetActiveStateHandle(void);

/* The new buffer's index (it becomes active); -1 when the name exists. */
VX_EXPORT int VXC_CreateNewBuffer(const char* name);
/* By name ignoring case; option non-zero asks for the exact name, else a
 * unique prefix counts. -1 when none. */
VX_EXPORT int VXC_GetBufferHandle(const char* name, int option);
VX_EXPORT int VXC_SelectBuffer(int buffer);
VX_EXPORT int VXC_GetActiveBufferHandle(void);
VX_EXPORT int VXC_GetNumBuffers(void);
VX_EXPORT int VXC_GetNumLinesInBuffer(int buffer);
VX_EXPORT const char* VXC_GetBufferName(int buffer);
VX_EXPORT int VXC_SetBufferName(int buffer, const char* name);
VX_EXPORT double VXC_GetBufferLineStepVal(int buffer, int line);
/* Base plus excess temperature of the line, K. */
VX_EXPORT double VXC_GetBufferLineTemperature(int buffer, int line);
/* Always a new array ("" without a comment); free it with delete[]. */
VX_EXPORT char* VXC_GetBufferLineComment(int buffer, int line);
VX_EXPORT int VXC_ClearBufferContent(int buffer);
/* Stores the system as a line ordered by the step value; option non-zero
 * appends instead. */
VX_EXPORT int VXC_StoreStateInBufferLine(int buffer, double stepValue, const char* comment, int option);
VX_EXPORT int VXC_LoadStateFromBufferLine(int buffer, int line);

VX_EXPORT int VXC_GetNumberOfVariables(void);
VX_EXPORT const char* VXC_GetVariableName(int index);
/* Sets or creates the variable; 0 for an empty name or one that names a
 * function or string variable. */
VX_EXPORT int VXC_SetVariableValue(const char* name, double value);

VX_EXPORT int VXC_GetNumberOfStringVariables(void);
VX_EXPORT const char* VXC_GetStringVariableName(int index);
VX_EXPORT int VXC_SetVariableString(const char* name, const char* text);
VX_EXPORT int VXC_IsValidStringVariableName(const char* name);
/* *count: the '%' signs not directly behind a backslash. Always 1. */
VX_EXPORT int VXC_GetNumVarArgs(const char* format, int* count);
/* One argument text per conversion (a null entry ends them early); 1 stored
 * in the target, else 0 and the target unchanged. */
VX_EXPORT int VXC_FormatVariableString(const char* format, char** arguments, const char* target);

VX_EXPORT int VXC_GetNumberOfFunctions(void);
VX_EXPORT const char* VXC_GetFunctionName(int index);
VX_EXPORT int VXC_GetFunctionDataIndex(int index, char** name, char** expression);
VX_EXPORT int VXC_GetFunctionData(const char* name, char** expression, int unused);
VX_EXPORT int VXC_GetFunctionValue(int index, double* value);
/* The new index, or -1 (name taken, or no expression). */
VX_EXPORT int VXC_CreateNewFunction(const char* name, const char* expression);
VX_EXPORT int VXC_SetFunctionData(const char* name, const char* expression);

VX_EXPORT int VXC_GetNumberOfTables(void);
VX_EXPORT void* VXC_GetTableHandle(int index);
VX_EXPORT const char* VXC_GetTableName(void* table);
/* -1 unknown; -2 for a "::" name while a node's own system is current. */
VX_EXPORT int VXC_GetTableIndex(const char* name);
VX_EXPORT int VXC_CreateNewTable(const char* name);
VX_EXPORT int VXC_RemoveTable(void* table);
VX_EXPORT int VXC_GetNumberOfTableRecords(void* table);
VX_EXPORT int VXC_GetTableRecord(void* table, int index, double* x, double* y);
/* Sorted: an equal x takes the new y, else the point goes before the first
 * larger x. Only the low byte of `sorted` counts. */
VX_EXPORT int VXC_AddTableRecord(void* table, double x, double y, int sorted);
VX_EXPORT int VXC_ImportGlobalTable(void* table, const char* file);
VX_EXPORT int VXC_ExportGlobalTable(void* table, const char* file);

VX_EXPORT int VXC_GetNumberOfGlobalArrays(void);
VX_EXPORT void* VXC_GetGlobalArrayHandle(int index);
VX_EXPORT const char* VXC_GetGlobalArrayName(void* array);
VX_EXPORT int VXC_GetGlobalArrayIndex(const char* name);
VX_EXPORT int VXC_CreateNewGlobalArray(const char* name);
VX_EXPORT int VXC_RemoveGlobalArray(void* array);
VX_EXPORT int VXC_GetNumberOfGlobalArrayRows(void* array);
VX_EXPORT int VXC_GetNumberOfGlobalArrayCols(void* array);
VX_EXPORT double VXC_GetGlobalArrayValue(void* array, int row, int column);
/* Grows the array to hold the cell (new cells 0.0); 0 for a negative index
 * or a growth past 10^7 cells. */
VX_EXPORT int VXC_SetGlobalArrayValue(void* array, int row, int column, double value);
VX_EXPORT int VXC_ImportGlobalArray(void* array, const char* file);
VX_EXPORT int VXC_ExportGlobalArray(void* array, const char* file);

/* Prints the text as a Message; with newline the line end is part of the
 * same message. */
VX_EXPORT void VXC_WriteOutString(const char* text, bool newline);
