#include "numerics/minimizers.h"

#include "numerics/numerics.h"
#include "numerics/solver_result.h"

#include <cmath>
#include <cstddef>
#include <optional>
#include <vector>

namespace vx::numerics {

namespace {

constexpr int kStatusOk = 0;
constexpr int kStatusUserBreak = 5;
constexpr int kStatusIterationLimit = 10;
constexpr int kStatusRestartLimit = 11;
constexpr int kRequestPoll = 0;
constexpr int kRequestRestart = 1003;

// What both minimisers share: the record, the control callback's protocol,
// the end test after each iteration and the final evaluations.
class MinimizerRun
{
public:
    MinimizerRun(const MinimizerLimits& limits, VXS_Callback callback)
        : record_(record())
        , limits_(limits)
        , callback_(callback)
    {
        record_.code = kStatusOk;
        record_.iterations = 0;
        record_.updates = 0;
        record_.fmin = 0.0;
        record_.fdiff = 0.0;
        record_.stepNorm = 0.0;
        record_.residualNorm = 0.0;
    }

    VXS_Result& result() { return record_; }

    // False when the control callback asks to stop; the run then ends with
    // status 5 at once.
    bool poll()
    {
        if (!callback_) return true;
        record_.code = kRequestPoll;
        if (callback_(&record_) != 0) return true;
        record_.code = kStatusUserBreak;
        return false;
    }

    // The test after an iteration (counted by the caller). Empty: go on with
    // the next iteration. Otherwise the status to end with; 5 has been set
    // already and needs no final evaluations.
    std::optional<int> endTest(bool moved)
    {
        if (!poll()) return kStatusUserBreak;
        if (record_.iterations >= limits_.maxIterations) return kStatusIterationLimit;
        restartGranted_ = false;
        if (moved) return std::nullopt;
        if (record_.updates >= limits_.maxRestarts) return kStatusRestartLimit;
        if (!callback_) return kStatusOk;
        ++record_.updates;
        record_.code = kRequestRestart;
        const int granted = callback_(&record_);
        record_.code = kStatusOk;
        if (granted == 0) return kStatusOk;
        restartGranted_ = true;
        return std::nullopt;
    }

    // True in the iteration right after a granted restart.
    bool afterRestart() const { return restartGranted_; }

    VXS_Result* finish(int status, Objective objective, double* evaluationPoint, int n, const double* point)
    {
        record_.fmin = objective(evaluationPoint, 1);
        record_.fdiff = objective(evaluationPoint, 0) - record_.fmin;
        record_.stepNorm = l2norm(n, point);
        record_.code = status;
        return &record_;
    }

    VXS_Result* stopped()
    {
        record_.code = kStatusUserBreak;
        return &record_;
    }

private:
    VXS_Result& record_;
    MinimizerLimits limits_;
    VXS_Callback callback_;
    bool restartGranted_ = false;
};

// Whether a change of the point exceeds the relative and absolute tolerance
// in some component.
bool exceedsTolerance(int n, const double* change, const double* point, double eps, double absoluteTolerance)
{
    for (int j = 0; j < n; ++j)
        if (std::fabs(change[j]) > std::fabs(point[j]) * eps + absoluteTolerance) return true;
    return false;
}

} // namespace

VXS_Result* Powell(Objective objective, int n, double* x, double* const* directions, double step,
                   const MinimizerLimits& limits, VXS_Callback callback)
{
    MinimizerRun run(limits, callback);
    if (!run.poll()) return run.stopped();

    // The division rounds toward zero, as the digits count whole pairs.
    const double eps = std::pow(10.0, -(limits.precision / 2));
    const int lineDigits = limits.precision + 2;
    const auto size = static_cast<std::size_t>(n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) directions[i][j] = i == j ? 1.0 : 0.0;
    std::vector<double> previous(x, x + size);
    std::vector<double> extrapolated(size);
    std::vector<double> newDirection(size);
    std::vector<double> lineWork(size);

    double f = objective(x, 1);
    VXS_Result& result = run.result();
    for (;;) {
        const double fp = f;
        double largestDecrease = 0.0;
        int largestIndex = 0;
        for (int i = 0; i < n; ++i) {
            const double before = f;
            f = LineMinimize(objective, n, x, directions[i], lineWork.data(), step, lineDigits,
                             limits.absoluteTolerance);
            if (before - f > largestDecrease) {
                largestDecrease = before - f;
                largestIndex = i;
            }
        }

        for (std::size_t j = 0; j < size; ++j) {
            extrapolated[j] = 2.0 * x[j] - previous[j];
            newDirection[j] = x[j] - previous[j];
            previous[j] = x[j];
        }
        const bool moved = exceedsTolerance(n, newDirection.data(), x, eps, limits.absoluteTolerance);

        const double fe = objective(extrapolated.data(), 0);
        if (fp > fe && moved) {
            const double t = 2.0 * (fp - 2.0 * f + fe) * (fp - f - largestDecrease) * (fp - f - largestDecrease)
                           - largestDecrease * (fp - fe) * (fp - fe);
            if (t < 0.0) {
                // The line search leaves the direction normalised: it replaces
                // the direction of the largest decrease.
                LineMinimize(objective, n, x, newDirection.data(), lineWork.data(), step, lineDigits,
                             limits.absoluteTolerance);
                for (std::size_t j = 0; j < size; ++j) directions[largestIndex][j] = newDirection[j];
            }
        }
        f = objective(x, 1);

        ++result.iterations;
        if (const std::optional<int> status = run.endTest(moved)) {
            if (*status == kStatusUserBreak) return run.stopped();
            return run.finish(*status, objective, x, n, x);
        }
    }
}

VXS_Result* HookeJeeves(Objective objective, int n, double* x, double* steps, double* work,
                        const MinimizerLimits& limits, VXS_Callback callback)
{
    MinimizerRun run(limits, callback);
    if (!run.poll()) return run.stopped();

    const double eps = std::pow(10.0, -(limits.precision + 2));
    double* w = work;
    for (int i = 0; i < n; ++i) w[i] = x[i];

    // Tries w_i + s_i, then w_i - s_i, for every variable in turn, keeping each
    // move that lowers the value; returns the value at the explored w.
    const auto explore = [&](double value) {
        for (int i = 0; i < n; ++i) {
            const double start = w[i];
            w[i] = start + steps[i];
            double trial = objective(w, 0);
            if (trial < value) {
                value = trial;
                continue;
            }
            w[i] = start - steps[i];
            trial = objective(w, 0);
            if (trial < value) {
                value = trial;
                continue;
            }
            w[i] = start;
        }
        return value;
    };
    const auto resetToBase = [&] {
        for (int i = 0; i < n; ++i) w[i] = x[i];
    };
    // Shrinks the steps while any is above the tolerance; true when it did.
    const auto stepTest = [&] {
        if (!exceedsTolerance(n, steps, w, eps, limits.absoluteTolerance)) return false;
        for (int i = 0; i < n; ++i) steps[i] *= 0.25;
        objective(x, 0);
        return true;
    };

    VXS_Result& result = run.result();
    for (;;) {
        const double fb = objective(x, 0);
        ++result.iterations;
        double best = explore(fb);
        bool moved = false;
        if (!(best < fb)) {
            resetToBase();
            moved = stepTest();
        } else {
            for (;;) {
                if (!run.poll()) return run.stopped();
                // Pattern move: x takes the improved point, w goes as far again.
                for (int i = 0; i < n; ++i) {
                    steps[i] = w[i] - x[i] > 0.0 ? std::fabs(steps[i]) : -std::fabs(steps[i]);
                    const double old = x[i];
                    x[i] = w[i];
                    w[i] = 2.0 * w[i] - old;
                }
                const double explored = explore(objective(w, 0));
                if (!(explored < best)) {
                    resetToBase();
                    moved = !run.afterRestart();
                    break;
                }
                best = explored;
                bool farEnough = false;
                for (int i = 0; i < n && !farEnough; ++i) farEnough = std::fabs(w[i] - x[i]) > 0.5 * std::fabs(steps[i]);
                if (!farEnough) {
                    resetToBase();
                    moved = stepTest();
                    break;
                }
            }
        }

        if (const std::optional<int> status = run.endTest(moved)) {
            if (*status == kStatusUserBreak) return run.stopped();
            for (int i = 0; i < n; ++i) x[i] = std::fabs(w[i]) < limits.absoluteTolerance ? 0.0 : w[i];
            return run.finish(*status, objective, w, n, x);
        }
    }
}

} // namespace vx::numerics
