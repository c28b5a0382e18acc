// The print layer sits on every message path of the engine.
#include "io/buffer_sink.h"
#include "io/category.h"
#include "io/print.h"
#include "io/sink_manager.h"
#include "legacy/script_nesting_level.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using namespace vx::io;

// Registers buffer sinks that receive Message for the life of a benchmark.
class BufferSinks
{
public:
    explicit BufferSinks(int count)
    {
        auto registry = SinkManager::instance();
        for (int i = 0; i < count; ++i) {
            auto* sink = static_cast<BufferSink*>(registry->addSink(new BufferSink("bench-" + std::to_string(i))));
            registry->addCategory(sink, Message);
            sinks_.push_back(sink);
        }
    }
    ~BufferSinks()
    {
        auto registry = SinkManager::instance();
        for (BufferSink* sink : sinks_) registry->removeSink(sink);
    }
    BufferSinks(const BufferSinks&) = delete;
    BufferSinks& operator=(const BufferSinks&) = delete;

    // Buffers grow without limit; emptied now and then, inside the timing,
    // at a small amortised cost.
    void trim(benchmark::IterationCount iteration)
    {
        if (iteration % 4096 != 0) return;
        for (BufferSink* sink : sinks_) sink->clear();
    }

private:
    std::vector<BufferSink*> sinks_;
};

void BM_PrintToBufferSinks(benchmark::State& state)
{
    BufferSinks sinks(static_cast<int>(state.range(0)));
    scriptNestingLevel = 0;
    benchmark::IterationCount i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(print(Message, "Temperature ", 1273, endl));
        sinks.trim(++i);
    }
}
BENCHMARK(BM_PrintToBufferSinks)->Arg(1)->Arg(4);

// Inside a script every repeat after the first is folded: counted, not delivered.
void BM_PrintFoldedRepeat(benchmark::State& state)
{
    BufferSinks sinks(1);
    scriptNestingLevel = 1;
    print(Message, "*** warning *** no convergence", endl);
    for (auto _ : state) benchmark::DoNotOptimize(print(Message, "*** warning *** no convergence", endl));
    // Releases the pending count before the level drops.
    print(Debug, flush);
    scriptNestingLevel = 0;
}
BENCHMARK(BM_PrintFoldedRepeat);

// No sink routes Debug: the cost of a message nobody listens to.
void BM_PrintUnrouted(benchmark::State& state)
{
    scriptNestingLevel = 0;
    for (auto _ : state) benchmark::DoNotOptimize(print(Debug, "step ", 17, " residual ", 42, endl));
}
BENCHMARK(BM_PrintUnrouted);

} // namespace
