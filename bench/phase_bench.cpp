// A phase's Gibbs energy with all derivatives is evaluated for every phase in
// every Newton iteration of an equilibrium; it must not allocate.
#include "alloc_counter.h"
#include "bench_support.h"

#include "database/CVXDataMgr.h"
#include "database/TThermFktMgr.h"
#include "gibbs/CVXGibbs.h"
#include "phase/CVXPhase.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// One phase of a real database, set up and linked as the system's linking
// does, in a system of the given elements (the vacancy added).
struct DatabasePhase
{
    CVXDataMgr data;
    CVXGibbs gibbs;
    std::unique_ptr<CVXPhase> phase;

    bool Create(const std::string& file, const std::vector<const char*>& elements, const char* name)
    {
        if (!data.OpenDatabaseFile(QString::fromStdString(file), CVXDataMgr::Thermodynamic)) return false;
        gibbs.Elements.SetSize(0);
        std::vector<const char*> all = elements;
        all.insert(all.begin(), "VA");
        for (const char* element : all) {
            const int index = data.GetElementIndex(element);
            if (index < 0) return false;
            gibbs.Elements.SetAtGrow(gibbs.Elements.GetSize(), *data.GetElement(index));
        }
        gibbs.VacancyIndex = gibbs.GetElementIndex("VA");
        gibbs.ReferenceElement = gibbs.GetElementIndex(elements.front());
        gibbs.Temperature = 1000.0;
        const int index = data.FindDBPhase(name, false);
        if (index < 0) return false;
        phase = std::make_unique<CVXPhase>(&gibbs);
        if (phase->SetupFromDBPhase(*data.GetPhase(index), &data, &gibbs) != 0) return false;
        phase->ThermFunctions = data.GetPhaseFunctionManager(phase.get(), nullptr).release();
        if (!phase->ThermFunctions) return false;
        phase->SetupMagneticModel();
        phase->SetupPhase(0);
        phase->SetupVariableIndex(0);
        if (phase->LinkFunctions(&data, &gibbs) < 0) return false;
        phase->SetTemperaturePressure(gibbs.Temperature, gibbs.Pressure, 2);
        phase->SetStartValues();
        // Ordered start: the sublattices differ, so that no term vanishes.
        if (phase->GetNumSublattices() > 1 && phase->NumConstituentsOn[0] > 1) {
            phase->y(0, 0) += 0.1;
            phase->y(0, 1) -= 0.1;
        }
        return true;
    }
};

void EvaluatePhase(benchmark::State& state, const char* file, std::vector<const char*> elements, const char* name)
{
    const auto dir = vx::bench::testDataSubDir(state, "databases");
    if (!dir) return;
    DatabasePhase db;
    if (!db.Create(*dir + "/" + file, elements, name)) {
        state.SkipWithError((std::string(name) + " of " + file + " could not be set up").c_str());
        return;
    }
    CVXPhase& phase = *db.phase;
    phase.CalcGibbsEnergy(2);
    const long before = vx::bench::allocationCount();
    for (auto _ : state) {
        phase.CalcGibbsEnergy(2);
        benchmark::DoNotOptimize(phase.gm);
    }
    vx::bench::reportAllocations(state, before);
    state.counters["unknowns"] = phase.NumConstituents;
    state.counters["parameters"] = phase.ThermFunctions->GetSize();
}

void BM_CalcGibbsEnergyB2(benchmark::State& state) { EvaluatePhase(state, "alcrni.tdb", {"NI", "AL", "CR"}, "B2"); }
BENCHMARK(BM_CalcGibbsEnergyB2);

void BM_CalcGibbsEnergyL12(benchmark::State& state)
{
    EvaluatePhase(state, "alcrni.tdb", {"NI", "AL", "CR"}, "L12_FCC");
}
BENCHMARK(BM_CalcGibbsEnergyL12);

void BM_CalcGibbsEnergyFccFiveElements(benchmark::State& state)
{
    EvaluatePhase(state, "cost507r.TDB", {"AL", "CU", "MG", "SI", "ZN"}, "FCC_A1");
}
BENCHMARK(BM_CalcGibbsEnergyFccFiveElements);

} // namespace
