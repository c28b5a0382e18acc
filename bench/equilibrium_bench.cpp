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

// Al-5Mg-1Si (weight %) of COST 507, every phase selected, at 100
// temperatures 1 K apart from 450 to 549 C. Warm: each point starts from the
// converged state of the point 1 K below. Cold: each from fresh start values.
// The time is per point; "unchecked" runs without the global-minimum check.
void BM_Cost507Sweep(benchmark::State& state, bool warm, bool checked)
{
    if (!vx::bench::linkDefaultSystem(state, "cost507r.TDB", {"AL", "MG", "SI"})) return;
    CVXGibbs& g = CVX_coreApp::instance().defaultGibbs;
    g.SetGlobalParameter(27, checked ? 1 : 0);
    g.SetTotalAmountOfElementByName("MG", 5.0, true, 1);
    g.SetTotalAmountOfElementByName("SI", 1.0, true, 1);
    constexpr int kPoints = 100;
    const auto temperature = [](int i) { return 273.15 + 450.0 + i; };
    g.SetTemperature(temperature(0) - 1.0, true);
    g.SetAllStartValues(0);
    if (g.CalcEquilibrium(1, kQuiet) > 0) {
        state.SkipWithError("the first equilibrium failed");
        return;
    }
    long iterations = 0;
    int failures = 0;
    for (auto _ : state) {
        for (int i = 0; i < kPoints; ++i) {
            g.SetTemperature(temperature(i), true);
            if (!warm) g.SetAllStartValues(0);
            failures += g.CalcEquilibrium(1, kQuiet) > 0 ? 1 : 0;
            iterations += g.SolverIterations;
        }
        state.PauseTiming();
        g.SetTemperature(temperature(0) - 1.0, true);
        g.CalcEquilibrium(1, kQuiet);
        state.ResumeTiming();
    }
    const double points = static_cast<double>(state.iterations()) * kPoints;
    state.SetItemsProcessed(static_cast<std::int64_t>(points));
    state.counters["iterations_per_point"] = static_cast<double>(iterations) / points;
    state.counters["failures"] = failures;
    state.counters["s_per_point"] =
        benchmark::Counter(points, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK_CAPTURE(BM_Cost507Sweep, warm, true, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Cost507Sweep, warm_unchecked, true, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Cost507Sweep, cold, false, true)->Unit(benchmark::kMillisecond);

// A temperature step of 200 points over Fe-50Cr (mole %), 500 to 1495 K:
// through the bcc miscibility gap, sigma and the single bcc field.
void BM_CrFeStep(benchmark::State& state)
{
    if (!vx::bench::linkDefaultSystem(state, "crfe.TDB", {"FE", "CR"})) return;
    CVXGibbs& g = CVX_coreApp::instance().defaultGibbs;
    g.SetTotalAmountOfElementByName("CR", 0.5, false, 1);
    g.SetTemperature(1495.0, true);
    g.SetAllStartValues(0);
    if (g.CalcEquilibrium(1, kQuiet) > 0 || g.CreateNewBuffer("bench") < 0) {
        state.SkipWithError("the first equilibrium failed");
        return;
    }
    long lines = 0;
    for (auto _ : state) {
        g.CalcEquilibriumStep(1, 0, CVXPhaseHandle(), CVXPhaseHandle(), CVXPhaseHandle(), 0.0, 0.0, 500.0, 1495.0,
                              5.0, nullptr, nullptr, 0);
        lines += g.Buffers[g.ActiveBuffer].GetNumLines();
    }
    state.counters["lines"] = benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_CrFeStep)->Unit(benchmark::kMillisecond);

// The global-minimum check alone at a converged COST 507 point (Al-5Mg-1Si
// weight %, 500 C): the search of every absent phase at the system's
// potentials and of a second constitution of every stable phase. The first
// pass finds nothing to change, so the state stays converged.
void BM_GlobalMinimumCheck(benchmark::State& state)
{
    if (!vx::bench::linkDefaultSystem(state, "cost507r.TDB", {"AL", "MG", "SI"})) return;
    CVXGibbs& g = CVX_coreApp::instance().defaultGibbs;
    g.SetTotalAmountOfElementByName("MG", 5.0, true, 1);
    g.SetTotalAmountOfElementByName("SI", 1.0, true, 1);
    g.SetTemperature(773.15, true);
    g.SetAllStartValues(0);
    if (g.CalcEquilibrium(1, kQuiet) > 0) {
        state.SkipWithError("the equilibrium failed");
        return;
    }
    int changes = 0;
    for (auto _ : state) {
        // The searches' record of their last potentials is dropped, so
        // every pass searches afresh.
        state.PauseTiming();
        for (CVXPhase* p = g.PhaseList.unchecked(); p; p = p->Next.unchecked()) p->MultiStartTemperature = -1.0;
        state.ResumeTiming();
        changes += g.CheckGlobalMinimum();
    }
    state.counters["changes"] = changes;
}
BENCHMARK(BM_GlobalMinimumCheck)->Unit(benchmark::kMicrosecond);

} // namespace
