#pragma once

#include "exceptions.h"

namespace common::exc {

// Protected data whose algorithm or key this process does not have.
VX_DECLARE_EXCEPTION(KeyNotFoundError);

// Protected data that fail their integrity check: a wrong key or a changed,
// cut or malformed file. No deciphered byte is delivered after this error.
VX_DECLARE_EXCEPTION(DecryptionError);

} // namespace common::exc
