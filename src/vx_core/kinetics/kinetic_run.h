#pragma once

// The entry of a precipitation-kinetics run of a Gibbs system.

class CVXGibbs;

namespace vx::kinetics {

// Runs the kinetic simulation of `system` up to endTime (s) with the run
// flags; the result of the run, 0 when it failed. The library runs in the
// calling thread whatever the synchronous switch says. The simulation comes
// with its own subsystem; until then no run can be made and every request
// fails.
int CalcKineticStepEndTime(CVXGibbs& system, double endTime, int synchronous, int flags);

} // namespace vx::kinetics
