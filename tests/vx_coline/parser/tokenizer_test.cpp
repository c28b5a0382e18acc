#include "parser/Tokenizer.h"

#include "exceptions.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace coline2 {
namespace {

struct TokenCase
{
    const char* what;
    const char16_t* input;
    bool split;
    std::vector<const char16_t*> tokens;
};

void PrintTo(const TokenCase& c, std::ostream* os)
{
    *os << c.what;
}

class TokenizeCase : public testing::TestWithParam<TokenCase>
{};

TEST_P(TokenizeCase, GivesTokens)
{
    const TokenCase& c = GetParam();
    QStringList expected;
    for (const char16_t* token : c.tokens) expected.append(QString::fromUtf16(token));
    const QStringList tokens = tokenize(QString::fromUtf16(c.input), c.split);
    EXPECT_EQ(tokens, expected) << "got [" << tokens.join(QStringLiteral("][")).toStdString() << "]";
}

// clang-format off
const TokenCase kSplitCases[] = {
    // The documented examples of the command-line syntax.
    {"plain words", u"set-temperature-celsius 600", true, {u"set-temperature-celsius", u"600"}},
    {"equals without blanks", u"a=b", true, {u"a", u"=", u"b"}},
    {"equals with blanks", u"a = b", true, {u"a", u"=", u"b"}},
    {"equals blank before", u"a =b", true, {u"a", u"=", u"b"}},
    {"equals blank after", u"a= b", true, {u"a", u"=", u"b"}},
    {"double equals", u"a==b", true, {u"a", u"=", u"=", u"b"}},
    {"quoted words", u"echo \"hello world\"", true, {u"echo", u"hello world"}},
    {"quote inside a word", u"ab\"c d\"e", true, {u"ab", u"c d", u"e"}},
    {"parentheses keep blanks", u"f(x, y) + 1", true, {u"f(x, y)", u"+", u"1"}},
    {"parentheses do not nest", u"((a b) c)", true, {u"((a b)", u"c)"}},
    {"escaped blank", u"a\\ b", true, {u"a b"}},
    {"inline comment between words", u"x $(current value)$ y", true, {u"x", u"y"}},
    {"inline comment inside a word", u"x$(note)$y", true, {u"xy"}},
    {"comment to end of line", u"select-elements fe c $ the rest is a comment", true,
     {u"select-elements", u"fe", u"c"}},
    {"dollar before a character stays", u"x $y and a$b", true, {u"x", u"$y", u"and", u"a$b"}},
    {"dollar before a blank ends the token", u"x$ y", true, {u"x$", u"y"}},

    // Empty and blank input.
    {"empty text", u"", true, {}},
    {"blanks only", u"    ", true, {}},
    {"lone dollar", u"$", true, {}},
    {"dollar between blanks", u"x $ y", true, {u"x"}},
    {"one leading blank is kept", u" a", true, {u" a"}},
    {"two leading blanks are dropped", u"  a", true, {u"a"}},
    {"empty quotes", u"a \"\" b", true, {u"a", u"b"}},
    {"quoted blanks", u"a \"   \" b", true, {u"a", u"b"}},

    // A token that ends up as "$" cuts the line however it came about.
    {"quoted dollar cuts", u"echo \"$\" more", true, {u"echo"}},
    {"escaped dollar cuts", u"echo \\$ more", true, {u"echo"}},

    // Whatever is open at the end of the text simply ends.
    {"trailing backslash", u"abc\\", true, {u"abc"}},
    {"trailing dollar after blank", u"a $", true, {u"a"}},
    {"trailing dollar in word", u"a$", true, {u"a"}},
    {"unclosed comment", u"x $(never closed y", true, {u"x"}},
    {"unclosed quote", u"say \"open quote", true, {u"say", u"open quote"}},
    {"unclosed parenthesis", u"f(a b", true, {u"f(a b"}},

    // Only ")$" closes a comment; a ")" after a ")" is not a candidate end.
    {"two parentheses before dollar", u"x $(a))$ y", true, {u"x"}},
    {"three parentheses before dollar", u"x $(a)))$ y", true, {u"x", u"y"}},

    // Inside quotes and parentheses nothing is special.
    {"dollars in quotes", u"\"a $$ b\"", true, {u"a $$ b"}},
    {"dollars in parentheses", u"(a$$b)", true, {u"(a$$b)"}},
    {"backslash and equals in quotes", u"\"a\\b=c\"", true, {u"a\\b=c"}},

    // Only the blank separates.
    {"tab inside a token", u"a\tb", true, {u"a\tb"}},
    {"tab token is blank", u"a \t b", true, {u"a", u"b"}},

    // Escapes and dollars take the next character literally.
    {"escaped quote", u"a\\\"b", true, {u"a\"b"}},
    {"escaped backslash", u"a\\\\b", true, {u"a\\b"}},
    {"dollar before equals", u"a$=b", true, {u"a$=b"}},
    {"dollar before quote", u"a$\"b", true, {u"a$\"b"}},
    {"dollar before backslash", u"a$\\b", true, {u"a$\\b"}},
    {"leading equals", u"=b", true, {u"=", u"b"}},
};

const TokenCase kWholeTextCases[] = {
    {"nothing is split", u"a b = c", false, {u"a b = c"}},
    {"escape resolved", u"a\\ b\\=c", false, {u"a b=c"}},
    {"inline comment removed", u"x $(note)$y", false, {u"x y"}},
    {"quotes stay", u"say \"hi there\"", false, {u"say \"hi there\""}},
    {"leading quote stays", u"\"q\"", false, {u"\"q\""}},
    {"dollar between blanks stays", u"a $ b", false, {u"a $ b"}},
    {"leading equals stays", u"=x", false, {u"=x"}},
    {"whole text dollar is cut", u"$", false, {}},
    {"escaped whole text dollar is cut", u"\\$", false, {}},
    {"blank text", u"   ", false, {}},
    {"empty text", u"", false, {}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Split, TokenizeCase, testing::ValuesIn(kSplitCases));
INSTANTIATE_TEST_SUITE_P(WholeText, TokenizeCase, testing::ValuesIn(kWholeTextCases));

TEST(Tokenize, DoubleDollarOutsideQuotesFails)
{
    for (const bool split : {true, false}) {
        for (const char* text : {"a $$ b", "$$", "x$$y"}) {
            SCOPED_TRACE(std::string(text) + (split ? " split" : " whole"));
            try {
                tokenize(QString::fromLatin1(text), split);
                ADD_FAILURE() << "no exception";
            } catch (const common::exc::GeneralException& e) {
                EXPECT_EQ(e.message(), "'$$' not allowed here");
                EXPECT_EQ(e.source(), "N/A");
                EXPECT_EQ(e.position(), "N/A");
            }
        }
    }
}

TEST(Tokenize, FirstTokenIsTheWholeTextForm)
{
    EXPECT_EQ(firstToken(QStringLiteral("a b = c $(hint)$")), QStringLiteral("a b = c "));
    EXPECT_EQ(firstToken(QStringLiteral("x\\y")), QStringLiteral("xy"));
    EXPECT_EQ(firstToken(QString()), QString());
    EXPECT_EQ(firstToken(QStringLiteral("   ")), QString());
    EXPECT_EQ(firstToken(QStringLiteral("$")), QString());
    EXPECT_THROW(firstToken(QStringLiteral("a$$")), common::exc::GeneralException);
}

} // namespace
} // namespace coline2
