#pragma once

namespace vx::gibbs {

// Asked before a pending stop request breaks off a Newton run of the phase
// solves: true stops, false lets the run go on (the request is then
// withdrawn). The windowed program asks the user; without a hook the answer
// is "stop".
using StopConfirmation = bool (*)();

// Null restores the default.
void SetStopConfirmation(StopConfirmation hook);
// False when no stop is pending or the hook declined it (which clears the
// request); true when the run must stop.
bool IsStopConfirmed();

} // namespace vx::gibbs
