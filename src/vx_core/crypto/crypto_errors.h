#pragma once

#include "exceptions.h"

namespace common::exc {

// Protected data whose algorithm or key this process does not have.
VX_DECLARE_EXCEPTION(KeyNotFoundError);

} // namespace common::exc
