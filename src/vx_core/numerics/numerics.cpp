#include "numerics/numerics.h"

#include "numerics/linear_solvers.h"
#include "numerics/solver_result.h"

#include <cmath>

namespace vx::numerics {

double l2norm(int n, const double* x)
{
    if (n <= 0 || !x) return 0.0;
    int i = 0;
    while (i < n && x[i] == 0.0) ++i;
    if (i == n) return 0.0;
    // Sum the squares relative to the largest magnitude seen so far; ratios
    // below the pivot limit cannot change the sum and are dropped.
    double scale = std::fabs(x[i]);
    double ssq = 1.0;
    for (++i; i < n; ++i) {
        const double v = std::fabs(x[i]);
        if (scale >= v) {
            const double r = v / scale;
            if (r > kLuPivotLimit) ssq += r * r;
        } else {
            double q = scale / v;
            if (q <= kLuPivotLimit) q = 0.0;
            ssq = ssq * q * q + 1.0;
            scale = v;
        }
    }
    return scale * std::sqrt(ssq);
}

namespace {

// Puts the moved component and the record's request back on every path.
class JacobianColumnGuard
{
public:
    explicit JacobianColumnGuard(VXS_Result& record)
        : record_(record)
        , code_(record.code)
    {
    }
    ~JacobianColumnGuard()
    {
        if (component_) *component_ = saved_;
        record_.code = code_;
    }
    JacobianColumnGuard(const JacobianColumnGuard&) = delete;
    JacobianColumnGuard& operator=(const JacobianColumnGuard&) = delete;

    void move(double* component, double h)
    {
        component_ = component;
        saved_ = *component;
        *component += h;
    }
    void restore()
    {
        *component_ = saved_;
        component_ = nullptr;
    }
    int code() const { return code_; }

private:
    VXS_Result& record_;
    int code_;
    double* component_ = nullptr;
    double saved_ = 0.0;
};

} // namespace

int numericalJacobian(int m, int n, double* x, double* const* jac, const double* fbase, double* ftrial,
                      VXS_Callback callback)
{
    VXS_Result& r = record();
    JacobianColumnGuard guard(r);
    r.code = VXS_REQUEST_RESIDUALS;
    for (int i = 0; i < n; ++i) {
        // Stepping towards the middle of [0, 1] keeps fractions inside it.
        const double h = x[i] > 0.5 ? -kJacobianStep : kJacobianStep;
        guard.move(&x[i], h);
        r.n = 1;
        r.x = x;
        r.vector = ftrial;
        callback(&r);
        guard.restore();
        for (int j = 0; j < m; ++j) jac[j][i] = (ftrial[j] - fbase[j]) / h;
    }
    return guard.code();
}

} // namespace vx::numerics
