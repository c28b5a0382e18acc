#include "CVXString.h"

#include <benchmark/benchmark.h>

// A short Format as the kernel's listings and messages use it: after the
// thread's first call only the result itself is allocated.
static void BM_KernelStringFormatShort(benchmark::State& state)
{
    CVXString s;
    int i = 0;
    for (auto _ : state) {
        s.Format("%s: T = %.2f K, step %d", "FCC_A1", 1273.15, ++i);
        benchmark::DoNotOptimize(s.GetString());
    }
}
BENCHMARK(BM_KernelStringFormatShort);
