#include "ChunkedDataStream.h"

#include <QBuffer>
#include <QByteArray>

#include <benchmark/benchmark.h>

namespace {

// Readers call SkipUnknownChunks before every field, and almost every field is
// unframed: this is the cost of finding out that no chunk follows.
void BM_SkipUnknownChunksOnUnframedData(benchmark::State& state)
{
    QByteArray bytes(4096, 'x');
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    QDataStream stream(&device);
    for (auto _ : state) {
        ChunkedDataStream::SkipUnknownChunks(6110047, stream);
        benchmark::DoNotOptimize(device.pos());
    }
}
BENCHMARK(BM_SkipUnknownChunksOnUnframedData);

} // namespace
