// The equilibrium driver on real databases: the phase-addition scan, which
// runs a nested site-fraction solve per candidate phase, and a binary
// two-phase and a ternary three-phase equilibrium from a cold and from a
// warm start.
#include "bench_gibbs.h"

#include "gibbs/CVXGibbs.h"
#include "numerics/CVXSolverWorkArea.h"
#include "app/CVX_coreApp.h"
#include "phase/CVXPhase.h"

#include "kernel_helpers.h"

#include <benchmark/benchmark.h>

#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kQuiet = 0x10000;

// Every phase of NiCrAl entered, only FCC_A1 active, at a Ni-rich
// composition: one scan sets every other phase into the tangent plane of the
// fcc potentials and picks the phase to add.
void BM_PhaseAdditionScan(benchmark::State& state)
{
    if (!vx::bench::linkDefaultSystem(state, "NiCrAl.tdb", {"NI", "AL", "CR"})) return;
    CVXGibbs& g = CVX_coreApp::instance().defaultGibbs;
    CVXPhase* fcc = g.GetPhaseHandleByName("FCC_A1", true).unchecked();
    if (!fcc) {
        state.SkipWithError("FCC_A1 not found");
        return;
    }
    g.SetTotalAmountOfElementByName("AL", 0.12, false, 1);
    g.SetTotalAmountOfElementByName("CR", 0.08, false, 1);
    g.SetTemperature(1273.15, true);
    g.CalcMode = 2;
    int candidates = 0;
    int additions = 0;
    std::vector<double> dx;
    for (auto _ : state) {
        state.PauseTiming();
        candidates = 0;
        for (CVXPhase* p = g.PhaseList.unchecked(); p; p = p->Next.unchecked()) {
            p->flags &= ~static_cast<std::uint32_t>(CVXPhase::FlagSuspended | CVXPhase::FlagDormant |
                                                    CVXPhase::FlagActive | CVXPhase::FlagFixed);
            p->f = 0.0;
            p->SwitchCount = 0;
            if (p != fcc) ++candidates;
        }
        fcc->flags |= CVXPhase::FlagActive;
        fcc->f = 1.0;
        g.ExtraIteration = false;
        g.SelectReferencePhase();
        g.SetupEquilibriumVariables();
        g.CalcGibbsEnergies();
        CVXSolverWorkArea& w = *g.SolverWorkArea;
        double* x = w.Solution.GetData();
        g.GetSystemVector(x);
        g.GetPotentialVector(x);
        dx.assign(static_cast<size_t>(w.Solution.GetSize()), 0.0);
        state.ResumeTiming();
        int n = 0;
        int m = 0;
        additions += g.CheckNewtonStep(x, dx.data(), n, m, 2);
    }
    state.SetItemsProcessed(state.iterations() * candidates);
    state.counters["candidates"] = candidates;
    state.counters["additions"] = benchmark::Counter(additions, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PhaseAdditionScan)->Unit(benchmark::kMicrosecond);

struct EquilibriumPoint
{
    const char* database;
    std::vector<const char*> elements;
    std::vector<std::pair<const char*, double>> contents; // mole fractions
    double T;                                             // K
};

// Pb-Sn at x_Sn = 0.2 and 550 K, inside LIQUID + FCC_A1.
const EquilibriumPoint kPbSn{"pbsn.tdb", {"PB", "SN"}, {{"SN", 0.2}}, 550.0};
// Fe-1Cr-2C (mole %) at 900 K, inside the three-phase field of ferrite,
// graphite and M7C3.
const EquilibriumPoint kFeCrC{"ccrfe.TDB", {"FE", "CR", "C"}, {{"CR", 0.01}, {"C", 0.02}}, 900.0};

// Cold: all start values set before every run. Warm: the converged state of
// the run before, with the temperature moved by 1 K.
void BM_Equilibrium(benchmark::State& state, const EquilibriumPoint& point, bool warm)
{
    if (!vx::bench::linkDefaultSystem(state, point.database, point.elements)) return;
    CVXGibbs& g = CVX_coreApp::instance().defaultGibbs;
    for (const auto& [element, amount] : point.contents) g.SetTotalAmountOfElementByName(element, amount, false, 1);
    g.SetTemperature(point.T, true);
    g.SetAllStartValues(0);
    if (g.CalcEquilibrium(1, kQuiet) > 0) {
        state.SkipWithError("the first equilibrium failed");
        return;
    }
    long iterations = 0;
    int failures = 0;
    double T = point.T;
    for (auto _ : state) {
        if (warm) {
            T = T == point.T ? point.T + 1.0 : point.T;
            g.SetTemperature(T, true);
        } else {
            state.PauseTiming();
            g.SetAllStartValues(0);
            state.ResumeTiming();
        }
        failures += g.CalcEquilibrium(1, kQuiet) > 0 ? 1 : 0;
        iterations += g.SolverIterations;
    }
    state.counters["iterations"] =
        benchmark::Counter(static_cast<double>(iterations), benchmark::Counter::kAvgIterations);
    state.counters["failures"] = failures;
}
BENCHMARK_CAPTURE(BM_Equilibrium, pbsn_cold, kPbSn, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Equilibrium, pbsn_warm, kPbSn, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Equilibrium, ccrfe_cold, kFeCrC, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Equilibrium, ccrfe_warm, kFeCrC, true)->Unit(benchmark::kMicrosecond);

} // namespace
