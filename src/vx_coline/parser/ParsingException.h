#pragma once

#include "exceptions.h"

namespace common::exc {

// Base of the errors raised while a command line is parsed; the errors of a
// particular grammar part derive from it beside the code that raises them.
VX_DECLARE_EXCEPTION(ParsingException);

// A node that does not belong to a parsing context's grammar tree.
VX_DECLARE_EXCEPTION(ElementNotInContextException);

// A read or removal on an empty stack of the engine or of a parsing context.
VX_DECLARE_EXCEPTION(StackEmptyException);

} // namespace common::exc
