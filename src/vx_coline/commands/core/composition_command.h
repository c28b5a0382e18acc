#pragma once

#include <memory>

namespace coline2 {
class Command;
}

namespace coline2::command {

// "enter-composition <type> <composition>": sets the overall composition from
// "element=value" pairs in one of six units (mole, weight or u; fraction or
// percent).
std::shared_ptr<Command> enter_composition();

} // namespace coline2::command
