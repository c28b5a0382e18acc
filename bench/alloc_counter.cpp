#include "alloc_counter.h"

#include <atomic>
#include <cstddef>

#ifndef VX_NO_ALLOC_COUNTER
extern "C" void* __libc_malloc(std::size_t size);
#endif

namespace {

std::atomic<long>& counter()
{
    static std::atomic<long> count{0};
    return count;
}

} // namespace

#ifndef VX_NO_ALLOC_COUNTER
// Replaces the C library's malloc for this program only; every other
// allocation function of the library still works on the same heap. A
// sanitizer runtime owns malloc itself, so sanitized builds leave it alone.
extern "C" void* malloc(std::size_t size)
{
    counter().fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}
#endif

namespace vx::bench {

long allocationCount() { return counter().load(std::memory_order_relaxed); }

void reportAllocations(benchmark::State& state, long before)
{
#ifdef VX_NO_ALLOC_COUNTER
    (void)before;
    state.SetLabel("allocations n/a");
#else
    state.counters["allocations"] = benchmark::Counter(
        double(allocationCount() - before), benchmark::Counter::kAvgIterations);
#endif
}

} // namespace vx::bench
