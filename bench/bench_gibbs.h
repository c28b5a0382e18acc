#pragma once

#include <benchmark/benchmark.h>

#include <vector>

namespace vx::bench {

// Resets the kernel and reads a database of the test data into the default
// Gibbs system with the named elements selected (VA always; all when none
// are named; the first named one becomes the reference element) and the
// named phases (every phase of the database when none are named: an open
// selects nothing). False after skipping the benchmark.
bool linkDefaultSystem(benchmark::State& state, const char* file,
                       const std::vector<const char*>& elements = {}, const std::vector<const char*>& phases = {});

} // namespace vx::bench
