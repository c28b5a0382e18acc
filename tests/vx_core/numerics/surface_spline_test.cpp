// Surface spline fit and its packed symmetric indefinite solver, with LAPACK's
// packed Bunch-Kaufman routines as the independent oracle.

#include "numerics/alloc_list.h"
#include "numerics/packed_symmetric.h"
#include "numerics/surface_spline.h"

#include <Eigen/Dense>
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

// LAPACK (Fortran calling convention, hidden string lengths last).
extern "C" {
void dsptrf_(const char* uplo, const int* n, double* ap, int* ipiv, int* info, std::size_t uploLength);
void dsptrs_(const char* uplo, const int* n, const int* nrhs, const double* ap, const int* ipiv, double* b,
             const int* ldb, int* info, std::size_t uploLength);
void dspcon_(const char* uplo, const int* n, const double* ap, const int* ipiv, const double* anorm, double* rcond,
             double* work, int* iwork, int* info, std::size_t uploLength);
}

namespace {

using vx::numerics::SurfaceSplineFit;
using vx::numerics::SurfaceSplineValue;
namespace codes = vx::numerics::surface_spline;

// 1-based arrays: element 0 is a guard that must never change.
constexpr double kGuard = -12345.0;

std::vector<double> oneBased(std::initializer_list<double> values)
{
    std::vector<double> v{kGuard};
    v.insert(v.end(), values);
    return v;
}

struct Points {
    std::vector<double> x, y, f;
    int n() const { return static_cast<int>(x.size()) - 1; }
};

Points randomPoints(int n, unsigned seed)
{
    std::mt19937 engine(seed);
    std::uniform_real_distribution<double> coordinate(-2.0, 3.0);
    Points p{{kGuard}, {kGuard}, {kGuard}};
    for (int i = 0; i < n; ++i) {
        p.x.push_back(coordinate(engine));
        p.y.push_back(coordinate(engine));
        p.f.push_back(std::sin(p.x.back()) * std::cos(p.y.back()));
    }
    return p;
}

int monomials(int m)
{
    return m * (m + 1) / 2;
}

std::vector<double> fit(const Points& p, int m, double lambda, const std::vector<double>& w, int& result)
{
    std::vector<double> coef(static_cast<std::size_t>(p.n() + monomials(m) + 1), kGuard);
    result = SurfaceSplineFit(p.n(), p.x.data(), p.y.data(), p.f.data(), m, lambda, w.empty() ? nullptr : w.data(),
                              coef.data());
    return coef;
}

// Without smoothing the spline passes through every point, for each order;
// the inputs and the element before each array stay untouched.
TEST(SurfaceSpline, InterpolatesWithoutSmoothing)
{
    for (int m : {1, 2, 3, 4}) {
        const Points p = randomPoints(12, 5 + m);
        const Points copy = p;
        int result = -9;
        const std::vector<double> coef = fit(p, m, 0.0, {}, result);
        ASSERT_EQ(result, codes::fitted) << m;
        EXPECT_EQ(coef[0], kGuard);
        EXPECT_EQ(p.x, copy.x);
        EXPECT_EQ(p.f, copy.f);
        for (int i = 1; i <= p.n(); ++i)
            EXPECT_NEAR(SurfaceSplineValue(p.x[i], p.y[i], p.n(), m, p.x.data(), p.y.data(), coef.data()), p.f[i],
                        1e-9)
                << "m " << m << " point " << i;
    }
}

// A thin-plate spline (m = 2) reproduces a linear function exactly: no
// kernel part, and the polynomial coefficients are those of the function.
TEST(SurfaceSpline, ReproducesPolynomialsOfItsOrder)
{
    Points p = randomPoints(7, 3);
    for (int i = 1; i <= p.n(); ++i) p.f[i] = 1.5 + 2.0 * p.x[i] - 3.0 * p.y[i];
    int result = -9;
    const std::vector<double> coef = fit(p, 2, 0.0, {}, result);
    ASSERT_EQ(result, codes::fitted);
    for (int i = 1; i <= p.n(); ++i) EXPECT_NEAR(coef[i], 0.0, 1e-12) << i;
    EXPECT_NEAR(coef[p.n() + 1], 1.5, 1e-12);
    EXPECT_NEAR(coef[p.n() + 2], 2.0, 1e-12);
    EXPECT_NEAR(coef[p.n() + 3], -3.0, 1e-12);
    EXPECT_NEAR(SurfaceSplineValue(10.0, -4.0, p.n(), 2, p.x.data(), p.y.data(), coef.data()), 33.5, 1e-10);
}

// Order 1 with three points: the constraint row of the constant makes the
// kernel coefficients sum to 0.
TEST(SurfaceSpline, KernelCoefficientsBalanceTheConstant)
{
    const Points p{oneBased({0.0, 1.0, 0.0}), oneBased({0.0, 0.0, 2.0}), oneBased({1.0, -1.0, 4.0})};
    int result = -9;
    const std::vector<double> coef = fit(p, 1, 0.0, {}, result);
    ASSERT_EQ(result, codes::fitted);
    EXPECT_NEAR(coef[1] + coef[2] + coef[3], 0.0, 1e-14);
}

TEST(SurfaceSpline, FailureCodes)
{
    int result = -9;

    const Points coincident{oneBased({0.0, 1.0, 1.0, 2.0}), oneBased({0.0, 1.0, 1.0, 0.0}),
                            oneBased({1.0, 2.0, 3.0, 4.0})};
    fit(coincident, 1, 0.0, {}, result);
    EXPECT_EQ(result, codes::singular);

    const Points p = randomPoints(4, 1);
    const std::vector<double> coef = fit(p, 1, 100.0, oneBased({1.0, 0.0, 1.0, 1.0}), result);
    EXPECT_EQ(result, codes::badWeight);
    EXPECT_EQ(coef, std::vector<double>(coef.size(), kGuard)) << "no coefficient is written";
    fit(p, 1, 100.0, oneBased({1.0, 1.0, -1.0, 1.0}), result);
    EXPECT_EQ(result, codes::badWeight);
    // Without smoothing the weights are not read.
    fit(p, 1, 0.0, oneBased({0.0, 0.0, 0.0, 0.0}), result);
    EXPECT_EQ(result, codes::fitted);

    fit(p, 0, 0.0, {}, result);
    EXPECT_EQ(result, codes::invalidArguments);
    const Points none{{kGuard}, {kGuard}, {kGuard}};
    fit(none, 1, 0.0, {}, result);
    EXPECT_EQ(result, codes::invalidArguments);
}

// The caller may pass one array as weights and coefficients: every weight is
// read before the first coefficient is written.
TEST(SurfaceSpline, WeightsMayShareTheCoefficientArray)
{
    const Points p = randomPoints(9, 8);
    const int size = p.n() + monomials(1) + 1;
    std::vector<double> weights(static_cast<std::size_t>(size), kGuard);
    for (int i = 1; i <= p.n(); ++i) weights[i] = 0.5 + 0.1 * i;
    int result = -9;
    const std::vector<double> separate = fit(p, 1, 100.0, weights, result);
    ASSERT_EQ(result, codes::fitted);

    std::vector<double> shared = weights;
    ASSERT_EQ(SurfaceSplineFit(p.n(), p.x.data(), p.y.data(), p.f.data(), 1, 100.0, shared.data(), shared.data()),
              codes::fitted);
    EXPECT_EQ(shared, separate);
}

// The same packed system solved by LAPACK's Bunch-Kaufman routines.
TEST(SurfaceSpline, CoefficientsMatchLapack)
{
    for (double lambda : {0.0, 100.0}) {
        const Points p = randomPoints(10, 21);
        const int m = 2;
        const int n = p.n();
        const int N = n + monomials(m);
        const std::vector<double> unitWeights(static_cast<std::size_t>(n + 1), 1.0);
        int result = -9;
        const std::vector<double> coef = fit(p, m, lambda, unitWeights, result);
        ASSERT_EQ(result, codes::fitted);

        // Build the symmetric matrix in the lower triangle, row by row (LAPACK's
        // column-packed upper triangle).
        std::vector<double> ap(static_cast<std::size_t>(N) * (N + 1) / 2, 0.0);
        const auto at = [&](int r, int c) -> double& { return ap[static_cast<std::size_t>(r) * (r - 1) / 2 + c - 1]; };
        for (int i = 1; i <= n; ++i) {
            for (int j = 1; j < i; ++j) {
                const double s = std::pow(p.x[i] - p.x[j], 2) + std::pow(p.y[i] - p.y[j], 2);
                at(i, j) = s * std::log(s);
            }
            at(i, i) = lambda;
            at(n + 1, i) = 1.0;
            at(n + 2, i) = p.x[i];
            at(n + 3, i) = p.y[i];
        }
        std::vector<double> b(static_cast<std::size_t>(N), 0.0);
        for (int i = 1; i <= n; ++i) b[i - 1] = p.f[i];
        std::vector<int> ipiv(static_cast<std::size_t>(N));
        int info = -1;
        const int one = 1;
        dsptrf_("U", &N, ap.data(), ipiv.data(), &info, 1);
        ASSERT_EQ(info, 0);
        dsptrs_("U", &N, &one, ap.data(), ipiv.data(), b.data(), &N, &info, 1);
        ASSERT_EQ(info, 0);
        for (int i = 1; i <= N; ++i) EXPECT_NEAR(coef[i], b[i - 1], 1e-9 * std::max(1.0, std::fabs(b[i - 1]))) << i;
    }
}

// --- The packed symmetric indefinite solver itself ---------------------------

// A random symmetric matrix; with a zero diagonal every pivot choice must
// consider 2×2 blocks, as in the spline's systems.
Eigen::MatrixXd randomSymmetric(int n, unsigned seed, bool zeroDiagonal)
{
    std::mt19937 engine(seed);
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    Eigen::MatrixXd a(n, n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j <= i; ++j) a(i, j) = a(j, i) = (zeroDiagonal && i == j) ? 0.0 : value(engine);
    return a;
}

// Column-packed upper triangle with the 1-based guard in front.
std::vector<double> packOneBased(const Eigen::MatrixXd& a)
{
    std::vector<double> ap{kGuard};
    for (int j = 0; j < a.cols(); ++j)
        for (int i = 0; i <= j; ++i) ap.push_back(a(i, j));
    return ap;
}

TEST(PackedSymmetric, SolvesAndEstimatesLikeLapack)
{
    for (int n = 1; n <= 12; ++n) {
        for (bool zeroDiagonal : {false, true}) {
            if (n == 1 && zeroDiagonal) continue;
            SCOPED_TRACE(testing::Message() << "n " << n << (zeroDiagonal ? " zero diagonal" : ""));
            const Eigen::MatrixXd a = randomSymmetric(n, 100u + static_cast<unsigned>(n), zeroDiagonal);
            Eigen::VectorXd rhs = Eigen::VectorXd::LinSpaced(n, -1.0, 2.0);
            const Eigen::VectorXd expected = a.fullPivLu().solve(rhs);

            std::vector<double> ap = packOneBased(a);
            std::vector<int> kpvt(static_cast<std::size_t>(n + 1), 0);
            double rcond = -1.0;
            ASSERT_TRUE(vx::numerics::packedSymmetricFactorWithCondition(ap.data(), n, kpvt.data(), rcond));
            std::vector<double> b{kGuard};
            b.insert(b.end(), rhs.data(), rhs.data() + n);
            vx::numerics::packedSymmetricSolve(ap.data(), n, kpvt.data(), b.data());
            EXPECT_EQ(b[0], kGuard);
            EXPECT_EQ(ap[0], kGuard);
            for (int i = 0; i < n; ++i) EXPECT_NEAR(b[i + 1], expected(i), 1e-10 * expected.cwiseAbs().maxCoeff());

            // The estimate never exceeds the true reciprocal condition number
            // (it comes from a lower bound of ‖A⁻¹‖₁) and is of LAPACK's order.
            const double trueRcond = 1.0 / (a.cwiseAbs().colwise().sum().maxCoeff()
                                            * a.inverse().cwiseAbs().colwise().sum().maxCoeff());
            EXPECT_GE(rcond, trueRcond * (1.0 - 1e-12));
            EXPECT_LE(rcond, trueRcond * 10.0 * n);

            std::vector<double> lapackAp = packOneBased(a);
            lapackAp.erase(lapackAp.begin());
            std::vector<int> ipiv(static_cast<std::size_t>(n));
            int info = -1;
            dsptrf_("U", &n, lapackAp.data(), ipiv.data(), &info, 1);
            ASSERT_EQ(info, 0);
            const double anorm = a.cwiseAbs().colwise().sum().maxCoeff();
            double lapackRcond = -1.0;
            std::vector<double> work(static_cast<std::size_t>(2 * n));
            std::vector<int> iwork(static_cast<std::size_t>(n));
            dspcon_("U", &n, lapackAp.data(), ipiv.data(), &anorm, &lapackRcond, work.data(), iwork.data(), &info, 1);
            ASSERT_EQ(info, 0);
            EXPECT_GT(rcond, lapackRcond / 10.0);
            EXPECT_LT(rcond, lapackRcond * 10.0);
        }
    }
}

TEST(PackedSymmetric, SingularMatricesHaveNegligibleRcond)
{
    // Zero matrix: rcond 0 by definition; rank-1 matrix: exactly singular.
    const Eigen::Vector3d u(1.0, -2.0, 0.5);
    for (const Eigen::MatrixXd& a : {Eigen::MatrixXd(Eigen::MatrixXd::Zero(3, 3)), Eigen::MatrixXd(u * u.transpose())}) {
        std::vector<double> ap = packOneBased(a);
        std::vector<int> kpvt(4, 0);
        double rcond = -1.0;
        ASSERT_TRUE(vx::numerics::packedSymmetricFactorWithCondition(ap.data(), 3, kpvt.data(), rcond));
        EXPECT_EQ(1.0 + rcond, 1.0) << rcond;
    }
}

// --- The allocation list ------------------------------------------------------

TEST(AllocList, FailureIsReportedOnceForTheList)
{
    using vx::numerics::AllocList;
    vx::numerics::ScopedAllocList list(AllocList::create());
    ASSERT_TRUE(AllocList::ok(list.get()));

    auto* doubles = static_cast<double*>(AllocList::allocate(list.get(), AllocList::doubleArray, 5, 0));
    auto* ints = static_cast<std::int32_t*>(AllocList::allocate(list.get(), AllocList::sizedArray, 3, sizeof(std::int32_t)));
    ASSERT_NE(doubles, nullptr);
    ASSERT_NE(ints, nullptr);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(doubles[i], 0.0);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(ints[i], 0);
    EXPECT_TRUE(AllocList::ok(list.get()));

    // A request too large for memory fails; the arrays already obtained stay
    // valid until the list is released, and the flag stays set.
    EXPECT_EQ(AllocList::allocate(list.get(), AllocList::doubleArray, std::numeric_limits<std::size_t>::max() / 4, 0),
              nullptr);
    EXPECT_FALSE(AllocList::ok(list.get()));
    doubles[4] = 1.0;
    EXPECT_NE(AllocList::allocate(list.get(), AllocList::doubleArray, 2, 0), nullptr);
    EXPECT_FALSE(AllocList::ok(list.get()));

    // An unknown kind fails too; a head that does not mark a list is ignored.
    vx::numerics::ScopedAllocList other(AllocList::create());
    EXPECT_EQ(AllocList::allocate(other.get(), 7, 1, 8), nullptr);
    EXPECT_FALSE(AllocList::ok(other.get()));
    AllocList notAList;
    EXPECT_EQ(AllocList::allocate(&notAList, AllocList::doubleArray, 1, 0), nullptr);
    EXPECT_FALSE(AllocList::ok(&notAList));
    AllocList::release(&notAList);
    EXPECT_FALSE(AllocList::ok(nullptr));
}

} // namespace
