// A dry run is what the windowed program's completion does on every key: the
// line is parsed in a fresh deep copy of the base context, whose grammar is
// copied only where the parse walks into it.
#include "io/buffer_sink.h"
#include "io/category.h"
#include "io/sink_manager.h"
#include "parser/Coline.h"
#include "parser/register_commands.h"

#include <benchmark/benchmark.h>

namespace {

void BM_DryRunQuery(benchmark::State& state)
{
    coline2::registerCommands();
    coline2::Coline* engine = coline2::Coline::instance();
    vx::io::Sink* sink = nullptr;
    {
        auto registry = vx::io::SinkManager::instance();
        sink = registry->addSink(new vx::io::BufferSink("bench-coline"));
        registry->addCategory(sink, vx::io::Message | vx::io::Error);
    }
    const QString line = QStringLiteral("query filter=x recurse=yes");
    // Builds the base context once, as the first line of a session does.
    engine->execute(line, coline2::Coline::kDryRun, nullptr, false, false);
    for (auto _ : state) {
        coline2::ParseResult result = engine->execute(line, coline2::Coline::kDryRun, nullptr, false, false);
        benchmark::DoNotOptimize(result.status);
    }
    engine->clearContexts();
    auto registry = vx::io::SinkManager::instance();
    registry->removeSink(sink);
    if (vx::io::Sink* forwarder = registry->findSinkByName("TemporarySinkForColine")) registry->removeSink(forwarder);
}
BENCHMARK(BM_DryRunQuery);

} // namespace
