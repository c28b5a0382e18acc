// The process-wide solver record: status texts, the saved copy
// and the guard of nested runs.
#include "numerics/vxs.h"
#include "numerics/solver_result.h"

#include <gtest/gtest.h>

#include <QString>

#include <cstring>
#include <string>

extern "C" size_t vxsTestRecordSizeFromC(void);
extern "C" int vxsTestSquareRootFromC(double target, double* root);

namespace vx::numerics::test {
namespace {

std::string errorText(int code, int size)
{
    std::string buffer(1000, '#');
    VXS_GetSolverErrorText(code, buffer.data(), size);
    return buffer.substr(0, buffer.find('\0'));
}

TEST(SolverStatusText, EveryCodeHasItsText)
{
    const struct
    {
        int code;
        const char* text;
    } cases[] = {
        {-1, "solution with norm > 128*eps"},
        {0, "OK"},
        {4, "pivot element too small, matrix almost singular"},
        {5, "*** User Break ***"},
        {10, "maximum number of iterations reached"},
        {11, "maximum number of sigma-updates reached"},
        {20, "jacobi-matrix ill conditioned"},
        {21, "jacobi-matrix singular"},
        {30, "matrix dimension must be more than 2"},
        {31, "LU-decomposition does not exist or not valid"},
        {50, "step size underflow"},
        {7, "unknown (code is 7)"},
        {1, "unknown (code is 1)"},
        {-2147483647 - 1, "unknown (code is -2147483648)"},
    };
    for (const auto& c : cases) EXPECT_EQ(errorText(c.code, 1000), c.text) << c.code;
}

TEST(SolverStatusText, ShortBufferGetsTheTextCutAndTerminated)
{
    EXPECT_EQ(errorText(21, 10), "jacobi-ma");
    EXPECT_EQ(errorText(7, 5), "unkn");
    EXPECT_EQ(errorText(0, 3), "OK");
    EXPECT_EQ(errorText(0, 2), "O");
    EXPECT_EQ(errorText(5, 1), "");
}

TEST(SolverStatusText, NoRoomWritesNothing)
{
    for (const int size : {0, -1, -1000}) {
        char buffer[4] = {'a', 'b', 'c', 'd'};
        VXS_GetSolverErrorText(7, buffer + 1, size);
        EXPECT_EQ(std::string(buffer, 4), "abcd") << size;
    }
    VXS_GetSolverErrorText(7, nullptr, 100);
}

// Every byte of the record set to a recognisable value.
VXS_Result patternedRecord()
{
    static double point = 0.0;
    static double* rows[1] = {&point};
    VXS_Result r{};
    r.code = 77;
    r.iterations = 11;
    r.updates = 12;
    r.fmin = 1.5;
    r.fdiff = -2.5;
    r.stepNorm = 3.5;
    r.residualNorm = 4.5;
    r.x = &point;
    r.vector = &point + 1;
    r.jacobian = rows;
    r.reserved = 0x123456789ABCDEFLL;
    r.n = 13;
    r.m = 14;
    r.user = &r;
    return r;
}

bool sameBytes(const VXS_Result& a, const VXS_Result& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(SolverRecord, SaveRunRestoreBringsEveryFieldBack)
{
    VXS_Result* record = VXS_GetSolverResultPtr();
    ASSERT_EQ(record, &vx::numerics::record());
    const VXS_Result before = patternedRecord();
    *record = before;
    VXS_SaveSolverStatus();

    double root = 1.0;
    EXPECT_EQ(vxsTestSquareRootFromC(2.0, &root), VXS_STATUS_OK);
    EXPECT_NEAR(root, std::sqrt(2.0), 1e-14);
    EXPECT_EQ(VXS_GetSolverResultPtr(), record) << "the address never changes";
    EXPECT_FALSE(sameBytes(*record, before));

    VXS_RestoreSolverStatus();
    EXPECT_TRUE(sameBytes(*record, before));

    // One saved copy: a second save replaces the first.
    record->code = 99;
    VXS_SaveSolverStatus();
    *record = before;
    VXS_RestoreSolverStatus();
    EXPECT_EQ(record->code, 99);
}

TEST(SolverRecord, SameLayoutInCAndCpp)
{
    EXPECT_EQ(vxsTestRecordSizeFromC(), 96u);
    EXPECT_EQ(sizeof(VXS_Result), 96u);
}

// An inner run inside an outer run's callback: the outer record comes back
// whole, except that an inner user break stays so the outer run stops too.
TEST(SolverRecord, NestedRunRestoresAllButAUserBreak)
{
    for (const int innerStatus : {VXS_STATUS_OK, VXS_STATUS_ITERATION_LIMIT, VXS_STATUS_USER_BREAK}) {
        VXS_Result& record = vx::numerics::record();
        const VXS_Result outer = patternedRecord();
        record = outer;
        {
            NestedSolverRun nested;
            record = VXS_Result{};
            record.code = innerStatus;
            record.n = 3;
        }
        VXS_Result expected = outer;
        if (innerStatus == VXS_STATUS_USER_BREAK) expected.code = VXS_STATUS_USER_BREAK;
        EXPECT_TRUE(sameBytes(record, expected)) << innerStatus;
    }
}

} // namespace
} // namespace vx::numerics::test
