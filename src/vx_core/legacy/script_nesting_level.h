#pragma once

#include <atomic>

// How deeply the legacy command interpreter is nested in scripts and in the
// bodies of FOR, WHILE and IF constructs; 0 at the console. The interpreter
// drives it; the print layer folds repeated messages while it is above 0.
// Constant-initialised, so it is valid before any dynamic initialiser runs.
extern std::atomic<int> scriptNestingLevel;
