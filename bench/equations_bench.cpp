// Every Newton iteration of an equilibrium assembles the residuals and the
// Jacobian of all phases; every candidate of the phase-addition scan puts one
// phase into the tangent plane of the system's potentials.
#include "alloc_counter.h"
#include "bench_gibbs.h"

#include "gibbs/CVXGibbs.h"
#include "numerics/CVXSolverWorkArea.h"
#include "app/CVX_coreApp.h"
#include "phase/CVXPhase.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// The default system linked to a database of the test data with all its
// elements selected and every phase active; false after skipping.
bool LinkAllActive(benchmark::State& state, const char* file)
{
    if (!vx::bench::linkDefaultSystem(state, file)) return false;
    CVX_coreApp& app = CVX_coreApp::instance();
    CVXGibbs& g = app.defaultGibbs;
    for (CVXPhase* p = g.PhaseList.unchecked(); p; p = p->Next.unchecked())
        p->flags = (p->flags & ~(CVXPhase::FlagSuspended | CVXPhase::FlagDormant)) | CVXPhase::FlagActive;
    g.SetupEquilibriumVariables();
    g.CalcGibbsEnergies();
    return true;
}

void BM_AddResidualsAndJacobian(benchmark::State& state, const char* file)
{
    if (!LinkAllActive(state, file)) return;
    CVXGibbs& g = CVX_coreApp::instance().defaultGibbs;
    CVXSolverWorkArea& w = *g.SolverWorkArea;
    const int n = g.NumPrimaryUnknowns + g.NumMultipliers + g.NumSignUnknowns;
    if (n > w.Jacobian.GetSize()) {
        state.SkipWithError("work area smaller than the equation system");
        return;
    }
    const long before = vx::bench::allocationCount();
    for (auto _ : state) {
        g.AssembleResiduals(w.Residuals.GetData(), n);
        g.AssembleJacobian(w.Jacobian.Rows(), n);
        benchmark::ClobberMemory();
    }
    vx::bench::reportAllocations(state, before);
    state.counters["unknowns"] = n;
}
BENCHMARK_CAPTURE(BM_AddResidualsAndJacobian, alcrni, "alcrni.tdb");
BENCHMARK_CAPTURE(BM_AddResidualsAndJacobian, ccrfe, "ccrfe.TDB");

void BM_SetSFWithChemPotPhaseLocal(benchmark::State& state, const char* name, double al, double cr)
{
    if (!LinkAllActive(state, "alcrni.tdb")) return;
    CVXGibbs& g = CVX_coreApp::instance().defaultGibbs;
    CVXPhase* phase = g.GetPhaseHandleByName(name, true).unchecked();
    if (!phase) {
        state.SkipWithError("phase not found");
        return;
    }
    // The tangent plane of the phase itself at a composition in its field.
    myCArray<double> c;
    c.SetSize(g.GetNumElements());
    for (int i = 0; i < c.GetSize(); ++i) c[i] = 0.0;
    c[g.GetElementIndex("AL")] = al;
    c[g.GetElementIndex("CR")] = cr;
    c[g.GetElementIndex("NI")] = 1.0 - al - cr;
    if (phase->SetComp(c, 0) != 0) {
        state.SkipWithError("composition not reached");
        return;
    }
    phase->CalcGibbsEnergy(2);
    phase->UpdateChemicalPotentials();
    for (int i = 0; i < g.SystemChemicalPotentials.GetSize(); ++i)
        g.SystemChemicalPotentials[i] = phase->ChemicalPotentials[i];
    int failures = 0;
    for (auto _ : state) {
        state.PauseTiming();
        phase->SetStartValues();
        for (int s = 0; s < phase->SublatticeMultipliers.GetSize(); ++s) phase->SublatticeMultipliers[s] = 0.0;
        state.ResumeTiming();
        failures += phase->SetSFWithChemPot(0) > 0 ? 1 : 0;
    }
    state.counters["failures"] = failures;
}
BENCHMARK_CAPTURE(BM_SetSFWithChemPotPhaseLocal, B2, "B2", 0.35, 0.1);
BENCHMARK_CAPTURE(BM_SetSFWithChemPotPhaseLocal, L12_FCC, "L12_FCC", 0.2, 0.08);

} // namespace
