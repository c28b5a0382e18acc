// A whole-buffer export: about 1000 lines of a Pb-Sn temperature step written
// to the export file, each line loaded back into the system first.
#include "bench_gibbs.h"

#include "gibbs/CVXGibbs.h"
#include "app/CVX_coreApp.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kQuiet = 0x10000;
constexpr int kLines = 1000;

void BM_BufferExport(benchmark::State& state)
{
    if (!vx::bench::linkDefaultSystem(state, "pbsn.tdb", {"PB", "SN"})) return;
    CVXGibbs& g = CVX_coreApp::instance().defaultGibbs;
    g.SetTotalAmountOfElementByName("SN", 0.3, false, 1);
    g.SetTemperature(700.0, true);
    const int buffer = g.CreateNewBuffer("export-bench");
    if (g.CalcEquilibrium(1, kQuiet) > 0 || buffer < 0) {
        state.SkipWithError("Pb-Sn start equilibrium failed");
        return;
    }
    g.SetTemperature(300.0, true);
    g.CalcEquilibrium(1, kQuiet);
    g.CalcEquilibriumStep(1, 0, CVXPhaseHandle(), CVXPhaseHandle(), CVXPhaseHandle(), 0.0, 0.0, 300.0, 700.0,
                          400.0 / kLines, nullptr, nullptr, 0);
    const int lines = g.Buffers[g.ActiveBuffer].GetNumLines();
    QTemporaryDir dir;
    if (!g.OpenExportFile(dir.filePath("bench.txt"), QIODevice::Truncate)) {
        state.SkipWithError("export file cannot be opened");
        return;
    }
    const char* names[] = {"T", "T", nullptr};
    for (auto _ : state) {
        if (!g.FileExportBufferVariables("%s\t%.6e", names, 0)) state.SkipWithError("export failed");
    }
    g.CloseExportFile();
    state.counters["s_per_line"] = benchmark::Counter(static_cast<double>(lines) * static_cast<double>(state.iterations()),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BufferExport)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
