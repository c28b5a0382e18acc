#include "legacy/last_bc_index.h"

constinit std::atomic<int> last_bc_index{-1};
