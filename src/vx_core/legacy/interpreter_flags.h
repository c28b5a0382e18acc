#pragma once

// Process-wide state of the numeric-code interpreter that the command
// language and the calculation commands share with it. The interpreter keeps
// its module in step with the engine's (VXCOL_UseModul) and honours the
// engine's stop request between script lines.

namespace legacy {

// The two codes last passed to VXCOL_UseModul (core 0, sim 1, monte 2,
// region 3); both 0 at start.
struct ModuleCodes
{
    int module = 0;
    int previousModule = 0;
};
ModuleCodes moduleCodes();

// Set by the engine's stop request; the script runner clears it after a script.
bool isScriptStopRequested();
void setScriptStopRequested(bool requested);

} // namespace legacy

// Whether a host allowed calculations on worker threads (VXCOL_SetAllowThreads);
// false at start. Calculation commands pass its negation as their synchronous
// switch.
bool GetAllowThreads();
