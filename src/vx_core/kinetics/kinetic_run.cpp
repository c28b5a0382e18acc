#include "kinetics/kinetic_run.h"

namespace vx::kinetics {

int CalcKineticStepEndTime(CVXGibbs& /*system*/, double /*endTime*/, int /*synchronous*/, int /*flags*/) { return 0; }

} // namespace vx::kinetics
