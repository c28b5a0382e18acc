// The Newton solver's request protocol, step search, statuses and roots,
// observed through a callback that records every request.
#include "captured_output.h"

#include "numerics/vxs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <stdexcept>
#include <vector>

namespace vx::numerics::test {
namespace {

constexpr int kCapacity = 8;
// Rows wide enough for condensed band storage of width kCapacity.
constexpr int kRowLength = 3 * kCapacity + 1;

// The caller-owned arrays of one run.
struct Workspace
{
    std::vector<double> dx = std::vector<double>(kCapacity, 0.0);
    std::vector<double> f = std::vector<double>(kCapacity, 0.0);
    std::vector<double> xt = std::vector<double>(kCapacity, 0.0);
    std::vector<double> fsave = std::vector<double>(kCapacity, 0.0);
    std::vector<int> pivots = std::vector<int>(kCapacity, 0);
    std::vector<std::vector<double>> jStore = std::vector<std::vector<double>>(kCapacity, std::vector<double>(kRowLength));
    std::vector<std::vector<double>> wStore = std::vector<std::vector<double>>(kCapacity, std::vector<double>(kRowLength));
    std::vector<double*> J;
    std::vector<double*> W;

    Workspace()
    {
        for (auto& row : jStore) J.push_back(row.data());
        for (auto& row : wStore) W.push_back(row.data());
    }
};

// A problem and the callback's answers; records what the solver asked.
struct Session
{
    int n = 1;
    std::function<void(const double* x, double* f)> residuals;
    std::function<void(const double* x, double** J)> jacobian;
    // Answers by request; unlisted requests get the defaults below.
    std::map<int, std::function<int(VXS_Result&)>> answers;

    std::vector<int> requests;
    std::vector<std::vector<double>> evaluatedAt;
    std::vector<int> updatesAtStepCheck;
    std::vector<int> nAtStepCheck;
};

int recordingCallback(VXS_Result* r)
{
    Session& s = *static_cast<Session*>(r->user);
    s.requests.push_back(r->code);
    const int request = r->code;
    if (request == VXS_REQUEST_STEP_CHECK) {
        s.updatesAtStepCheck.push_back(r->updates);
        s.nAtStepCheck.push_back(r->n);
    }
    if (request == VXS_REQUEST_RESIDUALS) {
        s.evaluatedAt.emplace_back(r->x, r->x + s.n);
        s.residuals(r->x, r->vector);
    }
    if (request == VXS_REQUEST_JACOBIAN) s.jacobian(r->x, r->jacobian);
    if (const auto answer = s.answers.find(request); answer != s.answers.end()) return answer->second(*r);
    switch (request) {
    case VXS_REQUEST_POLL: return 1;
    case VXS_REQUEST_CONVERGENCE: return 1;
    case VXS_REQUEST_ITERATION_LIMIT: return 1;
    default: return 0;
    }
}

struct RunSettings
{
    int solverKind = 2;
    int numericalJacobian = 0;
    int precision = 12;
    int halvings = 0;
    int maxIterations = 50;
    int m = -1; // the run's n when negative
};

VXS_Result run(Session& s, Workspace& w, std::vector<double>& x, const RunSettings& settings = {})
{
    x.resize(kCapacity, 0.0);
    const int m = settings.m < 0 ? s.n : settings.m;
    const VXS_Result* r =
        VXS_Newton(s.n, m, 0, x.data(), w.dx.data(), w.f.data(), w.xt.data(), w.fsave.data(), w.pivots.data(),
                   w.J.data(), w.W.data(), settings.solverKind, settings.numericalJacobian, settings.precision, 0,
                   settings.halvings, settings.maxIterations, recordingCallback, &s);
    EXPECT_EQ(r, VXS_GetSolverResultPtr());
    return *r;
}

// f(x) = x - target per component, a linear problem Newton solves in one step.
Session shifted(std::vector<double> targets)
{
    Session s;
    s.n = static_cast<int>(targets.size());
    s.residuals = [targets](const double* x, double* f) {
        for (std::size_t i = 0; i < targets.size(); ++i) f[i] = x[i] - targets[i];
    };
    s.jacobian = [n = targets.size()](const double*, double** J) {
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t j = 0; j < n; ++j) J[i][j] = i == j ? 1.0 : 0.0;
    };
    return s;
}

TEST(NewtonProtocol, ZeroDimensionMakesNoCall)
{
    Session s = shifted({});
    Workspace w;
    std::vector<double> x;
    VXS_GetSolverResultPtr()->iterations = 99;
    VXS_GetSolverResultPtr()->code = 42;
    const VXS_Result r = run(s, w, x);
    EXPECT_TRUE(s.requests.empty());
    EXPECT_EQ(r.code, VXS_STATUS_OK);
    EXPECT_EQ(r.user, &s);
    EXPECT_EQ(r.iterations, 99) << "nothing but user and code is touched";
}

TEST(NewtonProtocol, RefusedFirstPollEvaluatesNothing)
{
    // A plain refusal is status 0; a callback that marks a user break before
    // refusing keeps it.
    for (const int written : {VXS_STATUS_OK, VXS_STATUS_USER_BREAK}) {
        Session s = shifted({3.0});
        s.answers[VXS_REQUEST_POLL] = [written](VXS_Result& r) {
            r.code = written;
            return 0;
        };
        Workspace w;
        std::vector<double> x{1.0};
        const VXS_Result r = run(s, w, x);
        EXPECT_EQ(s.requests, std::vector<int>{VXS_REQUEST_POLL});
        EXPECT_EQ(r.code, written);
        EXPECT_EQ(x[0], 1.0);
        EXPECT_EQ(r.iterations, 0);
        EXPECT_EQ(r.stepNorm, 1.0);
        EXPECT_EQ(r.residualNorm, 1.0);
    }
}

TEST(NewtonProtocol, RequestsOfOneIterationInOrder)
{
    Session s = shifted({3.0});
    Workspace w;
    std::vector<double> x{0.0};
    const VXS_Result r = run(s, w, x);
    const std::vector<int> expected{
        VXS_REQUEST_POLL,      VXS_REQUEST_STEP_CHECK,   // set-up
        VXS_REQUEST_RESIDUALS, VXS_REQUEST_JACOBIAN,     VXS_REQUEST_BEFORE_SOLVE,
        VXS_REQUEST_POLL,      VXS_REQUEST_STEP_CHECK,   // the pass
        VXS_REQUEST_RESIDUALS, VXS_REQUEST_RESIDUALS,    // at x, then at the full step
        VXS_REQUEST_CONVERGENCE,
    };
    EXPECT_EQ(s.requests, expected);
    EXPECT_EQ(r.code, VXS_STATUS_OK);
    EXPECT_EQ(r.iterations, 1);
    EXPECT_EQ(x[0], 3.0);
    EXPECT_EQ(r.residualNorm, 0.0);
    EXPECT_EQ(r.stepNorm, 3.0);
}

TEST(NewtonProtocol, AlwaysRepeatingStepCheckMakes21PassesPerIteration)
{
    Session s = shifted({3.0});
    s.answers[VXS_REQUEST_STEP_CHECK] = [](VXS_Result&) { return 1; };
    s.answers[VXS_REQUEST_CONVERGENCE] = [](VXS_Result&) { return 0; };
    Workspace w;
    std::vector<double> x{0.0};
    const VXS_Result r = run(s, w, x, {.maxIterations = 42});
    EXPECT_EQ(r.code, VXS_STATUS_ITERATION_LIMIT);
    EXPECT_EQ(r.iterations, 42);
    std::vector<int> expectedUpdates{0}; // the set-up check
    for (int iteration = 0; iteration < 2; ++iteration)
        for (int pass = 1; pass <= 21; ++pass) expectedUpdates.push_back(pass);
    EXPECT_EQ(s.updatesAtStepCheck, expectedUpdates);
    EXPECT_EQ(std::count(s.requests.begin(), s.requests.end(), VXS_REQUEST_JACOBIAN), 42);
    EXPECT_EQ(std::count(s.requests.begin(), s.requests.end(), VXS_REQUEST_CONVERGENCE), 2);
}

TEST(NewtonProtocol, IterationLimitWinsOverConvergenceUnlessRaised)
{
    const struct
    {
        int limit;
        int raiseTo; // 0: the callback keeps the limit
        int status;
        int limitRequests;
    } cases[] = {
        {1, 0, VXS_STATUS_ITERATION_LIMIT, 1},
        {2, 0, VXS_STATUS_OK, 0},
        {1, 3, VXS_STATUS_OK, 1},
    };
    for (const auto& c : cases) {
        Session s = shifted({3.0});
        std::vector<int> limitsSeen;
        s.answers[VXS_REQUEST_ITERATION_LIMIT] = [&](VXS_Result& r) {
            limitsSeen.push_back(r.updates);
            if (c.raiseTo == 0) return 1;
            r.updates = c.raiseTo;
            return 0;
        };
        Workspace w;
        std::vector<double> x{0.0};
        const VXS_Result r = run(s, w, x, {.maxIterations = c.limit});
        EXPECT_EQ(r.code, c.status) << c.limit << " " << c.raiseTo;
        EXPECT_EQ(x[0], 3.0);
        EXPECT_EQ(static_cast<int>(limitsSeen.size()), c.limitRequests);
        if (!limitsSeen.empty()) EXPECT_EQ(limitsSeen[0], c.limit);
    }
}

TEST(NewtonProtocol, CallbackCanShrinkTheSystem)
{
    Session s = shifted({1.0, 2.0});
    s.answers[VXS_REQUEST_STEP_CHECK] = [](VXS_Result& r) {
        r.n = 1;
        return 0;
    };
    Workspace w;
    std::vector<double> x{0.0, 0.0};
    const VXS_Result r = run(s, w, x);
    EXPECT_EQ(r.code, VXS_STATUS_OK);
    EXPECT_EQ(x[0], 1.0);
    EXPECT_EQ(x[1], 0.0) << "the dropped variable is not stepped";
    ASSERT_GE(s.nAtStepCheck.size(), 2u);
    EXPECT_EQ(s.nAtStepCheck[0], 2);
    EXPECT_EQ(s.nAtStepCheck[1], 1) << "the solver takes n back from the record";
}

// f(x) = x from x = 1 with the step chosen by the callback (linear kind 5):
// the step search tries halvings only while the full step does not improve,
// and takes the full step when none does.
TEST(NewtonStepSearch, HalvingsAndTheFullStepFallback)
{
    const struct
    {
        int halvings;
        double dx;
        std::vector<double> evaluated; // after the pass: at x, then the trials
        double x;
        double stepNorm;
    } cases[] = {
        {0, -1.0, {1.0, 2.0}, 2.0, 1.0},
        {3, -1.0, {1.0, 2.0, 1.5, 1.25, 1.125}, 2.0, 1.0},
        {3, 3.0, {1.0, -2.0, -0.5}, -0.5, 1.5},
        {3, 0.5, {1.0, 0.5}, 0.5, 0.5},
    };
    for (const auto& c : cases) {
        Session s = shifted({0.0});
        Workspace w;
        s.answers[VXS_REQUEST_BEFORE_SOLVE] = [&](VXS_Result&) {
            w.dx[0] = c.dx;
            return 0;
        };
        std::vector<double> x{1.0};
        const VXS_Result r = run(s, w, x, {.solverKind = 5, .halvings = c.halvings, .maxIterations = 1});
        std::vector<double> afterPass;
        for (std::size_t i = 1; i < s.evaluatedAt.size(); ++i) afterPass.push_back(s.evaluatedAt[i][0]);
        EXPECT_EQ(afterPass, c.evaluated) << c.halvings << " " << c.dx;
        EXPECT_EQ(x[0], c.x);
        EXPECT_EQ(w.f[0], c.x) << "f holds the residuals of the point taken";
        EXPECT_EQ(r.residualNorm, std::fabs(c.x));
        EXPECT_EQ(r.stepNorm, c.stepNorm);
        EXPECT_EQ(r.code, VXS_STATUS_ITERATION_LIMIT);
    }
}

TEST(NewtonStatus, StopsSingularityAndTolerance)
{
    struct Case
    {
        const char* name;
        std::function<void(Session&, Workspace&)> arrange;
        int solverKind;
        int precision;
        int status;
        bool stepApplied;
        int convergenceRequests;
    };
    const Case cases[] = {
        {"step check writes 5",
         [](Session& s, Workspace&) {
             s.answers[VXS_REQUEST_STEP_CHECK] = [](VXS_Result& r) {
                 if (r.updates > 0) r.code = VXS_STATUS_USER_BREAK;
                 return 0;
             };
         },
         1, 12, VXS_STATUS_USER_BREAK, false, 1},
        {"poll refused after the solve",
         [](Session& s, Workspace&) {
             s.answers[VXS_REQUEST_POLL] = [polls = 0](VXS_Result&) mutable { return ++polls == 1 ? 1 : 0; };
         },
         1, 12, VXS_STATUS_USER_BREAK, false, 1},
        {"convergence test answers 5",
         [](Session& s, Workspace&) { s.answers[VXS_REQUEST_CONVERGENCE] = [](VXS_Result&) { return 5; }; }, 1, 12,
         VXS_STATUS_USER_BREAK, true, 1},
        {"singular Jacobian",
         [](Session& s, Workspace&) {
             s.jacobian = [](const double*, double** J) { J[0][0] = J[0][1] = J[1][0] = J[1][1] = 0.0; };
         },
         1, 12, VXS_STATUS_SINGULAR, false, 0},
        {"converged above 128 eps",
         [](Session& s, Workspace& w) {
             // Residual 0.05: within eps·|x| = 1e-4·1000 but above 128·eps.
             s.residuals = [](const double* x, double* f) { f[0] = x[0] - 1000.0, f[1] = x[1] - 1000.0; };
             s.answers[VXS_REQUEST_BEFORE_SOLVE] = [&w](VXS_Result& r) {
                 for (int i = 0; i < 2; ++i) w.dx[i] = r.x[i] - 1000.05;
                 return 0;
             };
         },
         5, 4, VXS_STATUS_ABOVE_128_EPS, true, 1},
    };
    for (const Case& c : cases) {
        Session s = shifted({1.0, 2.0});
        Workspace w;
        c.arrange(s, w);
        std::vector<double> x{0.0, 0.0};
        const VXS_Result r = run(s, w, x, {.solverKind = c.solverKind, .precision = c.precision});
        EXPECT_EQ(r.code, c.status) << c.name;
        EXPECT_EQ(x[0] != 0.0, c.stepApplied) << c.name;
        EXPECT_EQ(std::count(s.requests.begin(), s.requests.end(), VXS_REQUEST_CONVERGENCE), c.convergenceRequests)
            << c.name;
    }
}

TEST(NewtonStatus, UserBreakWinsOverTheIterationLimit)
{
    Session s = shifted({1.0, 2.0});
    s.answers[VXS_REQUEST_CONVERGENCE] = [](VXS_Result&) { return 5; };
    Workspace w;
    std::vector<double> x{0.0, 0.0};
    EXPECT_EQ(run(s, w, x, {.solverKind = 1, .maxIterations = 1}).code, VXS_STATUS_USER_BREAK);
}

// x² + y² + z² = 14, x·y = 2, y·z = 6 with the root (1, 2, 3).
Session sphereAndProducts(bool bandStorage)
{
    Session s;
    s.n = 3;
    s.residuals = [](const double* x, double* f) {
        f[0] = x[0] * x[0] + x[1] * x[1] + x[2] * x[2] - 14.0;
        f[1] = x[0] * x[1] - 2.0;
        f[2] = x[1] * x[2] - 6.0;
    };
    s.jacobian = [bandStorage](const double* x, double** J) {
        const double dense[3][3] = {{2 * x[0], 2 * x[1], 2 * x[2]}, {x[1], x[0], 0.0}, {0.0, x[2], x[1]}};
        // Band width 2 covers the full 3×3 matrix: (i, j) at column 2 + j - i.
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) (bandStorage ? J[i][2 + j - i] : J[i][j]) = dense[i][j];
    };
    return s;
}

TEST(NewtonSolves, RootsWithEveryLinearSolver)
{
    const struct
    {
        int kind;
        int numerical;
    } cases[] = {{1, 0}, {1, 1}, {2, 0}, {2, 1}, {3, 0}, {3, 1}, {10, 0}};
    for (const auto& c : cases) {
        const bool band = c.kind == 10;
        Session s = sphereAndProducts(band);
        Workspace w;
        std::vector<double> x{1.2, 1.8, 2.7};
        const VXS_Result r =
            run(s, w, x, {.solverKind = c.kind, .numericalJacobian = c.numerical, .precision = 10, .m = band ? 2 : 3});
        EXPECT_EQ(r.code, VXS_STATUS_OK) << c.kind << " " << c.numerical;
        EXPECT_NEAR(x[0], 1.0, 1e-9);
        EXPECT_NEAR(x[1], 2.0, 1e-9);
        EXPECT_NEAR(x[2], 3.0, 1e-9);
        EXPECT_LT(r.iterations, 10);
        EXPECT_EQ(std::count(s.requests.begin(), s.requests.end(), VXS_REQUEST_JACOBIAN) == 0, c.numerical == 1);
    }
}

TEST(NewtonSolves, SquareRootOfTwo)
{
    Session s;
    s.residuals = [](const double* x, double* f) { f[0] = x[0] * x[0] - 2.0; };
    s.jacobian = [](const double* x, double** J) { J[0][0] = 2.0 * x[0]; };
    Workspace w;
    std::vector<double> x{1.0};
    const VXS_Result r = run(s, w, x, {.solverKind = 2, .halvings = 3});
    EXPECT_EQ(r.code, VXS_STATUS_OK);
    EXPECT_NEAR(x[0], std::sqrt(2.0), 1e-15);
    EXPECT_LE(r.residualNorm, 1e-12);
}

TEST(NewtonExport, ThrowingCallbackIsAFailureNotACrash)
{
    CapturedErrors errors;
    Session s = shifted({1.0, 2.0});
    s.jacobian = [](const double*, double**) { throw std::runtime_error("no derivatives today"); };
    Workspace w;
    std::vector<double> x{0.0, 0.0};
    const VXS_Result r = run(s, w, x, {.solverKind = 1});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(errors.text().contains(QStringLiteral("no derivatives today"))) << errors.text().toStdString();
}

} // namespace
} // namespace vx::numerics::test
