#include "exceptions.h"
#include "text_helpers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

namespace {

std::vector<QString> qs(std::initializer_list<const char*> texts)
{
    std::vector<QString> out;
    for (const char* t : texts) out.push_back(QString::fromUtf8(t));
    return out;
}

template <class F>
void expectTooSmall(F&& f)
{
    try {
        f();
        FAIL() << "no exception";
    } catch (const common::exc::OutOfBoundsException& e) {
        EXPECT_STREQ(e.what(), "Destination array is not large enough to hold source string.");
    }
}

} // namespace

TEST(TextHelpers, StringLengthStopsAtTheMaximum)
{
    EXPECT_EQ(StringLength("abc", 2), 2);
    EXPECT_EQ(StringLength("abc", 10), 3);
    EXPECT_EQ(StringLength("abc", 0), 0);
    EXPECT_EQ(StringLength("abc", -5), 0);
}

TEST(TextHelpers, GuardedCopiesThrowAndLeaveTheBufferUntouched)
{
    char buffer[8];
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(CopyString(buffer, 4, "abc"), buffer);
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(buffer[4], 'x'); // nothing written past the NUL

    std::memcpy(buffer, "zzzzzzz", 8);
    expectTooSmall([&] { CopyString(buffer, 3, "abc"); });
    expectTooSmall([&] { CopyString(buffer, 8, "abcdefgh", 8); });
    expectTooSmall([&] { CopyString(buffer, 0, ""); });
    EXPECT_STREQ(buffer, "zzzzzzz");
    EXPECT_THROW(CopyString(buffer, 8, "abc", -1), common::exc::InvalidArgumentException);
    EXPECT_STREQ(buffer, "zzzzzzz");

    char small[5] = "ab";
    EXPECT_STREQ(AppendString(small, 5, "cdef", 2), "abcd");
    char full[5] = "ab";
    expectTooSmall([&] { AppendString(full, 5, "cde", 3); });
    EXPECT_STREQ(full, "ab");
    // A buffer without NUL inside its size has no room for anything.
    char unterminated[3] = {'a', 'b', 'c'};
    expectTooSmall([&] { AppendString(unterminated, 3, "", 0); });
}

TEST(TextHelpers, DuplicateString)
{
    EXPECT_EQ(DuplicateString(nullptr), nullptr);
    const char* text = "Fe";
    char* copy = DuplicateString(text);
    EXPECT_NE(copy, text);
    EXPECT_STREQ(copy, "Fe");
    delete[] copy;
}

TEST(TextHelpers, SplitString)
{
    EXPECT_EQ(SplitString(QStringLiteral("  a\t\tb "), DefaultSeparators()), qs({"a", "b"}));
    EXPECT_TRUE(SplitString(QString(), DefaultSeparators()).empty());
    EXPECT_EQ(SplitString(QStringLiteral("a,b;;c"), QStringLiteral(",;")), qs({"a", "b", "c"}));
    EXPECT_EQ(SplitString(QStringLiteral("a b"), std::vector<QChar>{}), qs({"a b"}));
    EXPECT_EQ(SplitString(QStringLiteral("x.y"), QChar('.')), qs({"x", "y"}));
}

TEST(TextHelpers, SplitAtSeparators)
{
    const auto seps = qs({"::", ":"});
    EXPECT_EQ(SplitAtSeparators(QStringLiteral("a::b:c"), seps), qs({"a", "b", "c"}));
    // Adjacent separators give empty parts; a trailing one gives none after it.
    EXPECT_EQ(SplitAtSeparators(QStringLiteral(":a:"), qs({":"})), qs({"", "a"}));
    // The first listed separator wins a tie at the same position.
    EXPECT_EQ(SplitAtSeparators(QStringLiteral("a:b"), qs({":", ":b"})), qs({"a", "b"}));
    EXPECT_EQ(SplitAtSeparators(QStringLiteral("a:b"), qs({":b", ":"})), qs({"a"}));
    EXPECT_TRUE(SplitAtSeparators(QString(), seps).empty());
    // Empty separators can never be consumed, so they are ignored.
    EXPECT_EQ(SplitAtSeparators(QStringLiteral("a;b"), qs({"", ";"})), qs({"a", "b"}));
    EXPECT_EQ(SplitAtSeparators(QStringLiteral("ab"), qs({""})), qs({"ab"}));
}

TEST(TextHelpers, JoinQuotedTokens)
{
    const QString q = QStringLiteral("\"");
    EXPECT_EQ(JoinQuotedTokens(qs({"\"a", "b", "c\"", "d"}), q), qs({"a b c", "d"}));
    EXPECT_EQ(JoinQuotedTokens(qs({"x", "\"a", "\"b"}), q), qs({"x", "a b"}));
    // Even counts pair in order; a token holding the quote twice counts once.
    EXPECT_EQ(JoinQuotedTokens(qs({"\"a\"", "b\"", "\"c", "d\""}), q), qs({"a b", "c d"}));
    // Odd counts (and none) leave the list as it is.
    const auto odd = qs({"\"a", "b\"", "\"c"});
    EXPECT_EQ(JoinQuotedTokens(odd, q), odd);
    EXPECT_EQ(JoinQuotedTokens(qs({"a", "b"}), q), qs({"a", "b"}));
    EXPECT_TRUE(JoinQuotedTokens({}, q).empty());
}

TEST(TextHelpers, JoinStrings)
{
    EXPECT_EQ(JoinStrings(qs({"a"}), QStringLiteral(", ")), QStringLiteral("a"));
    EXPECT_EQ(JoinStrings(qs({}), QStringLiteral(", ")), QString());
    EXPECT_EQ(JoinStrings(qs({"a", "b", "c"}), QStringLiteral(", ")), QStringLiteral("a, b, c"));
    EXPECT_EQ(JoinStrings(qs({"a", "b"}), QChar('/')), QStringLiteral("a/b"));
    EXPECT_EQ(JoinStrings(std::list<std::string>{"x", "y"}, std::string("--")), "x--y");
    EXPECT_EQ(JoinStrings(std::list<std::string>{"x", "y", "z"}, ';'), "x;y;z");
    EXPECT_EQ(JoinStrings(std::list<std::string>{}, ';'), "");
}

TEST(TextHelpers, Comparisons)
{
    EXPECT_TRUE(EqualStrings(QStringLiteral("Fcc_A1"), QStringLiteral("FCC_A1"), Qt::CaseInsensitive));
    EXPECT_FALSE(EqualStrings(QStringLiteral("Fcc_A1"), QStringLiteral("FCC_A1"), Qt::CaseSensitive));
    EXPECT_TRUE(EqualStrings(QString::fromUtf8("\xc3\xa4"), "\xc3\xa4", Qt::CaseSensitive));
    EXPECT_TRUE(EqualStrings("\xc3\x84", QString::fromUtf8("\xc3\xa4"), Qt::CaseInsensitive));
    EXPECT_TRUE(StartsWith(QStringLiteral("abc"), QStringLiteral("ab")));
    EXPECT_FALSE(StartsWith(QStringLiteral("abc"), QStringLiteral("AB")));
    EXPECT_FALSE(StartsWith(QStringLiteral("a"), QStringLiteral("ab")));
    EXPECT_TRUE(EndsWith(QStringLiteral("abc"), QStringLiteral("abc")));
    EXPECT_TRUE(EndsWith(QStringLiteral("abc"), QStringLiteral("bc")));
    EXPECT_FALSE(EndsWith(QStringLiteral("bc"), QStringLiteral("abc")));
}

struct WrapCase
{
    const char* text;
    int width;
    std::vector<const char*> lines;
};

class WrapTextCases : public ::testing::TestWithParam<WrapCase>
{
};

TEST_P(WrapTextCases, Lines)
{
    const WrapCase& c = GetParam();
    QList<QString> expected;
    for (const char* l : c.lines) expected.append(QString::fromUtf8(l));
    EXPECT_EQ(WrapText(QString::fromUtf8(c.text), c.width), expected);
}

INSTANTIATE_TEST_SUITE_P(
    TextTable, WrapTextCases,
    ::testing::Values(WrapCase{"abcd efgh", 10, {"abcd efgh"}}, WrapCase{"abcd efgh", 5, {"abcd", "efgh"}},
                      // A word longer than the limit is cut, no letter lost.
                      WrapCase{"abcdefghijkl", 5, {"abcd", "efgh", "ijkl"}},
                      // Breaks at the last blank within width - 1 characters.
                      WrapCase{"aa bb cc dd", 7, {"aa bb", "cc dd"}},
                      WrapCase{"short", -1, {"short"}}, WrapCase{"", 5, {}},
                      // Widths 0 and 1 act as 2: one character per line.
                      WrapCase{"abc", 0, {"a", "b", "c"}}, WrapCase{"a b", 1, {"a", "b"}}));

TEST(TextHelpers, StringSimilarity)
{
    EXPECT_DOUBLE_EQ(StringSimilarity(QString(), QString()), 1.0);
    EXPECT_DOUBLE_EQ(StringSimilarity(QStringLiteral("abcd"), QStringLiteral("abcd")), 1.0);
    // 3 equal - 1 different = 2, over 4.
    EXPECT_DOUBLE_EQ(StringSimilarity(QStringLiteral("abcd"), QStringLiteral("abxd")), 0.5);
    // 2 equal - 2 surplus = 0, over 4.
    EXPECT_DOUBLE_EQ(StringSimilarity(QStringLiteral("ab"), QStringLiteral("abcd")), 0.0);
    // Negative scores map to 0.
    EXPECT_DOUBLE_EQ(StringSimilarity(QStringLiteral("abc"), QStringLiteral("xyz")), 0.0);
    EXPECT_DOUBLE_EQ(StringSimilarity(QString(), QStringLiteral("x")), 0.0);
}
