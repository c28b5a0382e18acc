#include "CVXTextScanner.h"

#include <gtest/gtest.h>

#include <clocale>
#include <functional>
#include <string>

namespace {

// One scanner call on a text: its result, the item, where the cursor stopped
// and the last delimiter afterwards.
struct ScanCase
{
    const char* name;
    const char* text;
    std::function<bool(CVXTextScanner&, CVXString&, const char*&)> call;
    bool ok;
    const char* item;
    int cursorAt;
    char lastDelimiter;
};

class TextScannerCases : public ::testing::TestWithParam<ScanCase>
{
};

TEST_P(TextScannerCases, ItemCursorAndDelimiter)
{
    const ScanCase& c = GetParam();
    CVXTextScanner scanner;
    CVXString item("stale");
    const char* cursor = c.text;
    EXPECT_EQ(c.call(scanner, item, cursor), c.ok);
    EXPECT_STREQ(item.GetString(), c.item);
    EXPECT_EQ(cursor - c.text, c.cursorAt);
    EXPECT_EQ(scanner.LastDelimiter(), c.lastDelimiter);
}

auto token(int maxLength, bool noQuotes = false)
{
    return [=](CVXTextScanner& s, CVXString& t, const char*& p) { return s.ReadToken(t, p, maxLength, noQuotes); };
}

auto quoted(int maxLength)
{
    return [=](CVXTextScanner& s, CVXString& t, const char*& p) { return s.ReadQuoted(t, p, maxLength); };
}

auto until(const char* set, int maxLength, bool noSkip = false)
{
    return [=](CVXTextScanner& s, CVXString& t, const char*& p) {
        return s.ReadTokenUntil(t, p, set, maxLength, false, noSkip);
    };
}

auto line(int maxLength)
{
    return [=](CVXTextScanner& s, CVXString& t, const char*& p) { return s.ReadLine(t, p, maxLength); };
}

} // namespace

INSTANTIATE_TEST_SUITE_P(
    Table, TextScannerCases,
    ::testing::Values(
        // The delimiter ending a token is stepped over but not recorded; the
        // blanks skipped before it are.
        ScanCase{"token_after_blanks", "  abc def", token(80), true, "abc", 6, ' '},
        ScanCase{"token_bang", "abc!def", token(80), true, "abc", 4, 0},
        ScanCase{"token_at_end", " abc", token(80), true, "abc", 4, 0},
        ScanCase{"token_too_long", "abcd", token(3), false, "abc", 3, 0},
        ScanCase{"token_just_fits", "abc x", token(3), true, "abc", 4, 0},
        ScanCase{"token_zero_max", "a", token(0), false, "", 0, 0},
        ScanCase{"token_empty_text", "\t\r\n", token(5), true, "", 3, 0},
        ScanCase{"token_quoted", "'a b' c", token(80), true, "a b", 6, 0},
        ScanCase{"token_no_quotes", "'a b' c", token(80, true), true, "'a", 3, 0},
        ScanCase{"quoted_unterminated", "'abc", quoted(80), false, "abc", 4, 0},
        // The character after the closing quote is stepped over, whatever it is.
        ScanCase{"quoted_steps_over_next", "\"abc\"x", quoted(80), true, "abc", 6, 0},
        ScanCase{"quoted_at_end", " 'abc'", quoted(80), true, "abc", 6, 0},
        ScanCase{"quoted_no_quote", "  abc", quoted(80), false, "", 2, ' '},
        ScanCase{"quoted_too_long", "'abcd'", quoted(2), false, "ab", 3, 0},
        ScanCase{"until_colon", "key:value", until(":", 80), true, "key", 4, ':'},
        ScanCase{"until_end", " key", until(":", 80), true, "key", 4, 0},
        ScanCase{"until_keeps_blanks", "a b;c", until(";", 80), true, "a b", 4, ';'},
        ScanCase{"until_no_skip", " a;", until(";", 80, true), true, " a", 3, ';'},
        ScanCase{"until_too_long", "abc;", until(";", 2), false, "ab", 2, 0},
        ScanCase{"line", "\r\nfirst line\nsecond", line(80), true, "first line", 12, '\n'},
        ScanCase{"line_too_long", "abcdef", line(4), false, "abcd", 4, 0}),
    [](const ::testing::TestParamInfo<ScanCase>& info) { return std::string(info.param.name); });

TEST(TextScanner, ReadInt)
{
    const struct
    {
        const char* text;
        bool ok;
        int value;
        int cursorAt;
    } cases[] = {
        {"-12x", true, -12, 3}, {"+7", true, 7, 2}, {"  42 ", true, 42, 4}, {"- 5", false, 0, 1},
        {"x1", false, 0, 0},    {"99999999999", true, 2147483647, 11},
    };
    for (const auto& c : cases) {
        CVXTextScanner scanner;
        const char* cursor = c.text;
        int value = 0;
        EXPECT_EQ(scanner.ReadInt(value, cursor), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text;
        }
        EXPECT_EQ(cursor - c.text, c.cursorAt) << c.text;
    }
}

TEST(TextScanner, ReadDoubleAcceptsCommaAndPointInAnyLocale)
{
    const struct
    {
        const char* text;
        bool ok;
        double value;
        int cursorAt;
    } cases[] = {
        {"1,5", true, 1.5, 3},      {"1.5", true, 1.5, 3},     {"- 2.5e-3;", true, -0.0025, 8},
        {"+.25E+2 x", true, 25, 7}, {",5", true, 0.5, 2},     {"abc", false, 0, 0},
        {"-x", false, 0, 0},        {"  7", true, 7, 3},
    };
    // The process locale must not matter; the test main set LC_NUMERIC to C,
    // so a comma locale (when installed) is the interesting case.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    const bool comma = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    for (const auto& c : cases) {
        CVXTextScanner scanner;
        const char* cursor = c.text;
        double value = 0;
        EXPECT_EQ(scanner.ReadDouble(value, cursor), c.ok) << c.text << " comma locale " << comma;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(value, c.value) << c.text;
        }
        EXPECT_EQ(cursor - c.text, c.cursorAt) << c.text;
    }
    std::setlocale(LC_NUMERIC, previous.c_str());
}

TEST(TextScanner, SkipDelimitersAndSets)
{
    CVXTextScanner scanner;
    const char* text = " \t!x";
    const char* cursor = text;
    scanner.SkipDelimiters(cursor);
    EXPECT_EQ(cursor, text + 3);
    EXPECT_EQ(scanner.LastDelimiter(), '!');
    const char* null = nullptr;
    scanner.SkipDelimiters(null);
    EXPECT_EQ(null, nullptr);

    EXPECT_TRUE(CVXTextScanner::IsDelimiter('\r'));
    EXPECT_FALSE(CVXTextScanner::IsDelimiter('\0'));
    EXPECT_FALSE(scanner.IsOneOf('\0', ";"));
    EXPECT_FALSE(scanner.IsOneOf('a', ";"));
    EXPECT_EQ(scanner.LastDelimiter(), '!');
    EXPECT_TRUE(scanner.IsOneOf(';', ",;"));
    EXPECT_EQ(scanner.LastDelimiter(), ';');

    char word[] = "Fcc_a1";
    CVXTextScanner::ToUpper(word);
    EXPECT_STREQ(word, "FCC_A1");
    CVXTextScanner::ToLower(word);
    EXPECT_STREQ(word, "fcc_a1");
}
