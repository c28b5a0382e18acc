#include "parser/NodeInformation.h"
#include "parser/abbreviation.h"

#include <gtest/gtest.h>

#include <ostream>
#include <utility>
#include <vector>

namespace coline2 {
namespace {

const QString kSeparators = QStringLiteral("-_");
const QString kName = QStringLiteral("set-temperature-celsius");

struct AbbreviationCase
{
    const char* typed;
    const char* name;
    const char* separators;
    bool success;
    qint64 count;
};

void PrintTo(const AbbreviationCase& c, std::ostream* os)
{
    *os << '"' << c.typed << "\" / \"" << c.name << "\" / \"" << c.separators << '"';
}

class Abbreviation : public testing::TestWithParam<AbbreviationCase>
{};

TEST_P(Abbreviation, SuccessAndReach)
{
    const AbbreviationCase& c = GetParam();
    const QString typed = QString::fromLatin1(c.typed);
    const QString name = QString::fromLatin1(c.name);
    const QString separators = QString::fromLatin1(c.separators);

    EXPECT_EQ(abbreviates(typed, name, separators), c.success);
    const AbbreviationLength length = abbreviationLength(typed, name, separators);
    EXPECT_EQ(length.success, c.success);
    const AbbreviationEnd end = abbreviationEnd(typed, name, separators);
    EXPECT_EQ(end.success, c.success);
    if (c.success) {
        EXPECT_EQ(length.count, c.count);
        EXPECT_EQ(end.position, c.count);
    }
}

// clang-format off
const AbbreviationCase kAbbreviationCases[] = {
    {"se", "set-temperature-celsius", "-_", true, 2},
    // s, then "et" skipped, "-", t, "emperature" skipped, "-", c: up to the c of celsius.
    {"s-t-c", "set-temperature-celsius", "-_", true, 17},
    {"set-temp-c", "set-temperature-celsius", "-_", true, 17},
    {"s_t_c", "set-temperature-celsius", "-_", true, 17},
    {"s-t-c", "set_temperature_celsius", "-_", true, 17},
    {"-t", "set-temperature-celsius", "-_", true, 5},
    {"SET-T", "set-temperature-celsius", "-_", true, 5},
    {"set-temperature-celsius", "set-temperature-celsius", "-_", true, 23},
    {"SET-TEMPERATURE-CELSIUS", "set-temperature-celsius", "-_", true, 23},
    {"", "set-temperature-celsius", "-_", true, 0},
    {"sx", "set-temperature-celsius", "-_", false, 0},
    {"set-temperature-celsius-x", "set-temperature-celsius", "-_", false, 0},
    {"t-c", "set-temperature-celsius", "-_", false, 0},
    // Without separators only prefixes match, hyphen and underscore still exchanged.
    {"s-t-c", "set-temperature-celsius", "", false, 0},
    {"set_temp", "set-temperature-celsius", "", true, 8},
    {"se", "set-temperature-celsius", "", true, 2},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Names, Abbreviation, testing::ValuesIn(kAbbreviationCases));

using Properties = QList<QPair<QString, QString>>;

struct NodeTextCase
{
    const char* text;
    const char* name;
    QStringList aliases;
    const char* informationText;
    Properties properties;
};

void PrintTo(const NodeTextCase& c, std::ostream* os)
{
    *os << '"' << c.text << '"';
}

class NodeText : public testing::TestWithParam<NodeTextCase>
{};

TEST_P(NodeText, IsRead)
{
    const NodeTextCase& c = GetParam();
    const NodeInformation<Node> info(QString::fromLatin1(c.text), nullptr);
    EXPECT_EQ(info.sourceText, QString::fromLatin1(c.text));
    EXPECT_EQ(info.name, QString::fromLatin1(c.name));
    EXPECT_EQ(info.information(), info.name);
    EXPECT_EQ(info.aliases, c.aliases);
    EXPECT_EQ(info.informationText, QString::fromLatin1(c.informationText));
    EXPECT_EQ(info.properties, c.properties);
}

QPair<QString, QString> property(const char* key, const char* value)
{
    return {QString::fromLatin1(key), QString::fromLatin1(value)};
}

// clang-format off
const NodeTextCase kNodeTextCases[] = {
    {"thermodynamic|t", "thermodynamic", {"t"}, "", {}},
    {"a|b|b|", "a", {"b"}, "", {}},
    {"a|B|b", "a", {"B", "b"}, "", {}},
    {"list-calculation-states|list-calc-states", "list-calculation-states", {"list-calc-states"}, "", {}},
    {"x:info;size->big;flag", "x", {}, "info", {property("size", "big"), property("flag", "")}},
    {"x:;size->big", "x", {}, "", {property("size", "big")}},
    {"x:i;k->v->w", "x", {}, "i", {property("k", "v")}},
    {"x:info;", "x", {}, "info", {}},
    // Empty parts are dropped before counting: two colons in a row count as one,
    // two separate colons make three parts and no information.
    {"x:info:more", "x", {}, "", {}},
    {"x::info", "x", {}, "info", {}},
    {"x:", "x", {}, "", {}},
    {"", "", {}, "", {}},
    {"|||", "", {}, "", {}},
    {":::", "", {}, "", {}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Names, NodeText, testing::ValuesIn(kNodeTextCases));

class NameMatching : public testing::Test
{
protected:
    // Only the addresses matter: matches hands the owner out, never uses it.
    int ownerTag_ = 0;
    int otherTag_ = 0;
    Node* const owner_ = reinterpret_cast<Node*>(&ownerTag_);
    Node* const untouched_ = reinterpret_cast<Node*>(&otherTag_);
};

TEST_F(NameMatching, ExactAliasAndAbbreviation)
{
    struct Case
    {
        const char* text;
        const char* token;
        bool abbreviations;
        bool matches;
    };
    const Case cases[] = {
        {"thermodynamic|t", "THERMODYNAMIC", false, true},
        {"thermodynamic|t", "T", false, true},
        {"thermodynamic|t", "therm", false, false},
        {"thermodynamic|t", "therm", true, true},
        {"list-calculation-states|list-calc-states", "LIST-CALC-STATES", false, true},
        {"list-calculation-states|list-calc-states", "list-calculation-states", false, true},
        {"list-calculation-states|list-calc-states", "list-calc", true, true},
        {"list-calculation-states|list-calc-states", "l-c-s", true, true},
        // Aliases are matched whole, never as abbreviations.
        {"abc|xyz-long", "x-l", true, false},
        {"abc|xyz-long", "XYZ-LONG", false, true},
        // An empty token names only an empty name exactly, but abbreviates every name.
        {"x", "", false, false},
        {"x", "", true, true},
        {"", "", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.token + (c.abbreviations ? " with" : " without"));
        const NodeInformation<Node> info(QString::fromLatin1(c.text), owner_);
        Node* acceptedBy = untouched_;
        EXPECT_EQ(info.matches(QString::fromLatin1(c.token), c.abbreviations, &acceptedBy), c.matches);
        EXPECT_EQ(acceptedBy, c.matches ? owner_ : untouched_);
        EXPECT_EQ(info.matches(QString::fromLatin1(c.token), c.abbreviations, nullptr), c.matches);
        EXPECT_EQ(info.matchesName(QString::fromLatin1(c.token), c.abbreviations ? 2 : 0, nullptr), c.matches);
    }
}

TEST_F(NameMatching, CopyBelongsToTheNewOwner)
{
    NodeInformation<Node> original(QStringLiteral("x|y:info;k->v"), untouched_);
    original.name = QStringLiteral("RENAMED"); // containers rename without touching the rest
    const NodeInformation<Node> copy(original, owner_);
    EXPECT_EQ(copy.owner, owner_);
    EXPECT_EQ(copy.name, QStringLiteral("RENAMED"));
    EXPECT_EQ(copy.aliases, QStringList{QStringLiteral("y")});
    EXPECT_EQ(copy.sourceText, QStringLiteral("x|y:info;k->v"));
    EXPECT_EQ(copy.informationText, QStringLiteral("info"));
    EXPECT_EQ(copy.properties, Properties{property("k", "v")});

    Node* acceptedBy = nullptr;
    EXPECT_TRUE(copy.matches(QStringLiteral("y"), false, &acceptedBy));
    EXPECT_EQ(acceptedBy, owner_);
}

} // namespace
} // namespace coline2
