#include "legacy/script_nesting_level.h"

constinit std::atomic<int> scriptNestingLevel{0};
