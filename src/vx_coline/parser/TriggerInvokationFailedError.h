#pragma once

#include "exceptions.h"

namespace common::exc {

// A node's named trigger was called with parameters of another kind than it
// was installed for ("Can't invoke trigger with given parameters!").
VX_DECLARE_EXCEPTION(TriggerInvokationFailedError);

} // namespace common::exc
