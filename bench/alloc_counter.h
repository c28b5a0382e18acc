#pragma once

#include <benchmark/benchmark.h>

namespace vx::bench {

// Heap blocks the benchmark program has taken so far. Counted at malloc, so
// the allocations of Qt's containers are seen as well as operator new.
long allocationCount();

// Sets the counter "allocations" to the blocks taken per iteration since
// `before`. Builds without the counter (sanitized ones) label the run
// "allocations n/a" instead.
void reportAllocations(benchmark::State& state, long before);

} // namespace vx::bench
