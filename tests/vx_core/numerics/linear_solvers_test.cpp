// Dense, tridiagonal and banded solvers and the determinant, against Eigen
// and LAPACK on random systems and against hand-worked small cases.
#include "numerics/vxs.h"

#include <gtest/gtest.h>

#include <Eigen/Dense>

#include <cmath>
#include <random>
#include <vector>

extern "C" void dgbsv_(const int* n, const int* kl, const int* ku, const int* nrhs, double* ab, const int* ldab,
                       int* ipiv, double* b, const int* ldb, int* info);

namespace vx::numerics::test {
namespace {

// A matrix in caller-owned rows, as the solvers take it.
class Rows
{
public:
    Rows(int n, int width)
        : store_(n, std::vector<double>(width, 0.0))
    {
        for (auto& row : store_) pointers_.push_back(row.data());
    }
    explicit Rows(const std::vector<std::vector<double>>& values)
        : store_(values)
    {
        for (auto& row : store_) pointers_.push_back(row.data());
    }
    // A copy points at its own rows.
    Rows(const Rows& other)
        : Rows(other.store_)
    {
    }
    Rows& operator=(const Rows&) = delete;
    static Rows from(const Eigen::MatrixXd& a)
    {
        Rows r(static_cast<int>(a.rows()), static_cast<int>(a.cols()));
        for (int i = 0; i < a.rows(); ++i)
            for (int j = 0; j < a.cols(); ++j) r.store_[i][j] = a(i, j);
        return r;
    }
    double** data() { return pointers_.data(); }
    double* row(int i) { return store_[i].data(); }
    std::vector<double*>& pointers() { return pointers_; }

private:
    std::vector<std::vector<double>> store_;
    std::vector<double*> pointers_;
};

// Random matrix with a dominant diagonal: well conditioned at every size.
Eigen::MatrixXd wellConditioned(int n, std::mt19937& rng)
{
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    Eigen::MatrixXd a(n, n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) a(i, j) = value(rng);
    a.diagonal().array() += n;
    return a;
}

Eigen::VectorXd randomVector(int n, std::mt19937& rng)
{
    std::uniform_real_distribution<double> value(-5.0, 5.0);
    Eigen::VectorXd v(n);
    for (int i = 0; i < n; ++i) v(i) = value(rng);
    return v;
}

double relativeError(const Eigen::VectorXd& x, const Eigen::VectorXd& reference)
{
    return (x - reference).norm() / reference.norm();
}

TEST(Gauss, HandWorkedCases)
{
    struct Case
    {
        const char* name;
        std::vector<std::vector<double>> a;
        std::vector<double> b;
        int code;
        std::vector<int> perm;  // empty: not checked
        int sign;               // 7: not written
        std::vector<double> x;  // empty: not checked
    };
    const Case cases[] = {
        {"swapped rows", {{0, 1}, {1, 0}}, {2, 3}, 0, {1, 0}, -1, {3, 2}},
        // Relative to its row, 1 beats 2 of (2, 1000): scaled pivoting picks row 1.
        {"scaled pivoting", {{2, 1000}, {1, 1}}, {1002, 2}, 0, {1, 0}, -1, {1, 1}},
        {"zero row", {{1, 2, 3}, {0, 0, 0}, {4, 5, 6}}, {1, 2, 3}, 21, {}, 7, {}},
        {"singular", {{1, 2, 3}, {2, 4, 6}, {1, 1, 1}}, {1, 2, 3}, 4, {}, 0, {}},
        {"one unknown", {{5}}, {10}, 1, {}, 1, {}},
        {"one tiny unknown", {{1e-30}}, {1}, 4, {}, 0, {}},
    };
    for (const Case& c : cases) {
        const int n = static_cast<int>(c.a.size());
        Rows mat(c.a);
        Rows lu(n, n);
        const std::vector<double*> luRows = lu.pointers();
        std::vector<double> b = c.b;
        std::vector<double> x(n, 0.0);
        std::vector<int> perm(n, -1);
        int sign = 7;
        EXPECT_EQ(VXS_Gauss(n, x.data(), b.data(), mat.data(), lu.data(), perm.data(), &sign), c.code) << c.name;
        EXPECT_EQ(sign, c.sign) << c.name;
        if (!c.perm.empty()) {
            EXPECT_EQ(perm, c.perm) << c.name;
            // The caller's lu rows come back in factorised order.
            for (int i = 0; i < n; ++i) EXPECT_EQ(lu.pointers()[i], luRows[c.perm[i]]) << c.name;
        }
        for (std::size_t i = 0; i < c.x.size(); ++i) EXPECT_DOUBLE_EQ(x[i], c.x[i]) << c.name;
    }
}

TEST(Gauss, InvalidArgumentsWriteNothing)
{
    Rows mat({{1, 2}, {3, 4}});
    std::vector<double> b{1, 2}, x{9, 9};
    std::vector<int> perm{-1, -1};
    int sign = 7;
    EXPECT_EQ(VXS_Gauss(0, x.data(), b.data(), mat.data(), mat.data(), perm.data(), &sign), 1);
    EXPECT_EQ(VXS_Gauss(2, b.data(), b.data(), mat.data(), mat.data(), perm.data(), &sign), 1);
    EXPECT_EQ(VXS_Gauss(2, x.data(), b.data(), mat.data(), mat.data(), nullptr, &sign), 1);
    EXPECT_EQ(sign, 7);
    EXPECT_EQ(x, (std::vector<double>{9, 9}));
}

TEST(Gauss, RandomSystemsAgainstEigen)
{
    std::mt19937 rng(42);
    for (const int n : {5, 12, 50}) {
        for (const bool inPlace : {false, true}) {
            const Eigen::MatrixXd a = wellConditioned(n, rng);
            const Eigen::VectorXd b = randomVector(n, rng);
            Rows mat = Rows::from(a);
            Rows separate(n, n);
            double** lu = inPlace ? mat.data() : separate.data();
            Eigen::VectorXd x(n);
            std::vector<int> perm(n);
            int sign = 0;
            Eigen::VectorXd bCopy = b;
            ASSERT_EQ(VXS_Gauss(n, x.data(), bCopy.data(), mat.data(), lu, perm.data(), &sign), 0);
            EXPECT_LT(relativeError(x, a.partialPivLu().solve(b)), 1e-12) << n;
            double det = sign;
            for (int i = 0; i < n; ++i) det *= lu[i][i];
            EXPECT_NEAR(det, a.determinant(), 1e-12 * std::fabs(a.determinant())) << n;
            // Row perm[i] of the input is row i of L·U.
            for (int i = 0; i < n; ++i) {
                for (int j = 0; j < n; ++j) {
                    double lu_ij = 0.0;
                    for (int k = 0; k <= std::min(i, j); ++k) lu_ij += (k == i ? 1.0 : lu[i][k]) * lu[k][j];
                    EXPECT_NEAR(lu_ij, a(perm[i], j), 1e-12 * n) << n;
                }
            }
        }
    }
}

TEST(Givens, RandomSystemsAgainstEigen)
{
    std::mt19937 rng(7);
    for (const int n : {5, 20, 50}) {
        const Eigen::MatrixXd a = wellConditioned(n, rng);
        const Eigen::VectorXd b = randomVector(n, rng);
        Rows mat = Rows::from(a);
        Eigen::VectorXd rhs = b;
        Eigen::VectorXd x(n);
        ASSERT_EQ(VXS_rot(n, x.data(), rhs.data(), mat.data()), 0);
        EXPECT_LT(relativeError(x, a.partialPivLu().solve(b)), 1e-12) << n;
        for (int i = 1; i < n; ++i)
            for (int j = 0; j < i; ++j) EXPECT_NEAR(mat.row(i)[j], 0.0, 1e-13) << "R is upper triangular";
    }
}

TEST(Givens, ZeroDiagonalGivesZeroComponent)
{
    // The rotation maps (1,1),(1,1) to (√2,√2),(0,0): the second unknown has
    // no pivot and is set to 0; the first solves √2·x0 + √2·0 = 2√2.
    Rows mat({{1, 1}, {1, 1}});
    double b[2] = {2, 2};
    double x[2] = {9, 9};
    EXPECT_EQ(VXS_rot(2, x, b, mat.data()), 0);
    EXPECT_DOUBLE_EQ(x[0], 2.0);
    EXPECT_EQ(x[1], 0.0);
}

TEST(TriDiag, CodesAndRandomSystems)
{
    {
        double l[1] = {0}, d[1] = {1}, u[1] = {0}, b[1] = {1};
        EXPECT_EQ(VXS_TriDiag(1, l, d, u, b), 30);
    }
    const struct
    {
        std::vector<double> diag;
        int code;
    } pivots[] = {
        {{0, 1}, 31},
        {{1e-14, 1}, 31},
        {{1, 1}, 31},  // 1 - (1·1)/1 leaves a zero last pivot
        {{1, 2}, 0},
    };
    for (const auto& c : pivots) {
        std::vector<double> l{0, 1}, d = c.diag, u{1, 0}, b{1, 1};
        EXPECT_EQ(VXS_TriDiag(2, l.data(), d.data(), u.data(), b.data()), c.code) << c.diag[0];
    }

    std::mt19937 rng(3);
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    const int n = 30;
    std::vector<double> l(n), d(n), u(n);
    Eigen::MatrixXd a = Eigen::MatrixXd::Zero(n, n);
    for (int i = 0; i < n; ++i) {
        l[i] = value(rng);
        u[i] = value(rng);
        d[i] = 3.0 + value(rng);
        a(i, i) = d[i];
        if (i > 0) a(i, i - 1) = l[i];
        if (i + 1 < n) a(i, i + 1) = u[i];
    }
    const Eigen::VectorXd b = randomVector(n, rng);
    Eigen::VectorXd x = b;
    ASSERT_EQ(VXS_TriDiag(n, l.data(), d.data(), u.data(), x.data()), 0);
    EXPECT_LT(relativeError(x, a.partialPivLu().solve(b)), 1e-13);
}

// A random band matrix in condensed rows and in LAPACK's column-major band form.
struct BandProblem
{
    int n, ld, ud;
    Eigen::MatrixXd dense;
    Rows condensed;

    BandProblem(int n_, int ld_, int ud_, std::mt19937& rng, bool smallDiagonal)
        : n(n_)
        , ld(ld_)
        , ud(ud_)
        , dense(Eigen::MatrixXd::Zero(n_, n_))
        , condensed(n_, 2 * ld_ + ud_ + 1)
    {
        std::uniform_real_distribution<double> value(-1.0, 1.0);
        for (int i = 0; i < n; ++i) {
            for (int j = std::max(0, i - ld); j <= std::min(n - 1, i + ud); ++j) {
                // A small diagonal forces row exchanges and fill-in.
                double v = value(rng);
                if (i == j) v = smallDiagonal ? 0.01 * v : v + 4.0;
                dense(i, j) = v;
                condensed.row(i)[ld + j - i] = v;
            }
            // Garbage in the fill-in columns must not matter.
            for (int k = ld + ud + 1; k < 2 * ld + ud + 1; ++k) condensed.row(i)[k] = 1e300;
        }
    }

    Eigen::VectorXd lapackSolve(const Eigen::VectorXd& b) const
    {
        const int ldab = 2 * ld + ud + 1;
        std::vector<double> ab(static_cast<std::size_t>(ldab) * n, 0.0);
        for (int j = 0; j < n; ++j)
            for (int i = std::max(0, j - ud); i <= std::min(n - 1, j + ld); ++i)
                ab[static_cast<std::size_t>(j) * ldab + (ld + ud + i - j)] = dense(i, j);
        std::vector<int> ipiv(n);
        Eigen::VectorXd x = b;
        const int nrhs = 1;
        int info = -1;
        dgbsv_(&n, &ld, &ud, &nrhs, ab.data(), &ldab, ipiv.data(), x.data(), &n, &info);
        EXPECT_EQ(info, 0);
        return x;
    }
};

TEST(Band, RandomSystemsAgainstLapack)
{
    std::mt19937 rng(11);
    const struct
    {
        int n, ld, ud;
        bool smallDiagonal;
    } shapes[] = {{20, 2, 3, false}, {20, 2, 3, true}, {25, 4, 1, true}, {15, 0, 2, false}, {30, 3, 3, true}};
    for (const auto& s : shapes) {
        BandProblem p(s.n, s.ld, s.ud, rng, s.smallDiagonal);
        const Eigen::VectorXd b = randomVector(s.n, rng);
        Eigen::VectorXd x = b;
        std::vector<int> perm(s.n, -1);
        int sign = 0;
        ASSERT_EQ(VXS_Band(0, s.n, s.ld, s.ud, p.condensed.data(), x.data(), perm.data(), &sign), 0);
        EXPECT_LT(relativeError(x, p.lapackSolve(b)), 1e-12) << s.n << " " << s.ld << " " << s.ud;
        EXPECT_LT(relativeError(x, p.dense.partialPivLu().solve(b)), 1e-12);
        // det = sign · Π diag(U), as for the dense factorisation.
        double det = sign;
        for (int i = 0; i < s.n; ++i) det *= p.condensed.row(i)[s.ld];
        EXPECT_NEAR(det, p.dense.determinant(), 1e-10 * std::fabs(p.dense.determinant()));
        for (int i = 0; i < s.n; ++i) {
            EXPECT_GE(perm[i], 0);
            EXPECT_LE(perm[i], s.ld);
        }
    }
}

TEST(Band, FactorOnceSolveMany)
{
    std::mt19937 rng(13);
    BandProblem once(18, 2, 2, rng, true);
    BandProblem twice = once;
    const Eigen::VectorXd b1 = randomVector(18, rng);
    const Eigen::VectorXd b2 = randomVector(18, rng);
    std::vector<int> perm(18), perm2(18);
    int sign = 0, sign2 = 0;

    Eigen::VectorXd direct = b1;
    ASSERT_EQ(VXS_Band(0, 18, 2, 2, once.condensed.data(), direct.data(), perm.data(), &sign), 0);

    Eigen::VectorXd x = b1;
    ASSERT_EQ(VXS_Band(1, 18, 2, 2, twice.condensed.data(), nullptr, perm2.data(), &sign2), 0);
    EXPECT_EQ(perm2, perm);
    EXPECT_EQ(sign2, sign);
    ASSERT_EQ(VXS_Band(2, 18, 2, 2, twice.condensed.data(), x.data(), perm2.data(), nullptr), 0);
    EXPECT_EQ(x, direct);
    Eigen::VectorXd y = b2;
    ASSERT_EQ(VXS_Band(2, 18, 2, 2, twice.condensed.data(), y.data(), perm2.data(), nullptr), 0);
    EXPECT_LT(relativeError(y, once.dense.partialPivLu().solve(b2)), 1e-12);
}

TEST(Band, Codes)
{
    Rows m(3, 4); // ld = 1, ud = 1
    double b[3] = {1, 1, 1};
    int perm[3] = {0, 0, 0};
    int sign = 0;
    EXPECT_EQ(VXS_Band(3, 3, 1, 1, m.data(), b, perm, &sign), 4);
    EXPECT_EQ(VXS_Band(-1, 3, 1, 1, m.data(), b, perm, &sign), 4);
    EXPECT_EQ(VXS_Band(0, 3, 1, -1, m.data(), b, perm, &sign), 1);
    EXPECT_EQ(VXS_Band(0, 0, 1, 1, m.data(), b, perm, &sign), 1);
    EXPECT_EQ(VXS_Band(0, 3, 1, 1, m.data(), nullptr, perm, &sign), 1);
    m.pointers()[1] = nullptr;
    EXPECT_EQ(VXS_Band(1, 3, 1, 1, m.data(), b, perm, &sign), 1);
    // An all-zero first column has no pivot.
    Rows zero(3, 4);
    EXPECT_EQ(VXS_Band(0, 3, 1, 1, zero.data(), b, perm, &sign), 4);
    // A perm array no factorisation could have made is refused, not followed.
    Rows ok({{0, 1, 0, 0}, {0, 1, 0, 0}, {0, 1, 0, 0}});
    int wild[3] = {0, 5, 0};
    EXPECT_EQ(VXS_Band(2, 3, 1, 1, ok.data(), b, wild, &sign), 1);
}

TEST(Determinant, SmallCasesAndAgainstEigen)
{
    const struct
    {
        std::vector<std::vector<double>> a;
        double det;
    } cases[] = {
        {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 1.0},
        {{{1, 2, 3}, {4, 5, 6}, {1, 2, 3}}, 0.0},
        {{{-2.5}}, -2.5},
        {{{1, 2}, {3, 4}}, -2.0},
        {{{2, 0, 1}, {1, 3, 2}, {1, 1, 2}}, 6.0},
    };
    for (const auto& c : cases) {
        Rows m(c.a);
        EXPECT_EQ(VXS_determ(m.data(), static_cast<int>(c.a.size())), c.det);
    }
    EXPECT_EQ(VXS_determ(nullptr, 0), 0.0);

    std::mt19937 rng(17);
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    // Both sides of the switch from cofactor expansion to LU, and a size that
    // the expansion's n! terms could never finish.
    for (const int n : {2, 4, 7, 8, 9, 12, 40}) {
        Eigen::MatrixXd a(n, n);
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) a(i, j) = value(rng);
        Rows m = Rows::from(a);
        const double det = VXS_determ(m.data(), n);
        EXPECT_NEAR(det, a.determinant(), 1e-12 * std::max(1.0, std::fabs(a.determinant()))) << n;
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) ASSERT_EQ(m.row(i)[j], a(i, j)) << "mat is not changed";
    }
}

} // namespace
} // namespace vx::numerics::test
