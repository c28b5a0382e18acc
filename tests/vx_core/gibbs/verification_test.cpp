// Verification records: classification of found against expected values in
// every mode, the printed result table and the list operations.
#include "gibbs_fixture.h"

#include "api/vx_core.h"
#include "expr/CVXGlobalTable.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

namespace {

using vx::test::GibbsTest;

class Verification : public GibbsTest
{
protected:
    void SetUp() override
    {
        GibbsTest::SetUp();
        Records().Records.clear();
    }
    CVXVerificationRecords& Records() { return Gibbs().VerificationRecords; }

    // One value: the expression `found` against `expected`, thresholds 0.005 and 0.02.
    const CVXVerificationRecord& EvaluateOne(const char* found, double expected, int mode)
    {
        Records().Records.clear();
        const char* names[] = {found};
        Records().AppendCalcStateRecord(1, names, &expected, "check", mode, 0.005, 0.02);
        EXPECT_EQ(Records().Evaluate(0, 0), 1);
        return Records().Records[0];
    }
};

TEST_F(Verification, ClassifiesByMode)
{
    struct Case
    {
        const char* found;
        double expected;
        int mode;
        int status;
        int summary;
    };
    const Case cases[] = {
        {"101", 100.0, 11, 2, 12}, // relative deviation 0.01
        {"101", 100.0, 10, 3, 13}, // difference 1
        {"101", 0.0, 11, 1, 11},   // no relative deviation against 0
        {"99", 100.0, 10, 1, 11},  // below the expected value
        {"99", 100.0, 11, 1, 11},
        {"99", 100.0, 1, 3, 13},   // |difference| 1
        {"99", 100.0, 2, 2, 12},   // |relative deviation| 0.01
        {"100.001", 100.0, 2, 1, 11},
    };
    for (const Case& c : cases) {
        const CVXVerificationRecord& r = EvaluateOne(c.found, c.expected, c.mode);
        EXPECT_EQ(r.statuses[0], c.status) << c.found << " mode " << c.mode;
        EXPECT_EQ(r.summaryStatus, c.summary) << c.found << " mode " << c.mode;
        EXPECT_DOUBLE_EQ(r.actual[0], std::atof(c.found));
        EXPECT_DOUBLE_EQ(r.differences[0], std::atof(c.found) - c.expected);
    }
}

TEST_F(Verification, WorstStatusMakesTheSummary)
{
    const char* names[] = {"2", "1"};
    const double expected[] = {1.0, 1.0};
    ASSERT_EQ(Records().AppendCalcStateRecord(2, names, expected, "two", 10, 0.5, 0.9), 0);
    ASSERT_EQ(Records().Evaluate(0, 0), 1);
    EXPECT_EQ(Records().Records[0].statuses[0], 3);
    EXPECT_EQ(Records().Records[0].statuses[1], 1);
    EXPECT_EQ(Records().Records[0].summaryStatus, 13);
    // A name that does not evaluate stops the evaluation.
    const char* bad[] = {"no_such_variable_xyz"};
    ASSERT_EQ(Records().AppendCalcStateRecord(1, bad, expected, "bad", 10, 0.5, 0.9), 1);
    EXPECT_EQ(Records().Evaluate(1, 0), 0);
}

TEST_F(Verification, PrintsTheTableOnlyAtLevel100)
{
    for (int level : {0, 10, 11}) {
        printed_.Clear();
        EvaluateOne("101", 100.0, 11);
        Records().Evaluate(0, level);
        EXPECT_EQ(printed_.In(vx::io::Message), "") << level;
    }
    printed_.Clear();
    Records().Evaluate(0, 100);
    char row[200];
    std::snprintf(row, sizeof row, "   %-20s: %10.10e %10.10e %10.10e %5.5f %20s\r\n", "101", 101.0, 100.0, 1.0, 0.01,
                  "Warning!");
    const std::string header = "check" + std::string(95, ' ') + " \r\nSummarized result: At least one warning";
    EXPECT_EQ(printed_.In(vx::io::Message), header + row);
}

TEST_F(Verification, ListOperations)
{
    printed_.Clear();
    EXPECT_EQ(VXC_ClearVerificationRecords(), 1);
    EXPECT_EQ(printed_.In(vx::io::Message), "\r\nThe verification records have been cleared.\r\n");
    const double expected = 1.0;
    const char* names[] = {"1"};
    EXPECT_EQ(VXC_AppendVerificationCalcStateRecord(0, names, &expected, "none", 10, 0, 0), 0);
    EXPECT_EQ(VXC_GetNumVerificationRecords(), 0);
    for (const char* title : {"a", "b", "c"})
        VXC_AppendVerificationCalcStateRecord(1, names, &expected, title, 10, 0, 0);
    EXPECT_EQ(VXC_RemoveVerificationRecord(3), 0);
    EXPECT_EQ(VXC_RemoveVerificationRecord(-1), 0);
    EXPECT_EQ(VXC_RemoveVerificationRecord(0), 1);
    ASSERT_EQ(VXC_GetNumVerificationRecords(), 2);
    EXPECT_STREQ(Records().Records[0].title.GetString(), "b");
    EXPECT_STREQ(Records().Records[1].title.GetString(), "c");
    EXPECT_EQ(VXC_EvaluateVerificationRecord(2, 0), 0);
}

TEST_F(Verification, BufferRecordKeepsTheSystemState)
{
    ASSERT_TRUE(Read(QString::fromUtf8(VX_TESTS_DIR) + "/vx_core/equilibrium/fixtures/ideal_lens.tdb", {"VA", "A", "B"},
                     "A"))
        << printed_.All();
    CVXGibbs& g = Gibbs();
    const int buffer = g.CreateNewBuffer("lines");
    ASSERT_GE(buffer, 0);
    for (const auto& [step, T] : {std::pair{1.0, 1000.0}, std::pair{2.0, 1100.0}}) {
        g.SetTemperature(T, true);
        g.stepValue = step;
        ASSERT_TRUE(g.StoreStateInBufferLine(buffer, "", false, true));
    }
    const int table = g.CreateNewTable("reference");
    ASSERT_GE(table, 0);
    g.GlobalTables[table]->AddRecord(1.0, 1000.0, true);
    g.GlobalTables[table]->AddRecord(2.0, 1110.0, true);
    g.SetTemperature(1200.0, true);
    const int states = g.StateNames.GetSize();

    ASSERT_EQ(Records().AppendBufferRecord("reference", "T", "curve", 1, 2.0, 5.0), 0);
    ASSERT_EQ(Records().Evaluate(0, 100), 1);
    const CVXVerificationRecord& r = Records().Records[0];
    ASSERT_EQ(r.differences.size(), 2u);
    EXPECT_NEAR(r.differences[0], 0.0, 1e-9);
    EXPECT_NEAR(r.differences[1], -10.0, 1e-9);
    EXPECT_EQ(r.statuses[0], 1);
    EXPECT_EQ(r.statuses[1], 3);
    EXPECT_EQ(r.summaryStatus, 13);
    double T = 0.0;
    ASSERT_TRUE(g.GetCalcVariable("T", T, false, true));
    EXPECT_DOUBLE_EQ(T, 1200.0);
    EXPECT_EQ(g.StateNames.GetSize(), states);

    ASSERT_EQ(Records().AppendBufferRecord("missing", "T", "curve", 1, 2.0, 5.0), 1);
    EXPECT_EQ(Records().Evaluate(1, 0), 0);
}

} // namespace
