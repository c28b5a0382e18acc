// The forward-difference Jacobian, the scaled norm and the line search.
#include "captured_output.h"

#include "numerics/vxs.h"
#include "numerics/line_minimize.h"
#include "numerics/numerics.h"
#include "numerics/solver_result.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <stdexcept>
#include <vector>

namespace vx::numerics::test {
namespace {

constexpr double kH = 1.490116119384766e-07;

// f(x) = (x0·x1, x1² + x2, sin x0) and the points it was asked for.
struct JacobianProbe
{
    std::vector<std::vector<double>> points;
    std::vector<int> recordN;
    bool throwOnSecond = false;
};
JacobianProbe* probe = nullptr;

void probeFunction(const double* x, double* f)
{
    f[0] = x[0] * x[1];
    f[1] = x[1] * x[1] + x[2];
    f[2] = std::sin(x[0]);
}

int probeCallback(VXS_Result* r)
{
    EXPECT_EQ(r->code, VXS_REQUEST_RESIDUALS);
    probe->points.emplace_back(r->x, r->x + 3);
    probe->recordN.push_back(r->n);
    if (probe->throwOnSecond && probe->points.size() == 2) throw std::runtime_error("evaluation failed");
    probeFunction(r->x, r->vector);
    return 0;
}

TEST(NumericalJacobian, StepsTowardsTheMiddleAndRestoresXExactly)
{
    JacobianProbe p;
    probe = &p;
    // 1e-30 + h - h is 0: only putting the saved value back restores it.
    std::vector<double> x{0.2, 0.9, 1e-30};
    const std::vector<double> x0 = x;
    std::vector<double> fbase(3), ftrial(3);
    probeFunction(x.data(), fbase.data());
    std::vector<double> rows(9, -1.0);
    double* jac[3] = {&rows[0], &rows[3], &rows[6]};
    VXS_Result& record = vx::numerics::record();
    record.code = 1234;

    EXPECT_EQ(VXS_numjaco(3, 3, x.data(), jac, fbase.data(), ftrial.data(), probeCallback), 1234);

    EXPECT_EQ(std::memcmp(x.data(), x0.data(), sizeof(double) * 3), 0);
    EXPECT_EQ(record.code, 1234);
    EXPECT_EQ(record.n, 1);
    ASSERT_EQ(p.points.size(), 3u);
    EXPECT_EQ(p.points[0][0], 0.2 + kH);
    EXPECT_EQ(p.points[1][1], 0.9 - kH);
    EXPECT_EQ(p.points[2][2], 1e-30 + kH);
    EXPECT_EQ(p.recordN, (std::vector<int>{1, 1, 1}));
    // Forward differences are exact to O(h) against the analytic derivatives.
    const double analytic[3][3] = {{0.9, 0.2, 0.0}, {0.0, 1.8, 1.0}, {std::cos(0.2), 0.0, 0.0}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(jac[i][j], analytic[i][j], 1e-6) << i << "," << j;
    EXPECT_EQ(jac[0][2], 0.0);
}

TEST(NumericalJacobian, ThrowingCallbackLeavesXAndCodeAsTheyWere)
{
    CapturedErrors errors;
    JacobianProbe p;
    p.throwOnSecond = true;
    probe = &p;
    std::vector<double> x{0.2, 0.9, 1e-30};
    const std::vector<double> x0 = x;
    std::vector<double> fbase(3), ftrial(3), rows(9);
    double* jac[3] = {&rows[0], &rows[3], &rows[6]};
    vx::numerics::record().code = 77;
    EXPECT_EQ(VXS_numjaco(3, 3, x.data(), jac, fbase.data(), ftrial.data(), probeCallback), -1);
    EXPECT_EQ(std::memcmp(x.data(), x0.data(), sizeof(double) * 3), 0);
    EXPECT_EQ(vx::numerics::record().code, 77);
    EXPECT_TRUE(errors.text().contains(QStringLiteral("evaluation failed")));
}

TEST(VectorNorm, ScaledEuclideanNorm)
{
    const double big = 1e200;
    const double tiny = 1e-200;
    const double inf = std::numeric_limits<double>::infinity();
    const struct
    {
        std::vector<double> values;
        double norm;
    } cases[] = {
        {{0.0, 0.0, 3.0, 4.0}, 5.0},
        {{3.0, -4.0}, 5.0},
        {{-4.0, 0.0, 3.0}, 5.0},
        {{big, big}, std::sqrt(2.0) * big},           // the squares would overflow
        {{tiny, -tiny, tiny, tiny}, 2.0 * tiny},      // the squares would underflow
        {{1.0, 1e-20}, 1.0},
        {{0.0, 0.0}, 0.0},
        {{}, 0.0},
        {{1.0, inf}, inf},
    };
    for (const auto& c : cases) {
        const double n = VXS_l2norm(static_cast<int>(c.values.size()), const_cast<double*>(c.values.data()));
        if (std::isinf(c.norm))
            EXPECT_EQ(n, c.norm);
        else
            EXPECT_NEAR(n, c.norm, 2e-16 * c.norm) << c.values.size();
    }
    double nan[2] = {std::nan(""), 1.0};
    EXPECT_TRUE(std::isnan(VXS_l2norm(2, nan)));
    EXPECT_EQ(VXS_l2norm(-3, nan), 0.0);

    std::mt19937 rng(5);
    std::uniform_real_distribution<double> value(-10.0, 10.0);
    std::vector<double> v(37);
    double sum = 0.0;
    for (double& e : v) {
        e = value(rng);
        sum += e * e;
    }
    EXPECT_NEAR(VXS_l2norm(37, v.data()), std::sqrt(sum), 1e-13 * std::sqrt(sum));
}

// (s - 3)² along the first axis, plus the second coordinate's square, with
// every trial point recorded.
std::vector<double> trials;
double quadraticAlongFirstAxis(double* point, int mode)
{
    EXPECT_EQ(mode, 0);
    trials.push_back(point[0]);
    return (point[0] - 3.0) * (point[0] - 3.0) + point[1] * point[1];
}

TEST(LineMinimize, BracketsByGoldenStepsThenFindsTheMinimum)
{
    trials.clear();
    double p[2] = {0.0, 0.0};
    double d[2] = {2.0, 0.0}; // not of unit length: normalised first
    double t[2];
    const double fmin = LineMinimize(quadraticAlongFirstAxis, 2, p, d, t, 1.0, 10, 1e-10);
    EXPECT_EQ(d[0], 1.0);
    ASSERT_GE(trials.size(), 6u);
    // The start, ±h/2, then the golden-ratio walk until the value rises again.
    const double expected[] = {0.0, 0.5, -0.5, 1.309017, 2.618034, 4.736068};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(trials[i], expected[i], 1e-6) << i;
    EXPECT_NEAR(p[0], 3.0, 1e-5);
    EXPECT_EQ(p[1], 0.0);
    EXPECT_LT(fmin, 1e-10);
    for (std::size_t i = 6; i < trials.size(); ++i) {
        EXPECT_GE(trials[i], 1.309017 - 1e-6) << "Brent stays inside the bracket";
        EXPECT_LE(trials[i], 4.736068 + 1e-6);
    }
}

TEST(LineMinimize, WalksBackwardsAndKeepsAPointWithNothingBetter)
{
    trials.clear();
    double p[2] = {5.0, 1.0};
    double d[2] = {1.0, 0.0};
    double t[2];
    LineMinimize(quadraticAlongFirstAxis, 2, p, d, t, 1.0, 10, 1e-10);
    EXPECT_LT(trials[3], trials[2]) << "the walk goes in the negative direction";
    EXPECT_NEAR(p[0], 3.0, 1e-5);

    // Already at the minimum along the line: the point stays put bit for bit.
    trials.clear();
    double q[2] = {3.0, 1.0};
    const double f = LineMinimize(quadraticAlongFirstAxis, 2, q, d, t, 1.0, 10, 1e-10);
    EXPECT_EQ(q[0], 3.0);
    EXPECT_EQ(q[1], 1.0);
    EXPECT_EQ(f, 1.0);
}

} // namespace
} // namespace vx::numerics::test
