// A temperature step through the two-phase fields of Pb-Sn with the searches
// of the solubility temperatures where phases come and go, and a ten times
// finer variant that shows whether the sorted insert into the buffer grows
// faster than the number of lines.
#include "bench_gibbs.h"

#include "gibbs/CVXGibbs.h"
#include "app/CVX_coreApp.h"
#include "phase/CVXPhase.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int kQuiet = 0x10000;

// Newton iterations of every step, read from the step's status line ("its %ld").
long& stepIterations()
{
    static long count = 0;
    return count;
}

void countIterations(const char* text, bool)
{
    const char* its = text ? std::strstr(text, ", its ") : nullptr;
    long n = 0;
    if (its && std::sscanf(its, ", its %ld", &n) == 1) stepIterations() += n;
}

void BM_TemperatureStep(benchmark::State& state)
{
    if (!vx::bench::linkDefaultSystem(state, "pbsn.tdb", {"PB", "SN"})) return;
    CVX_coreApp& app = CVX_coreApp::instance();
    CVXGibbs& g = app.defaultGibbs;
    const double width = 400.0 / static_cast<double>(state.range(0));
    g.SetTotalAmountOfElementByName("SN", 0.3, false, 1);
    g.SetTemperature(700.0, true);
    if (g.CalcEquilibrium(1, kQuiet) > 0 || g.CreateNewBuffer("bench") < 0) {
        state.SkipWithError("Pb-Sn start equilibrium failed");
        return;
    }
    g.SetTemperature(300.0, true);
    g.CalcEquilibrium(1, kQuiet);
    app.SetStatusHook(&countIterations);
    long lines = 0;
    long searches = 0;
    stepIterations() = 0;
    for (auto _ : state) {
        g.CalcEquilibriumStep(1, 0, CVXPhaseHandle(), CVXPhaseHandle(), CVXPhaseHandle(), 0.0, 0.0, 300.0, 700.0,
                              width, nullptr, nullptr, 0);
        const CVXGibbsResultLines& buffer = g.Buffers[g.ActiveBuffer];
        lines += buffer.GetNumLines();
        for (const QString& comment : buffer.Comments) searches += comment.startsWith("Tsol") ? 1 : 0;
    }
    app.SetStatusHook(nullptr);
    const auto perRun = benchmark::Counter::kAvgIterations;
    state.counters["lines"] = benchmark::Counter(static_cast<double>(lines), perRun);
    state.counters["tsol_searches"] = benchmark::Counter(static_cast<double>(searches), perRun);
    state.counters["newton_iterations"] = benchmark::Counter(static_cast<double>(stepIterations()), perRun);
    // Seconds per stored line and per search.
    const auto inverse = benchmark::Counter::kIsRate | benchmark::Counter::kInvert;
    state.counters["s_per_line"] = benchmark::Counter(static_cast<double>(lines), inverse);
    if (searches > 0) state.counters["s_per_search"] = benchmark::Counter(static_cast<double>(searches), inverse);
}
BENCHMARK(BM_TemperatureStep)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
