#pragma once

#include "exceptions.h"

namespace common::exc {

// operator<< on a node whose content is fixed by its constructor.
VX_DECLARE_EXCEPTION(NoShiftOperatorException);

// A command's helper callable (phase functors, database readers, conditions)
// could not do its work.
VX_DECLARE_EXCEPTION(FunctorException);

// Positional formatting of the command layer: an argument index marker that
// is missing or malformed, and a format that does not fit its argument.
VX_DECLARE_EXCEPTION(InvalidFormatStringIdx);
VX_DECLARE_EXCEPTION(InvalidFormatString);

} // namespace common::exc
