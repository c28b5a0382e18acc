#include "parser/Tokenizer.h"

#include <benchmark/benchmark.h>

#include <QString>

// An 80-character command line with what script lines carry: "=" pairs, a
// quoted value, parentheses, an inline hint and a trailing comment.
static void BM_TokenizeCommandLine(benchmark::State& state)
{
    static constexpr char kLine[] =
        "set-step-option type=temperature range=(600,1200) \"x y\" $(hint)$ 25 $ rest ends.";
    static_assert(sizeof(kLine) - 1 == 80);
    const QString line = QString::fromLatin1(kLine);
    for (auto _ : state) benchmark::DoNotOptimize(coline2::tokenize(line, true));
    state.SetBytesProcessed(state.iterations() * line.size());
}
BENCHMARK(BM_TokenizeCommandLine);
