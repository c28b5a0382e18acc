// Export lines: backslash escapes, the fixed set of conversion specifiers and
// the argument each of them takes, byte for byte.
#include "states/export_line_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

using vx::states::FormatExportLine;
using vx::states::MatchFormatSpecifier;

struct LineCase
{
    const char* format;
    QList<double> values;
    QList<QByteArray> texts;
    std::string expected;
};

class ExportLine : public ::testing::TestWithParam<LineCase>
{};

TEST_P(ExportLine, IsFormattedExactly)
{
    const LineCase& c = GetParam();
    EXPECT_EQ(FormatExportLine(c.format, c.values, c.texts).toStdString(), c.expected) << c.format;
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Cases, ExportLine,
    ::testing::Values(
        // Escapes: each one, a doubled backslash, a removed \0, and backslashes
        // before characters outside the table.
        LineCase{"plain text", {}, {}, "plain text"},
        LineCase{R"(a\tb)", {}, {}, "a\tb"},
        LineCase{R"(a\\tb)", {}, {}, "a\\tb"},
        LineCase{R"(a\0b)", {}, {}, "ab"},
        LineCase{R"(\x\%)", {}, {}, "\\x\\%"},
        LineCase{R"(\a\b\r\"\f\n\v\?)", {}, {}, "\a\b\r\"\f\n\v?"},
        // "%%d": the first percent sign is copied, "%d" takes the first value.
        LineCase{"%%d", {7.0}, {"x"}, "%7"},
        // No specifier: lf, a letter, digit or underscore after the
        // conversion, flags, other length modifiers and conversions.
        LineCase{"%lf %dK %d_1 %-5d %+d %hd %Lf %zd %o %X %E %G", {1.0}, {"x"}, "%lf %dK %d_1 %-5d %+d %hd %Lf %zd %o %X %E %G"},
        // Text specifiers take the argument text, numeric ones the value of the
        // same position.
        LineCase{"%s = %g", {1.0, 1273.15}, {"T", "T"}, "T = 1273.15"},
        LineCase{"%8.3f|%e|%5s|%-", {3.14159, 0.5, 0.0}, {"a", "b", "abc"}, "   3.142|5.000000e-01|  abc|%-"},
        // Missing arguments.
        LineCase{"%.2s %d %s", {}, {}, "ER ERROR ERROR"},
        // A specifier right after a backslash is still one.
        LineCase{R"(\%d)", {4.0}, {"x"}, "\\4"},
        // Integer conversions truncate toward zero.
        LineCase{"%d %d %i %ld %lld %lli", {3.7, -3.7, 2.9, -2.9, 1e12, -1e12}, {"", "", "", "", "", ""},
                 "3 -3 2 -2 1000000000000 -1000000000000"},
        LineCase{"%u %lu %llu", {-1.0, 4294967296.0 + 5.0, 1e19}, {"", "", ""},
                 "4294967295 5 10000000000000000000"},
        // Out of range saturates; NaN gives 0.
        LineCase{"%d %d %d %llu", {1e20, -1e20, kNaN, -5.0}, {"", "", "", ""}, "2147483647 -2147483648 0 0"},
        // %c: the first character of the text (or of ERROR).
        LineCase{"%c%3c|%c", {0.0, 0.0}, {"Temperature", "x"}, "T  x|E"},
        // %x and %p: the value truncated to a 64-bit integer, in hex.
        LineCase{"%x %4x %p", {255.9, 16.0, 4096.0}, {"", "", ""}, "ff   10 1000"},
        // Two points, or widths and precisions beyond 512, make no specifier
        // and take no argument.
        LineCase{"%1.2.3f %999999f %.600f %d", {42.0}, {"x"}, "%1.2.3f %999999f %.600f 42"}));

TEST(ExportLineSpecifier, MatchesOnlyAtTheStart)
{
    EXPECT_FALSE(MatchFormatSpecifier(QStringLiteral("x%d")).hasMatch());
    const QRegularExpressionMatch m = MatchFormatSpecifier(QStringLiteral("%12.4e rest"));
    ASSERT_TRUE(m.hasMatch());
    EXPECT_EQ(m.captured(0).toStdString(), "%12.4e");
    // lu is matched as lu, not as u after an l.
    EXPECT_EQ(MatchFormatSpecifier(QStringLiteral("%lu")).captured(0).toStdString(), "%lu");
    EXPECT_EQ(MatchFormatSpecifier(QStringLiteral("%llu")).captured(0).toStdString(), "%llu");
}

} // namespace
