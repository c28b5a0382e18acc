// The kinetic step evaluates its parameter expressions at every step, so
// evaluation must stay cheap and must not allocate.
#include "expr/CVXFunction.h"
#include "expr/EvaluationContext.h"

#include "kernel_helpers.h"

#include "alloc_counter.h"

#include <benchmark/benchmark.h>

#include <utility>
#include <vector>

namespace {

// A system that knows a few user variables, found without allocating.
class VariablesContext : public core::expr::EvaluationContext
{
public:
    explicit VariablesContext(std::vector<std::pair<const char*, double>> variables)
        : variables_(std::move(variables))
    {
    }

    bool UserVariable(const char* name, double& value) override
    {
        for (const auto& [n, v] : variables_) {
            if (CompareNoCase(n, name) == 0) {
                value = v;
                return true;
            }
        }
        return false;
    }

private:
    std::vector<std::pair<const char*, double>> variables_;
};

VariablesContext& precipitateContext()
{
    static VariablesContext context({{"ESM$FCC_A1", 0.35}, {"BV$FCC_A1", 2.54e-10}});
    return context;
}

VariablesContext& fiveVariableContext()
{
    static VariablesContext context({{"a", 1.5}, {"b", 2.0}, {"c", 3.0}, {"d", 4.0}, {"e", 0.5}});
    return context;
}

constexpr const char* kPrecipitateText = "(0.25)*ESM$@*pow(BV$@;3)*na";
constexpr const char* kFiveVariableText = "a*b + c/d - e^2 + min(a;e)*exp(-b/c)";

// Runs `body` in the benchmark loop and reports the allocations per iteration.
template <class Body> void CountingAllocations(benchmark::State& state, Body body)
{
    const long before = vx::bench::allocationCount();
    for (auto _ : state) body();
    vx::bench::reportAllocations(state, before);
}

void Evaluate(benchmark::State& state, VariablesContext& context, const char* text)
{
    CVXFunction f;
    f.Substitution = "FCC_A1";
    if (!f.SetFuncDesc(text, &context, true)) {
        state.SkipWithError("expression does not compile");
        return;
    }
    CountingAllocations(state, [&f] { benchmark::DoNotOptimize(f.GetCurrentValue(true)); });
}

void BM_EvaluatePrecipitateExpression(benchmark::State& state)
{
    Evaluate(state, precipitateContext(), kPrecipitateText);
}
BENCHMARK(BM_EvaluatePrecipitateExpression);

void BM_EvaluateFiveVariableExpression(benchmark::State& state)
{
    Evaluate(state, fiveVariableContext(), kFiveVariableText);
}
BENCHMARK(BM_EvaluateFiveVariableExpression);

void BM_CompilePrecipitateExpression(benchmark::State& state)
{
    CVXFunction f;
    f.Substitution = "FCC_A1";
    CountingAllocations(state, [&f] {
        benchmark::DoNotOptimize(f.SetFuncDesc(kPrecipitateText, &precipitateContext(), true));
    });
}
BENCHMARK(BM_CompilePrecipitateExpression);

} // namespace
