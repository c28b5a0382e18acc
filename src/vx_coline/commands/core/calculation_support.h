#pragma once

#include "legacy/interpreter_flags.h"
#include "parser/Coline.h"

namespace coline2::command {

inline constexpr double kCelsiusOffset = 273.15;

// The calculations run on the calling thread unless a host has allowed
// worker threads (the library computes on the calling thread either way).
inline int synchronousSwitch()
{
    return GetAllowThreads() ? 0 : 1;
}

// Suggesters are asked while a line is being handled; outside one the
// engine's "Stack is empty." error leaves the suggester.
inline void requireLineContext()
{
    static_cast<void>(Coline::instance()->currentContext());
}

} // namespace coline2::command
