#pragma once

namespace vx::app {

// Asked before a pending stop request breaks off a Newton run of the phase
// solves: true stops, false lets the run go on (the request is then
// withdrawn). The windowed program asks the user; without a hook the answer
// is "stop". The request is checked by isStopConfirmed (app/app_services.h).
using StopConfirmation = bool (*)();

// Null restores the default.
void SetStopConfirmation(StopConfirmation hook);

} // namespace vx::app
