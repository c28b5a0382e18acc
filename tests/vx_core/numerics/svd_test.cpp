// Singular value decomposition, its least-squares solve and the condition
// estimates, checked against Eigen as an independent oracle.

#include "numerics/vxs.h"

#include <Eigen/Dense>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

using Eigen::MatrixXd;
using Eigen::VectorXd;

// A dense matrix with row pointers into one block, as the exported functions take it.
class RowMatrix
{
public:
    RowMatrix(int rows, int cols)
        : rows_(rows)
        , cols_(cols)
        , data_(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols))
        , pointers_(static_cast<std::size_t>(rows))
    {
        for (int i = 0; i < rows; ++i) pointers_[i] = data_.data() + static_cast<std::size_t>(i) * cols;
    }

    explicit RowMatrix(const MatrixXd& m)
        : RowMatrix(static_cast<int>(m.rows()), static_cast<int>(m.cols()))
    {
        for (int i = 0; i < rows_; ++i)
            for (int j = 0; j < cols_; ++j) pointers_[i][j] = m(i, j);
    }

    double** rows() { return pointers_.data(); }
    double* data() { return data_.data(); }
    const std::vector<double>& values() const { return data_; }

    MatrixXd toEigen() const
    {
        MatrixXd m(rows_, cols_);
        for (int i = 0; i < rows_; ++i)
            for (int j = 0; j < cols_; ++j) m(i, j) = pointers_[i][j];
        return m;
    }

private:
    int rows_;
    int cols_;
    std::vector<double> data_;
    std::vector<double*> pointers_;
};

// Everything one SVD call produces, for both storage forms.
struct SvdRun {
    int result = -1;
    RowMatrix u;
    RowMatrix v;
    std::vector<double> w;
    std::vector<double> x;
    std::vector<double> b;

    SvdRun(const MatrixXd& a, const VectorXd& rhs)
        : u(a)
        , v(static_cast<int>(a.cols()), static_cast<int>(a.cols()))
        , w(static_cast<std::size_t>(a.cols()), -7.0)
        , x(static_cast<std::size_t>(a.cols()), -7.0)
        , b(rhs.data(), rhs.data() + rhs.size())
    {
    }

    static SvdRun rows(const MatrixXd& a, const VectorXd& rhs)
    {
        SvdRun run(a, rhs);
        run.result = VXS_svd(static_cast<int>(a.rows()), static_cast<int>(a.cols()), run.u.rows(), run.b.data(),
                             run.x.data(), run.v.rows(), run.w.data());
        return run;
    }

    static SvdRun dense(const MatrixXd& a, const VectorXd& rhs)
    {
        SvdRun run(a, rhs);
        run.result = VXS_svd1(static_cast<int>(a.rows()), static_cast<int>(a.cols()), run.u.data(), run.b.data(),
                              run.x.data(), run.v.data(), run.w.data());
        return run;
    }

    VectorXd singularValues() const { return Eigen::Map<const VectorXd>(w.data(), static_cast<Eigen::Index>(w.size())); }
    VectorXd solution() const { return Eigen::Map<const VectorXd>(x.data(), static_cast<Eigen::Index>(x.size())); }
};

MatrixXd randomMatrix(int rows, int cols, unsigned seed)
{
    std::mt19937 engine(seed);
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    MatrixXd m(rows, cols);
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j) m(i, j) = value(engine);
    return m;
}

MatrixXd hilbert(int n)
{
    MatrixXd m(n, n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) m(i, j) = 1.0 / (i + j + 1);
    return m;
}

VectorXd sorted(VectorXd v)
{
    std::sort(v.data(), v.data() + v.size());
    return v;
}

// Largest over smallest singular value, ignoring those cut to zero.
double conditionOfRange(const VectorXd& singularValues)
{
    const double largest = singularValues.maxCoeff();
    double smallest = largest;
    for (double value : singularValues)
        if (value > 1e-12 * largest) smallest = std::min(smallest, value);
    return largest > 0.0 ? largest / smallest : 1.0;
}

struct SvdCase {
    std::string name;
    MatrixXd a;
};

void PrintTo(const SvdCase& c, std::ostream* os)
{
    *os << c.name;
}

std::vector<SvdCase> svdCases()
{
    MatrixXd zeroColumn = randomMatrix(5, 3, 11);
    zeroColumn.col(1).setZero();
    MatrixXd graded(4, 4);
    graded << 1e6, 1, 0, 0, 1, 1e3, 1, 0, 0, 1, 1, 1, 0, 0, 1, 1e-3;
    return {
        {"OneByOne", MatrixXd::Constant(1, 1, -4.0)},
        {"Square3", randomMatrix(3, 3, 1)},
        {"Tall5x3", randomMatrix(5, 3, 2)},
        {"Square8", randomMatrix(8, 8, 3)},
        {"Tall20x12", randomMatrix(20, 12, 4)},
        {"Square50", randomMatrix(50, 50, 5)},
        {"Hilbert8", hilbert(8)},
        {"Graded", graded},
        {"ZeroColumn", zeroColumn},
        {"Zero", MatrixXd::Zero(3, 2)},
    };
}

class SvdDecomposition : public testing::TestWithParam<SvdCase> {};

// U·diag(w)·Vᵀ rebuilds A, U and V have orthonormal columns (where w is not
// 0 for U), w matches Eigen's singular values as a multiset, and the solution
// is the least-squares one; the contiguous form gives the same bits.
TEST_P(SvdDecomposition, MatchesEigenAndBothFormsAgree)
{
    const MatrixXd& a = GetParam().a;
    const int m = static_cast<int>(a.rows());
    const int n = static_cast<int>(a.cols());
    const VectorXd rhs = randomMatrix(m, 1, 99).col(0);
    const SvdRun run = SvdRun::rows(a, rhs);
    ASSERT_EQ(run.result, 0);

    const double scale = std::max(a.norm(), 1.0);
    const MatrixXd u = run.u.toEigen();
    const MatrixXd v = run.v.toEigen();
    const VectorXd w = run.singularValues();
    EXPECT_LE((u * w.asDiagonal() * v.transpose() - a).norm(), 1e-13 * scale);
    EXPECT_LE((v.transpose() * v - MatrixXd::Identity(n, n)).norm(), 1e-13);
    for (int i = 0; i < n; ++i) {
        EXPECT_GE(w(i), 0.0);
        for (int j = 0; j < n; ++j) {
            if (w(i) == 0.0 || w(j) == 0.0) continue;
            EXPECT_NEAR(u.col(i).dot(u.col(j)), i == j ? 1.0 : 0.0, 1e-13) << i << "," << j;
        }
    }

    const VectorXd reference = Eigen::JacobiSVD<MatrixXd>(a).singularValues();
    EXPECT_LE((sorted(w) - sorted(reference)).cwiseAbs().maxCoeff(), 1e-13 * scale);

    // Minimum-norm least-squares solution with the same cut-off for tiny
    // values; its accuracy is bounded by the condition number.
    Eigen::CompleteOrthogonalDecomposition<MatrixXd> cod(a);
    cod.setThreshold(1e-12);
    const VectorXd expected = cod.solve(rhs);
    EXPECT_LE((run.solution() - expected).norm(), 1e-14 * conditionOfRange(reference) * std::max(expected.norm(), 1.0));

    // b[0 … n-1] holds diag(1/w)·Uᵀ·b, with the zeroed directions left at 0.
    for (int j = 0; j < n; ++j) {
        const double t = w(j) == 0.0 ? 0.0 : u.col(j).dot(rhs) / w(j);
        EXPECT_NEAR(run.b[j], t, 1e-12 * std::max(std::fabs(t), 1.0));
    }

    const SvdRun dense = SvdRun::dense(a, rhs);
    ASSERT_EQ(dense.result, 0);
    EXPECT_EQ(dense.u.values(), run.u.values());
    EXPECT_EQ(dense.v.values(), run.v.values());
    EXPECT_EQ(dense.w, run.w);
    EXPECT_EQ(dense.x, run.x);
    EXPECT_EQ(dense.b, run.b);
}

INSTANTIATE_TEST_SUITE_P(Matrices, SvdDecomposition, testing::ValuesIn(svdCases()),
                         [](const testing::TestParamInfo<SvdCase>& p) { return p.param.name; });

TEST(Svd, NegativeDiagonalGivesMagnitudesAndSolves)
{
    MatrixXd a(2, 2);
    a << 3, 0, 0, -2;
    const SvdRun run = SvdRun::rows(a, VectorXd(Eigen::Vector2d(3.0, -2.0)));
    ASSERT_EQ(run.result, 0);
    EXPECT_EQ(sorted(run.singularValues()), VectorXd(Eigen::Vector2d(2.0, 3.0)));
    EXPECT_NEAR(run.x[0], 1.0, 1e-15);
    EXPECT_NEAR(run.x[1], 1.0, 1e-15);
    EXPECT_LE((run.u.toEigen() * run.singularValues().asDiagonal() * run.v.toEigen().transpose() - a).norm(), 1e-15);
}

// Two equal columns: one singular value is cut to exactly 0 and the solution
// splits the weight evenly between the twin variables (minimum norm).
TEST(Svd, EqualColumnsGiveExactZeroAndMinimumNorm)
{
    MatrixXd a(4, 3);
    a << 1, 1, 2, 3, 3, -1, 0, 0, 4, 2, 2, 1;
    VectorXd rhs(4);
    rhs << 1, 2, 3, 4;
    const SvdRun run = SvdRun::rows(a, rhs);
    ASSERT_EQ(run.result, 0);
    EXPECT_EQ(std::count(run.w.begin(), run.w.end(), 0.0), 1);
    const VectorXd expected = a.completeOrthogonalDecomposition().solve(rhs);
    EXPECT_LE((run.solution() - expected).norm(), 1e-13);
    EXPECT_NEAR(run.x[0], run.x[1], 1e-15);
}

// Requests that cannot be decomposed change nothing: m < n (result 1), an
// empty matrix (result 0) and a missing array (result 1).
TEST(Svd, RejectedCallsChangeNothing)
{
    struct Case {
        int m, n;
        bool nullB;
        int expected;
    };
    for (const Case& c : {Case{2, 3, false, 1}, Case{3, 0, false, 0}, Case{3, 2, true, 1}}) {
        RowMatrix a(3, 3), v(3, 3);
        std::fill(a.data(), a.data() + 9, 2.5);
        std::fill(v.data(), v.data() + 9, 3.5);
        std::vector<double> b(3, 4.5), x(3, 5.5), w(3, 6.5);
        double* bp = c.nullB ? nullptr : b.data();
        EXPECT_EQ(VXS_svd(c.m, c.n, a.rows(), bp, x.data(), v.rows(), w.data()), c.expected);
        EXPECT_EQ(VXS_svd1(c.m, c.n, a.data(), bp, x.data(), v.data(), w.data()), c.expected);
        EXPECT_EQ(a.values(), std::vector<double>(9, 2.5));
        EXPECT_EQ(v.values(), std::vector<double>(9, 3.5));
        EXPECT_EQ(b, std::vector<double>(3, 4.5));
        EXPECT_EQ(x, std::vector<double>(3, 5.5));
        EXPECT_EQ(w, std::vector<double>(3, 6.5));
    }
}

// A value that never converges (NaN never compares negligible) gives up
// after its sweeps instead of looping forever.
TEST(Svd, NonFiniteInputEnds)
{
    for (double bad : {std::nan(""), std::numeric_limits<double>::infinity()}) {
        MatrixXd a = randomMatrix(4, 3, 17);
        a(2, 1) = bad;
        const SvdRun run = SvdRun::rows(a, VectorXd::Ones(4));
        EXPECT_EQ(run.result, 0);
    }
}

double condition(const MatrixXd& a, int kind)
{
    RowMatrix rows(a);
    const double result = VXS_MatrixCondition(static_cast<int>(a.rows()), rows.rows(), kind);
    EXPECT_EQ(rows.toEigen(), a) << "the matrix must not change";
    return result;
}

TEST(MatrixCondition, KnownValues)
{
    const MatrixXd identity = MatrixXd::Identity(4, 4);
    EXPECT_DOUBLE_EQ(condition(identity, 1), 1.0);
    EXPECT_EQ(condition(identity, 2), 0.0);
    EXPECT_DOUBLE_EQ(condition(identity, 3), 1.0);
    EXPECT_EQ(condition(identity, 4), 0.0);
    EXPECT_EQ(condition(identity, 0), 0.0);

    // Kind 1: Π d_i / √(√|d_i|) = 2^(3/4)·8^(3/4) = 8, whatever the row order.
    MatrixXd diag28(2, 2);
    diag28 << 2, 0, 0, -8;
    EXPECT_DOUBLE_EQ(condition(diag28, 1), 8.0);
    EXPECT_DOUBLE_EQ(condition(diag28.colwise().reverse(), 1), 8.0);

    // Kind 3 of a diagonal matrix, also with rows exchanged by the pivoting,
    // is its exact infinity-norm condition number max|d| / min|d|.
    const MatrixXd diagonal = Eigen::Vector3d(1.0, -10.0, 100.0).asDiagonal();
    EXPECT_DOUBLE_EQ(condition(diagonal, 3), 100.0);
    EXPECT_DOUBLE_EQ(condition(diagonal.colwise().reverse(), 3), 100.0);
}

// Iterative refinement sees no correction for an exactly solvable system and
// a large one (in units of 100 machine epsilons) for Hilbert's matrix of
// order 8, whose condition number is about 1.5e10.
TEST(MatrixCondition, RefinementSeesIllConditioning)
{
    EXPECT_EQ(condition(MatrixXd(Eigen::Vector3d(1.0, 10.0, 100.0).asDiagonal()), 2), 0.0);
    EXPECT_GT(condition(hilbert(8), 2), 1e3);
    const double wellConditioned = condition(MatrixXd::Identity(6, 6) * 4 + randomMatrix(6, 6, 7), 2);
    EXPECT_GE(wellConditioned, 0.0);
    EXPECT_LT(wellConditioned, 1e2);
}

TEST(MatrixCondition, FailuresGiveMinusThree)
{
    MatrixXd singular(3, 3);
    singular << 1, 2, 3, 2, 4, 6, 1, 1, 1;
    MatrixXd zeroRow = MatrixXd::Identity(3, 3);
    zeroRow.row(1).setZero();
    for (int kind : {1, 2, 3}) {
        EXPECT_EQ(condition(singular, kind), -3.0) << kind;
        EXPECT_EQ(condition(zeroRow, kind), -3.0) << kind;
    }
    EXPECT_EQ(VXS_MatrixCondition(0, nullptr, 3), -3.0);
    EXPECT_EQ(VXS_MatrixCondition(-2, nullptr, 1), -3.0);
    EXPECT_EQ(VXS_MatrixCondition(2, nullptr, 1), -3.0);
}

} // namespace
