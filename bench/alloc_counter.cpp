#include "alloc_counter.h"

#include <atomic>
#include <cstddef>

extern "C" void* __libc_malloc(std::size_t size);

namespace {

std::atomic<long>& counter()
{
    static std::atomic<long> count{0};
    return count;
}

} // namespace

// Replaces the C library's malloc for this program only; every other
// allocation function of the library still works on the same heap.
extern "C" void* malloc(std::size_t size)
{
    counter().fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}

namespace vx::bench {

long allocationCount() { return counter().load(std::memory_order_relaxed); }

void reportAllocations(benchmark::State& state, long before)
{
    state.counters["allocations"] = benchmark::Counter(
        double(allocationCount() - before), benchmark::Counter::kAvgIterations);
}

} // namespace vx::bench
