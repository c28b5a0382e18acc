#include "numerics/newton.h"

#include "numerics/linear_solvers.h"
#include "numerics/numerics.h"
#include "numerics/solver_result.h"
#include "numerics/svd.h"

#include <cmath>

namespace vx::numerics {

namespace {

// The longest a callback can keep one iteration repeating at request 1002.
constexpr int kMaxRepeatedPass = 20;

class NewtonRun
{
public:
    NewtonRun(int n, int m, const NewtonArrays& arrays, const NewtonOptions& options, VXS_Callback callback)
        : r_(record())
        , a_(arrays)
        , o_(options)
        , callback_(callback)
        , n_(n)
        , m_(m)
        , limit_(options.maxIterations)
        , eps_(std::pow(10.0, -options.precision))
    {
    }

    void run();

private:
    int request(int code)
    {
        r_.code = code;
        return callback_(&r_);
    }
    bool poll() { return request(VXS_REQUEST_POLL) != 0; }
    void evaluate(double* at, double* into)
    {
        r_.x = at;
        r_.vector = into;
        r_.n = 0;
        request(VXS_REQUEST_RESIDUALS);
    }
    // Request 1002: the callback may reshape the system or veto the step.
    int checkStep()
    {
        r_.x = a_.x;
        r_.vector = a_.dx;
        r_.n = n_;
        r_.m = m_;
        const int repeat = request(VXS_REQUEST_STEP_CHECK);
        n_ = r_.n;
        m_ = r_.m;
        return repeat;
    }
    void jacobian();
    int solveLinear();
    // Runs the passes of one iteration; the linear solve's result.
    int passes();
    void applyStep();
    void applyTrialStep(double lambda)
    {
        for (int i = 0; i < n_; ++i) a_.xt[i] = a_.x[i] - lambda * a_.dx[i];
        evaluate(a_.xt, a_.f);
    }
    void accept(double residualNorm, double stepNorm)
    {
        for (int i = 0; i < n_; ++i) a_.x[i] = a_.xt[i];
        r_.residualNorm = residualNorm;
        r_.stepNorm = stepNorm;
    }
    int finalStatus(int convergenceAnswer) const;

    VXS_Result& r_;
    const NewtonArrays& a_;
    const NewtonOptions& o_;
    VXS_Callback callback_;
    int n_;
    int m_;
    int limit_;
    double eps_;
    bool stopped_ = false;
};

void NewtonRun::jacobian()
{
    if (o_.numericalJacobian) {
        numericalJacobian(n_, m_, a_.x, a_.J, a_.f, a_.fsave, callback_);
        return;
    }
    r_.x = a_.x;
    r_.vector = a_.f;
    r_.jacobian = a_.J;
    request(VXS_REQUEST_JACOBIAN);
}

int NewtonRun::solveLinear()
{
    switch (o_.solverKind) {
    case NewtonGauss: {
        int sign = 0;
        // fsave is idle between the Jacobian and the step search: it serves
        // as the row-scale work vector, so a run allocates nothing.
        return gaussSolve(n_, a_.dx, a_.f, a_.J, a_.W, a_.pivots, &sign, a_.fsave);
    }
    case NewtonGivens: return givensSolve(n_, a_.dx, a_.f, a_.J);
    case NewtonSvd: return svdSolve(n_, m_, a_.J, a_.f, a_.dx, a_.W, a_.xt);
    case NewtonBand: {
        int sign = 0;
        const int result = bandSolve(0, n_, m_, m_, a_.J, a_.f, a_.pivots, &sign);
        for (int i = 0; i < n_; ++i) a_.dx[i] = a_.f[i];
        return result;
    }
    default: return VXS_STATUS_OK;
    }
}

int NewtonRun::passes()
{
    int pass = 0;
    for (;;) {
        ++r_.iterations;
        r_.updates = pass + 1;
        evaluate(a_.x, a_.f);
        jacobian();
        request(VXS_REQUEST_BEFORE_SOLVE);
        const int solved = solveLinear();
        if (!poll()) {
            stopped_ = true;
            return solved;
        }
        if (solved > 0) return solved;
        const int repeat = checkStep();
        if (r_.code == VXS_STATUS_USER_BREAK) {
            stopped_ = true;
            return solved;
        }
        if (repeat == 0 || r_.updates > kMaxRepeatedPass) return solved;
        pass = r_.updates;
    }
}

void NewtonRun::applyStep()
{
    const double stepNorm = l2norm(n_, a_.dx);
    applyTrialStep(1.0);
    if (o_.halvings == 0) {
        accept(l2norm(n_, a_.f), stepNorm);
        return;
    }
    for (int i = 0; i < n_; ++i) a_.fsave[i] = a_.f[i];
    const double fullNorm = l2norm(n_, a_.f);
    if (fullNorm <= r_.residualNorm) {
        accept(fullNorm, stepNorm);
        return;
    }
    double lambda = 1.0;
    for (int halving = 1; halving <= o_.halvings; ++halving) {
        lambda *= 0.5;
        applyTrialStep(lambda);
        const double norm = l2norm(n_, a_.f);
        if (norm <= r_.residualNorm) {
            accept(norm, lambda * stepNorm);
            return;
        }
    }
    // No shorter step helps either: take the full one, whose residuals fsave kept.
    for (int i = 0; i < n_; ++i) {
        a_.xt[i] = a_.x[i] - a_.dx[i];
        a_.f[i] = a_.fsave[i];
    }
    accept(fullNorm, stepNorm);
}

int NewtonRun::finalStatus(int convergenceAnswer) const
{
    if (stopped_ || convergenceAnswer == VXS_STATUS_USER_BREAK) return VXS_STATUS_USER_BREAK;
    if (r_.iterations >= limit_) return VXS_STATUS_ITERATION_LIMIT;
    if (r_.residualNorm > 128.0 * eps_) return VXS_STATUS_ABOVE_128_EPS;
    return VXS_STATUS_OK;
}

void NewtonRun::run()
{
    r_.iterations = 0;
    r_.updates = 0;
    r_.fmin = 0.0;
    r_.fdiff = 0.0;
    r_.stepNorm = 1.0;
    r_.residualNorm = 1.0;
    // A refused first poll leaves `code` as the callback wrote it, so a
    // callback that marks a user break before refusing is reported as one.
    if (!poll()) return;
    checkStep();

    int answer = 0;
    bool goOn = true;
    while (goOn) {
        if (passes() != 0) {
            r_.code = VXS_STATUS_SINGULAR;
            return;
        }
        evaluate(a_.x, a_.f);
        r_.stepNorm = l2norm(n_, a_.dx);
        r_.residualNorm = l2norm(n_, a_.f);
        if (!stopped_) applyStep();

        answer = request(VXS_REQUEST_CONVERGENCE);
        const bool notConverged =
            r_.stepNorm > eps_ * l2norm(n_, a_.dx) && r_.residualNorm > eps_ * l2norm(n_, a_.x);
        goOn = answer == 0 || notConverged;

        if (r_.iterations >= limit_) {
            r_.updates = limit_;
            r_.n = n_;
            r_.m = m_;
            if (request(VXS_REQUEST_ITERATION_LIMIT) == 0) limit_ = r_.updates;
            n_ = r_.n;
            m_ = r_.m;
        }
        goOn = goOn && r_.iterations < limit_ && !stopped_ && answer != VXS_STATUS_USER_BREAK;
    }
    r_.code = finalStatus(answer);
}

} // namespace

VXS_Result* Newton(int n, int m, const NewtonArrays& arrays, const NewtonOptions& options, VXS_Callback callback,
                   void* user)
{
    VXS_Result& r = record();
    r.user = user;
    r.code = VXS_STATUS_OK;
    if (n <= 0) return &r;
    NewtonRun(n, m, arrays, options, callback).run();
    return &r;
}

} // namespace vx::numerics
