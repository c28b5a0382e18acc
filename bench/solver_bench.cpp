#include "api/vx_core.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

// f(x) = A·x + 0.1·x³ - b with a dense, diagonally dominant A: every pass
// costs one residual, one dense Jacobian and one linear solve of size n.
struct DenseSystem
{
    int n;
    bool band; // Jacobian in condensed band rows of width n - 1
    std::vector<double> a, b;

    DenseSystem(int n_, bool band_)
        : n(n_)
        , band(band_)
        , a(static_cast<std::size_t>(n_) * n_)
        , b(n_)
    {
        std::mt19937 rng(1);
        std::uniform_real_distribution<double> value(-1.0, 1.0);
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j < n; ++j) a[i * n + j] = value(rng) + (i == j ? n : 0.0);
            b[i] = value(rng);
        }
    }
};

int denseCallback(VXS_Result* r)
{
    const DenseSystem& s = *static_cast<const DenseSystem*>(r->user);
    const int n = s.n;
    switch (r->code) {
    case VXS_REQUEST_RESIDUALS:
        for (int i = 0; i < n; ++i) {
            double sum = 0.1 * r->x[i] * r->x[i] * r->x[i] - s.b[i];
            for (int j = 0; j < n; ++j) sum += s.a[i * n + j] * r->x[j];
            r->vector[i] = sum;
        }
        return 0;
    case VXS_REQUEST_JACOBIAN:
        for (int i = 0; i < n; ++i) {
            double* row = r->jacobian[i] + (s.band ? n - 1 - i : 0);
            for (int j = 0; j < n; ++j) row[j] = s.a[i * n + j] + (i == j ? 0.3 * r->x[i] * r->x[i] : 0.0);
        }
        return 0;
    case VXS_REQUEST_POLL: return 1;
    case VXS_REQUEST_ITERATION_LIMIT: return 1;
    default: return 0; // 1004: never complete, so every run makes the same passes
    }
}

// Cost per Newton pass with the linear solver of the given kind.
void BM_NewtonDensePass(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const int kind = static_cast<int>(state.range(1));
    const bool band = kind == 10;
    DenseSystem system(n, band);
    const int width = band ? 3 * (n - 1) + 1 : n;
    std::vector<std::vector<double>> jStore(n, std::vector<double>(width)), wStore(n, std::vector<double>(width));
    std::vector<double*> J, W;
    for (auto& row : jStore) J.push_back(row.data());
    for (auto& row : wStore) W.push_back(row.data());
    std::vector<double> x(n), dx(n), f(n), xt(n), fsave(n);
    std::vector<int> pivots(n);
    constexpr int kPasses = 4;

    long passes = 0;
    long runs = 0;
    for (auto _ : state) {
        std::fill(x.begin(), x.end(), 0.5);
        const VXS_Result* r = VXS_Newton(n, band ? n - 1 : n, 0, x.data(), dx.data(), f.data(), xt.data(), fsave.data(),
                                         pivots.data(), J.data(), W.data(), kind, 0, 12, 0, 0, kPasses, denseCallback,
                                         &system);
        passes += r->iterations;
        ++runs;
        benchmark::DoNotOptimize(x.data());
    }
    state.counters["passes/run"] = benchmark::Counter(static_cast<double>(passes) / std::max(runs, 1L));
    state.counters["per pass"] =
        benchmark::Counter(static_cast<double>(passes), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_NewtonDensePass)
    ->ArgNames({"n", "kind"})
    ->ArgsProduct({{50, 200}, {1, 2, 3, 10}})
    ->Unit(benchmark::kMicrosecond);

} // namespace
