// Every Newton iteration of an equilibrium evaluates all phases and their
// chemical potentials; every new temperature evaluates all their functions.
#include "alloc_counter.h"
#include "bench_gibbs.h"
#include "bench_support.h"

#include "database/CVXDataMgr.h"
#include "gibbs/CVXGibbs.h"
#include "app/CVX_coreApp.h"
#include "phase/CVXPhase.h"

#include <benchmark/benchmark.h>

#include <QString>

#include <string>

namespace {

int PhaseCount(const CVXGibbs& gibbs)
{
    int count = 0;
    for (CVXPhase* p = gibbs.PhaseList.unchecked(); p; p = p->Next.unchecked()) ++count;
    return count;
}

void BM_SetTemperatureAndPressure(benchmark::State& state)
{
    if (!vx::bench::linkDefaultSystem(state, "alcrni.tdb")) return;
    CVXGibbs& gibbs = CVX_coreApp::instance().defaultGibbs;
    // Two temperatures in turn, so that every call evaluates again.
    const double temperatures[2] = {1000.0, 1000.5};
    int turn = 0;
    const long before = vx::bench::allocationCount();
    for (auto _ : state) {
        gibbs.SetTemperatureAndPressure(temperatures[turn ^= 1], gibbs.Pressure, 2);
        benchmark::ClobberMemory();
    }
    vx::bench::reportAllocations(state, before);
    state.counters["phases"] = PhaseCount(gibbs);
}
BENCHMARK(BM_SetTemperatureAndPressure);

void BM_EnergiesAndPotentials(benchmark::State& state)
{
    if (!vx::bench::linkDefaultSystem(state, "alcrni.tdb")) return;
    CVXGibbs& gibbs = CVX_coreApp::instance().defaultGibbs;
    gibbs.Temperature = 1000.0;
    gibbs.CalcGibbsEnergies();
    gibbs.UpdatePhaseChemicalPotentials();
    const long before = vx::bench::allocationCount();
    for (auto _ : state) {
        gibbs.CalcGibbsEnergies();
        gibbs.UpdatePhaseChemicalPotentials();
        benchmark::DoNotOptimize(gibbs.SystemGibbsEnergy);
    }
    vx::bench::reportAllocations(state, before);
    state.counters["phases"] = PhaseCount(gibbs);
}
BENCHMARK(BM_EnergiesAndPotentials);

// A new temperature set with update on Al-Cr-Ni with its fcc mobilities: the
// energies, the potentials and the mobility and physical sums of every phase.
void BM_SetTemperatureWithMobilities(benchmark::State& state)
{
    if (!vx::bench::linkDefaultSystem(state, "NiCrAl.tdb", {"NI", "AL", "CR"})) return;
    const auto dir = vx::bench::testDataSubDir(state, "databases");
    CVXDataMgr& data = CVX_coreApp::instance().dataMgr;
    if (!dir || !data.OpenDatabaseFile(QString::fromStdString(*dir + "/NiCrAl.tdb"), CVXDataMgr::Diffusion) ||
        !data.DoOpenReadFile(CVXDataMgr::Diffusion, 0)) {
        state.SkipWithError("NiCrAl.tdb mobilities could not be read");
        return;
    }
    CVXGibbs& gibbs = CVX_coreApp::instance().defaultGibbs;
    const double temperatures[2] = {1000.0, 1000.5};
    int turn = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(gibbs.SetTemperature(temperatures[turn ^= 1], true));
    }
    state.counters["phases"] = PhaseCount(gibbs);
}
BENCHMARK(BM_SetTemperatureWithMobilities);

} // namespace
