#include "bench_support.h"

#include "database/CVXDataMgr.h"

#include <QDir>
#include <QString>

#include <benchmark/benchmark.h>

namespace {

// Opening the large light-alloy database: file search, decoding, about 1700
// statements and the final pass with links. Users wait for this at every
// "open-thermodynamic-database".
void BM_OpenCost507(benchmark::State& state)
{
    const auto dir = vx::bench::testDataSubDir(state, "databases");
    if (!dir) return;
    const QString path = QDir(QString::fromStdString(*dir)).filePath("cost507r.TDB");
    CVXDataMgr manager;
    for (auto _ : state) {
        if (!manager.OpenDatabaseFile(path, CVXDataMgr::Thermodynamic)) {
            state.SkipWithError("cost507r.TDB did not open");
            return;
        }
        benchmark::DoNotOptimize(manager.GetNumPhases());
    }
}
BENCHMARK(BM_OpenCost507)->Name("open cost507r.TDB")->Unit(benchmark::kMillisecond);

} // namespace
