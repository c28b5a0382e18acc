// Powell and Hooke-Jeeves minimisers: the control-callback protocol, the
// statuses and the minima of functions whose minimum is known in closed form.

#include "numerics/vxs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Objectives are plain function pointers, so what they observe lives here.
struct ObjectiveLog {
    int evaluations = 0;
    double centre = 0.0;
};
ObjectiveLog objectiveLog;

// Minimum 0 at (1, -2); the cross term couples the variables.
double coupledQuadratic(double* x, int)
{
    ++objectiveLog.evaluations;
    const double u = x[0] - 1.0;
    const double v = x[1] + 2.0;
    return u * u + 4.0 * v * v + u * v;
}

// Minimum 0 at (1, 1) at the bottom of a curved valley.
double rosenbrock(double* x, int)
{
    ++objectiveLog.evaluations;
    const double a = 1.0 - x[0];
    const double b = x[1] - x[0] * x[0];
    return a * a + 100.0 * b * b;
}

// One variable, minimum 0 at the movable centre; mode 1 adds 0.25 so that
// fmin and fdiff show which mode each final evaluation used.
double shiftedParabola(double* x, int mode)
{
    ++objectiveLog.evaluations;
    const double d = x[0] - objectiveLog.centre;
    return d * d + 0.25 * mode;
}

// What the control callbacks saw, and how they answer.
struct CallbackScript {
    int polls = 0;
    int restarts = 0;
    int refusePollNumber = -1;       // the poll (1-based) answered with 0
    bool grantRestarts = true;
    double centreAfterRestart = 0.0; // moved into objectiveLog.centre on a restart
    std::vector<int> iterationsAtRestart;
    std::vector<int> codesSeen;
};
CallbackScript script;

int controlCallback(VXS_Result* r)
{
    script.codesSeen.push_back(r->code);
    if (r->code == 0) return ++script.polls == script.refusePollNumber ? 0 : 1;
    if (r->code == 1003) {
        ++script.restarts;
        script.iterationsAtRestart.push_back(r->iterations);
        objectiveLog.centre = script.centreAfterRestart;
        return script.grantRestarts ? 1 : 0;
    }
    return 1;
}

enum class Method { Powell, HookeJeeves };

std::string methodName(Method m)
{
    return m == Method::Powell ? "Powell" : "HookeJeeves";
}

struct Limits {
    int precision = 10;
    double tolerance = 1e-10;
    int maxIterations = 10000;
    int maxRestarts = 3;
};

// Runs one minimiser from the start point; x receives the result.
VXS_Result* minimise(Method method, VXS_Objective objective, std::vector<double>& x, const Limits& limits,
                     VXS_Callback callback, double step = 0.5)
{
    objectiveLog.evaluations = 0;
    const int n = static_cast<int>(x.size());
    if (method == Method::Powell) {
        std::vector<double> storage(x.size() * x.size(), -1.0);
        std::vector<double*> directions;
        for (int i = 0; i < n; ++i) directions.push_back(storage.data() + i * n);
        return VXS_Powell(objective, x.data(), directions.data(), step, n, limits.precision, limits.tolerance,
                          limits.maxIterations, limits.maxRestarts, callback);
    }
    std::vector<double> steps(x.size(), step);
    std::vector<double> work(x.size());
    return VXS_HookJeevs(objective, n, x.data(), steps.data(), work.data(), limits.precision, limits.tolerance,
                         limits.maxIterations, limits.maxRestarts, callback);
}

class Minimizers : public testing::TestWithParam<Method>
{
protected:
    void SetUp() override
    {
        script = CallbackScript{};
        objectiveLog = ObjectiveLog{};
    }
};

TEST_P(Minimizers, FindKnownMinimaWithoutCallback)
{
    struct Case {
        VXS_Objective objective;
        std::vector<double> start;
        std::vector<double> minimum;
        double accuracy;
    };
    const Case cases[] = {
        {coupledQuadratic, {3.0, 1.0}, {1.0, -2.0}, 1e-5},
        {rosenbrock, {-1.2, 1.0}, {1.0, 1.0}, 1e-4},
    };
    for (const Case& c : cases) {
        std::vector<double> x = c.start;
        const VXS_Result* r = minimise(GetParam(), c.objective, x, Limits{}, nullptr);
        ASSERT_EQ(r, VXS_GetSolverResultPtr());
        EXPECT_EQ(r->code, 0);
        EXPECT_EQ(r->updates, 0);
        EXPECT_GT(r->iterations, 0);
        for (std::size_t i = 0; i < x.size(); ++i) EXPECT_NEAR(x[i], c.minimum[i], c.accuracy) << i;
        EXPECT_NEAR(r->fmin, 0.0, 1e-8);
        EXPECT_EQ(r->fdiff, 0.0);
        EXPECT_DOUBLE_EQ(r->stepNorm, std::hypot(x[0], x[1]));
    }
}

TEST_P(Minimizers, StatusesOfTheControlProtocol)
{
    // A refused first poll stops before any evaluation.
    script.refusePollNumber = 1;
    std::vector<double> x{3.0, 1.0};
    const VXS_Result* r = minimise(GetParam(), coupledQuadratic, x, Limits{}, controlCallback);
    EXPECT_EQ(r->code, 5);
    EXPECT_EQ(objectiveLog.evaluations, 0);
    EXPECT_EQ(x, (std::vector<double>{3.0, 1.0}));

    // A later refusal stops without the final evaluations.
    script = CallbackScript{};
    script.refusePollNumber = 2;
    x = {3.0, 1.0};
    r = minimise(GetParam(), rosenbrock, x, Limits{}, controlCallback);
    EXPECT_EQ(r->code, 5);
    EXPECT_EQ(r->fmin, 0.0);
    EXPECT_EQ(r->stepNorm, 0.0);

    // The iteration limit ends the run with the final evaluations made.
    script = CallbackScript{};
    x = {-1.2, 1.0};
    Limits oneIteration;
    oneIteration.maxIterations = 1;
    r = minimise(GetParam(), rosenbrock, x, oneIteration, controlCallback);
    EXPECT_EQ(r->code, 10);
    EXPECT_EQ(r->iterations, 1);
    EXPECT_EQ(r->fmin, rosenbrock(x.data(), 1));

    // Every restart granted: the restart limit ends the run, one request per restart.
    script = CallbackScript{};
    x = {3.0, 1.0};
    r = minimise(GetParam(), coupledQuadratic, x, Limits{}, controlCallback);
    EXPECT_EQ(r->code, 11);
    EXPECT_EQ(r->updates, 3);
    EXPECT_EQ(script.restarts, 3);
    EXPECT_NEAR(x[0], 1.0, 1e-5);

    // A refused restart ends the run as converged, the request counted.
    script = CallbackScript{};
    script.grantRestarts = false;
    x = {3.0, 1.0};
    r = minimise(GetParam(), coupledQuadratic, x, Limits{}, controlCallback);
    EXPECT_EQ(r->code, 0);
    EXPECT_EQ(r->updates, 1);
    for (int code : script.codesSeen) EXPECT_TRUE(code == 0 || code == 1003) << code;
}

INSTANTIATE_TEST_SUITE_P(BothMethods, Minimizers, testing::Values(Method::Powell, Method::HookeJeeves),
                         [](const testing::TestParamInfo<Method>& p) { return methodName(p.param); });

TEST(Powell, ReplacesDirectionsByUnitVectors)
{
    std::vector<double> storage(4, 0.0);
    double* directions[] = {storage.data(), storage.data() + 2};
    double x[] = {3.0, 1.0};
    const VXS_Result* r = VXS_Powell(coupledQuadratic, x, directions, 0.5, 2, 10, 1e-10, 100, 3, nullptr);
    ASSERT_EQ(r->code, 0);
    bool replaced = false;
    for (double* d : directions) {
        EXPECT_NEAR(std::hypot(d[0], d[1]), 1.0, 1e-14);
        replaced = replaced || (d[0] != 0.0 && d[1] != 0.0);
    }
    EXPECT_TRUE(replaced) << "a coupled quadratic needs a direction off the axes";
}

TEST(Powell, RejectsMissingArguments)
{
    double x[] = {1.0};
    double row[] = {0.0};
    double* directions[] = {row};
    EXPECT_EQ(VXS_Powell(nullptr, x, directions, 1.0, 1, 8, 1e-8, 10, 1, nullptr)->code, 1);
    EXPECT_EQ(VXS_Powell(shiftedParabola, x, directions, 1.0, 0, 8, 1e-8, 10, 1, nullptr)->code, 1);
    EXPECT_EQ(VXS_HookJeevs(shiftedParabola, 1, x, nullptr, x, 8, 1e-8, 10, 1, nullptr)->code, 1);
}

class HookeJeeves : public testing::Test
{
protected:
    void SetUp() override
    {
        script = CallbackScript{};
        objectiveLog = ObjectiveLog{};
    }
};

// A minimum closer to 0 than the absolute tolerance is returned as exactly 0;
// the final evaluations use mode 1 for fmin and mode 0 for fdiff.
TEST_F(HookeJeeves, SnapsTinyValuesToZero)
{
    objectiveLog.centre = 1e-12;
    double x = 1.0, step = 0.3, work = 0.0;
    const VXS_Result* r = VXS_HookJeevs(shiftedParabola, 1, &x, &step, &work, 8, 1e-8, 1000, 3, nullptr);
    EXPECT_EQ(r->code, 0);
    EXPECT_EQ(x, 0.0);
    EXPECT_EQ(r->stepNorm, 0.0);
    EXPECT_NEAR(r->fmin, 0.25, 1e-15);
    EXPECT_DOUBLE_EQ(r->fdiff, -0.25);
}

// Started at the minimum, every iteration quarters the steps until they are
// within the tolerance: 1 → 1/4 → … → 1/1024 ≤ 1e-3 after five iterations,
// and the sixth finds nothing left to shrink.
TEST_F(HookeJeeves, StepsShrinkByQuartersAtTheMinimum)
{
    double x[] = {0.0, 0.0};
    double steps[] = {1.0, 1.0};
    double work[2];
    const VXS_Result* r = VXS_HookJeevs(
        [](double* p, int) { return p[0] * p[0] + p[1] * p[1]; }, 2, x, steps, work, 0, 1e-3, 100, 3, nullptr);
    EXPECT_EQ(r->code, 0);
    EXPECT_EQ(r->iterations, 6);
    EXPECT_EQ(steps[0], 1.0 / 1024);
    EXPECT_EQ(steps[1], 1.0 / 1024);
    EXPECT_EQ(x[0], 0.0);
}

// In the iteration right after a granted restart a failed pattern move counts
// as "not moved", so the next restart request comes in that same iteration.
// The centre moves from 0 to 1 at the first restart; all values are exact
// binary fractions: the pattern moves visit 0.25, 0.75, 1.0 and then fail.
TEST_F(HookeJeeves, FailedPatternMoveAfterRestartCountsAsNotMoved)
{
    script.centreAfterRestart = 1.0;
    double x = 0.0, step = 0.25, work = 0.0;
    const VXS_Result* r = VXS_HookJeevs(shiftedParabola, 1, &x, &step, &work, 0, 0.5, 100, 2, controlCallback);
    EXPECT_EQ(script.iterationsAtRestart, (std::vector<int>{1, 2}));
    EXPECT_EQ(r->code, 11);
    EXPECT_EQ(r->iterations, 3);
    EXPECT_EQ(x, 1.0);
}

} // namespace
