#include "expr/CVXValueRange.h"
#include "expr/hooks.h"
#include "expr_fixture.h"
#include "memory_stream.h"

#include "scoped_c_locale.h"

#include <gtest/gtest.h>

#include <QString>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using vx::test::MemoryStream;

// Numbers, and the names "b" (7) and "tmax" (500); every text asked is kept.
std::vector<std::string>& askedTexts()
{
    static std::vector<std::string> texts;
    return texts;
}

bool fakeEvaluator(const char* text, double& value)
{
    askedTexts().push_back(text);
    const std::string t = text;
    if (t == "b" || t == "tmax") {
        value = t == "b" ? 7.0 : 500.0;
        return true;
    }
    char* end = nullptr;
    const double v = strtod_l(text, &end, common::ScopedCLocale::handle());
    if (end == text || *end != '\0') return false;
    value = v;
    return true;
}

// Segments [0, 100], [100, 150], [150, 400].
bool threeSegments(std::vector<core::expr::HeatTreatmentSegment>& segments)
{
    segments = {{0.0, 100.0}, {100.0, 50.0}, {150.0, 250.0}};
    return true;
}

bool noHeatTreatment(std::vector<core::expr::HeatTreatmentSegment>&)
{
    return false;
}

class ValueRangeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        askedTexts().clear();
        core::expr::setTextEvaluator(fakeEvaluator);
    }
    void TearDown() override
    {
        core::expr::setTextEvaluator(nullptr);
        core::expr::setSegmentProvider(nullptr);
    }

    static CVXValueRange parsed(const char* text)
    {
        CVXValueRange range;
        EXPECT_TRUE(range.Parse(QString::fromUtf8(text)));
        return range;
    }
};

struct RangeCase
{
    const char* text;
    const char* printed;
    double lower, upper;
    int steps;
    double width;
    // L U S: automatic lower, upper, steps; ] [: open; ; step width form
    const char* flags;
};

TEST_F(ValueRangeTest, ParseAndToString)
{
    const RangeCase cases[] = {
        {"auto", "auto", -1e100, 1e100, 100, 1.0, "LUS"},
        {"  AUTO ", "auto", -1e100, 1e100, 100, 1.0, "LUS"},
        {"]0..100[:10", "]0..100[:10", 0, 100, 10, 1.0, "]["},
        {"0..1;0.1", "0..1;0.100000", 0, 1, 100, 0.1, ";"},
        {"10..", "10..", 10, 1e100, 100, 1.0, "US"},
        {"..5", "..5", -1e100, 5, 100, 1.0, "LS"},
        {"a..b", "..7", -1e100, 7, 100, 1.0, "LS"}, // "a" does not evaluate
        {"0..10:x", "0..10", 0, 10, 100, 1.0, "S"},
        {"0..10;x", "0..10", 0, 10, 100, 1.0, "S;"},
        {"-1.5..2.5E1 : 4", "-1.5..25:4", -1.5, 25, 4, 1.0, ""},
        {"0.1..0.30000000000000004", "0.1..0.3", 0.1, 0.30000000000000004, 100, 1.0, "S"},
        {"7", "7..", 7, 1e100, 100, 1.0, "US"},
        {"", "auto", -1e100, 1e100, 100, 1.0, "LUS"},
    };
    for (const RangeCase& c : cases) {
        const CVXValueRange r = parsed(c.text);
        const std::string flags = c.flags;
        const auto has = [&flags](char f) { return flags.find(f) != std::string::npos; };
        SCOPED_TRACE(c.text);
        EXPECT_EQ(r.ToString().toStdString(), c.printed);
        EXPECT_EQ(r.Lower, c.lower);
        EXPECT_EQ(r.Upper, c.upper);
        EXPECT_EQ(r.Steps, c.steps);
        EXPECT_EQ(r.StepWidth, c.width);
        EXPECT_EQ(r.LowerAuto, has('L'));
        EXPECT_EQ(r.UpperAuto, has('U'));
        EXPECT_EQ(r.StepsAuto, has('S'));
        EXPECT_EQ(r.BothAuto, has('L') && has('U'));
        EXPECT_EQ(r.LowerOpen, has(']'));
        EXPECT_EQ(r.UpperOpen, has('['));
        EXPECT_EQ(r.UseStepWidth, has(';'));
    }
}

TEST_F(ValueRangeTest, ParseSplitsOutsideParenthesesAndDefaultSystemNames)
{
    // ";" separates function arguments and "::" marks a default-system name;
    // neither may end the bounds.
    parsed("pow(2;3)..::tmax:5");
    EXPECT_EQ(askedTexts(), (std::vector<std::string>{"pow(2;3)", "::tmax", "5"}));
    askedTexts().clear();
    parsed("]1 .. max(2;3)[ ; 0.5");
    EXPECT_EQ(askedTexts(), (std::vector<std::string>{"1", "max(2;3)", "0.5"}));
}

TEST_F(ValueRangeTest, ParseStartsFromANewRange)
{
    CVXValueRange range = parsed("]0..1[;0.5");
    range.Parse(QStringLiteral("auto"));
    EXPECT_FALSE(range.LowerOpen);
    EXPECT_FALSE(range.UpperOpen);
    EXPECT_FALSE(range.UseStepWidth);
    EXPECT_EQ(range.StepWidth, 1.0);
    EXPECT_EQ(range.ToString(), QStringLiteral("auto"));
}

TEST_F(ValueRangeTest, SegmentStringsNameMatchingSegments)
{
    struct Case
    {
        const char* range;
        const char* segments;
    };
    core::expr::setSegmentProvider(threeSegments);
    for (const Case& c : {Case{"100..400", "s1..s2"}, Case{"0..150:20", "s0..s1"}, Case{"100..123", "s1..123"},
                          Case{"7..100", "7..s0"}, Case{"100..", "s1.."}, Case{"5..7", "0..400"},
                          Case{"auto", "auto"}}) {
        EXPECT_EQ(parsed(c.range).ToSegmentString().toStdString(), c.segments) << c.range;
    }

    // Without a current heat treatment nothing can be named.
    core::expr::setSegmentProvider(noHeatTreatment);
    EXPECT_EQ(parsed("100..400").ToSegmentString(), QString());
    core::expr::setSegmentProvider(nullptr);
    EXPECT_EQ(parsed("100..400").ToSegmentString(), QString());
    EXPECT_EQ(parsed("auto").ToSegmentString(), QStringLiteral("auto"));
}

TEST_F(ValueRangeTest, ExpandSegmentsTurnsReferencesIntoTimes)
{
    struct Case
    {
        const char* text;
        bool expanded;
        const char* result;
    };
    core::expr::setSegmentProvider(threeSegments);
    for (const Case& c : {Case{"s1..s2", true, "100..400"}, Case{"s0 .. s1", true, "0..150"},
                          Case{"s0..", true, "0..400"}, Case{"s1", true, "100..400"},
                          Case{"20..s1", true, "20..150"}, Case{"s0..s3", false, "s0..s3"},
                          Case{"s9..", false, "s9.."}, Case{"0..100", false, "0..100"},
                          Case{"S1..S2", false, "S1..S2"}, Case{"0..pos", false, "0..pos"}}) {
        QString text = QString::fromLatin1(c.text);
        EXPECT_EQ(CVXValueRange::ExpandSegments(text), c.expanded) << c.text;
        EXPECT_EQ(text.toStdString(), c.result) << c.text;
    }
    QString text = QStringLiteral("s0..s1");
    core::expr::setSegmentProvider(nullptr);
    EXPECT_FALSE(CVXValueRange::ResolveSegments(text));
    EXPECT_EQ(text, QStringLiteral("s0..s1"));
}

TEST_F(ValueRangeTest, SegmentTimesCompareAsPrinted)
{
    // 0.1 + 0.2 is 0.30000000000000004, which "%.15g" prints as 0.3: a typed
    // 0.3 is the end of the first segment and the start of the second.
    core::expr::setSegmentProvider([](std::vector<core::expr::HeatTreatmentSegment>& segments) {
        segments = {{0.1, 0.2}, {0.1 + 0.2, 1.0}};
        return true;
    });
    EXPECT_EQ(parsed("0.3..1.3").ToSegmentString(), QStringLiteral("s1..s1"));
    QString text = parsed("0.1..0.3").ToSegmentString();
    EXPECT_EQ(text, QStringLiteral("s0..s0"));
    EXPECT_TRUE(CVXValueRange::ExpandSegments(text));
    EXPECT_EQ(text, QStringLiteral("0.1..0.3"));
}

// Without an installed evaluator the parts are valued on the default system,
// as names or expressions.
using ValueRangeOnSystem = vx::test::ExprTest;

TEST_F(ValueRangeOnSystem, PartsAreValuedOnTheDefaultSystem)
{
    vx::test::FakeContext system;
    system.variables["tmax"] = 500.0;
    core::expr::setDefaultContext(&system);
    CVXValueRange range;
    range.Parse(QStringLiteral("]TMAX/5..tmax*2[;pow(2;-1)"));
    EXPECT_EQ(range.ToString(), QStringLiteral("]100..1000[;0.500000"));
    range.Parse(QStringLiteral("unknown..1e3:4"));
    EXPECT_EQ(range.ToString(), QStringLiteral("..1000:4"));
    EXPECT_EQ(TakeMessages(), QString()); // parts that do not evaluate are quiet
}

CVXValueRange fullRange()
{
    CVXValueRange r;
    r.Lower = -2.5;
    r.Upper = 3e8;
    r.Steps = 17;
    r.UseStepWidth = true;
    r.StepWidth = 0.125;
    r.LowerAuto = false;
    r.UpperAuto = false;
    r.StepsAuto = false;
    r.LowerOpen = true;
    r.UpperOpen = false;
    r.BothAuto = false;
    return r;
}

void expectSameRange(const CVXValueRange& a, const CVXValueRange& b)
{
    EXPECT_EQ(a.Lower, b.Lower);
    EXPECT_EQ(a.Upper, b.Upper);
    EXPECT_EQ(a.Steps, b.Steps);
    EXPECT_EQ(a.UseStepWidth, b.UseStepWidth);
    EXPECT_EQ(a.StepWidth, b.StepWidth);
    EXPECT_EQ(a.LowerAuto, b.LowerAuto);
    EXPECT_EQ(a.UpperAuto, b.UpperAuto);
    EXPECT_EQ(a.StepsAuto, b.StepsAuto);
    EXPECT_EQ(a.LowerOpen, b.LowerOpen);
    EXPECT_EQ(a.UpperOpen, b.UpperOpen);
    EXPECT_EQ(a.BothAuto, b.BothAuto);
}

TEST(ValueRangeStream, RecordRoundTripsFromTheStepWidthVersion)
{
    MemoryStream out;
    EXPECT_TRUE(fullRange().Write(out.chunked));
    // 2 doubles, steps and five flags, step-width flag, width, marker 0.
    ASSERT_EQ(out.bytes.size(), 8 + 8 + 4 + 5 * 4 + 4 + 8 + 4);
    EXPECT_EQ(out.bytes.right(4), QByteArray(4, '\0'));

    MemoryStream in(out.bytes);
    CVXValueRange read;
    EXPECT_TRUE(read.Read(in.chunked, CVXValueRange::kStepWidthVersion));
    EXPECT_TRUE(in.device.atEnd());
    expectSameRange(read, fullRange());
}

TEST(ValueRangeStream, OlderRecordsEndAfterTheFlags)
{
    const CVXValueRange full = fullRange();
    MemoryStream out;
    out.data << full.Lower << full.Upper << qint32(full.Steps);
    for (int flag : {0, 0, 0, 1, 0}) out.data << qint32(flag);
    out.data << qint32(4711); // the next field of the enclosing record

    MemoryStream in(out.bytes);
    CVXValueRange read;
    EXPECT_TRUE(read.Read(in.chunked, CVXValueRange::kStepWidthVersion - 1));
    qint32 next = 0;
    in.data >> next;
    EXPECT_EQ(next, 4711);
    EXPECT_EQ(read.Lower, -2.5);
    EXPECT_EQ(read.Steps, 17);
    EXPECT_TRUE(read.LowerOpen);
    EXPECT_FALSE(read.BothAuto);
    EXPECT_FALSE(read.UseStepWidth); // not in the record: stays as it was
    EXPECT_EQ(read.StepWidth, 1.0);
}

TEST(ValueRangeStream, NonZeroMarkerIsFollowedByOneMoreInt)
{
    MemoryStream out;
    out.data << 1.0 << 2.0 << qint32(5);
    for (int flag : {0, 0, 0, 0, 0}) out.data << qint32(flag);
    out.data << qint32(1) << 0.5 << qint32(3) << qint32(99) << qint32(4711);
    MemoryStream in(out.bytes);
    CVXValueRange read;
    EXPECT_TRUE(read.Read(in.chunked, 6110047));
    qint32 next = 0;
    in.data >> next;
    EXPECT_EQ(next, 4711);
    EXPECT_EQ(read.Steps, 5);
    EXPECT_TRUE(read.UseStepWidth);
    EXPECT_EQ(read.StepWidth, 0.5);
}

TEST(ValueRangeStream, UnknownChunksBeforeFieldsAreSkipped)
{
    MemoryStream out;
    out.data << 1.0;
    {
        ChunkedDataStream::ChunkHandle chunk;
        ChunkedDataStream::BeginChunk(chunk, 9999999, out.chunked);
        out.data << qint32(123456);
    }
    out.data << 2.0 << qint32(5);
    for (int flag : {0, 1, 0, 0, 0}) out.data << qint32(flag);
    out.data << qint32(0) << 1.0 << qint32(0);

    MemoryStream in(out.bytes);
    CVXValueRange read;
    EXPECT_TRUE(read.Read(in.chunked, 6110047));
    EXPECT_TRUE(in.device.atEnd());
    EXPECT_EQ(read.Upper, 2.0);
    EXPECT_TRUE(read.UpperAuto);
}

} // namespace
