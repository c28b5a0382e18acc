#pragma once

#include <atomic>

// The index of the boundary condition that the cell-simulation commands of the
// legacy command interpreter created last; -1 before the first. The built-in
// variable "last_bc_index" reads it. Constant-initialised, so it is valid
// before any dynamic initialiser runs.
extern std::atomic<int> last_bc_index;
