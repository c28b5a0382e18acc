#pragma once

// The phase argument of exports that work on the phase itself: a null handle
// is an error of the caller ("invalid phase"), anything else must be a live
// phase of a registered Gibbs system.

#include "gibbs/CVXGibbs.h"
#include "phase/CVXPhase.h"

namespace vx::api {

// Raises InvalidObjectException ("invalid phase") for null. A handle that is no
// live phase has been reported by the phase check and gives null, so a stale
// or foreign pointer is never followed.
inline CVXPhase* plainPhase(void* handle)
{
    const CVXPhaseHandle given(static_cast<CVXPhase*>(handle));
    given.check();
    return CVXGibbs::GetCheckedPhase(given.unchecked()).unchecked();
}

} // namespace vx::api
