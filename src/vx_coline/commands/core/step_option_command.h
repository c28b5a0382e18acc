#pragma once

#include <memory>

namespace coline2 {
class Command;
}

namespace coline2::command {

// "set-step-option": one setting of the stepped and Scheil calculations of
// the current Gibbs system per line (type, range, flags, step element and
// temperature, followed phases, T0 offset, Scheil back diffusion, minimum
// liquid fraction, maximum temperature step).
std::shared_ptr<Command> set_step_option();

} // namespace coline2::command
