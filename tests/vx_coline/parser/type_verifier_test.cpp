#include "parser/DefaultSuggester.h"
#include "parser/TypeVerifiers.h"
#include "parser/ValueSuggester.h"
#include "parser/Variable.h"

#include "exceptions.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QLocale>

#include <functional>
#include <memory>

namespace coline2 {
namespace {

bool verifies(const TypeVerifier& verifier, const QString& value)
{
    Variable variable(QStringLiteral("v"));
    variable.setValue(value);
    return verifier.verify(variable).valid;
}

struct VerifierCase
{
    const char* label;
    std::function<TypeVerifier*()> make;
    const char* value;
    bool valid;
};

template <class T>
std::function<TypeVerifier*()> make()
{
    return [] { return new T(); };
}

void PrintTo(const VerifierCase& c, std::ostream* os)
{
    *os << c.label << " '" << c.value << "'";
}

class VerifierTable : public ::testing::TestWithParam<VerifierCase>
{};

TEST_P(VerifierTable, AcceptsExactlyTheValuesOfItsType)
{
    const VerifierCase& c = GetParam();
    const std::unique_ptr<TypeVerifier> verifier(c.make());
    EXPECT_EQ(verifies(*verifier, QString::fromUtf8(c.value)), c.valid);
    // Every verifier answers without a message, valid or not.
    Variable variable(QStringLiteral("v"));
    variable.setValue(QString::fromUtf8(c.value));
    EXPECT_TRUE(verifier->verify(variable).message.isEmpty());
}

const auto abc = [] { return new StringComparisonTypeVerifier(QStringLiteral("abc")); };

const VerifierCase kCases[] = {
    {"text", make<QStringTypeVerifier>(), "", true},
    {"text", make<QStringTypeVerifier>(), "any = thing", true},
    {"chars abc", abc, "", true},
    {"chars abc", abc, "abca", true},
    {"chars abc", abc, "abd", false},
    {"chars abc", abc, "A", false},
    {"char", make<CharTypeVerifier>(), "x", true},
    {"char", make<CharTypeVerifier>(), "xy", false},
    {"char", make<CharTypeVerifier>(), "", false},
    // 32-bit signed: 2^31 - 1 is the largest value.
    {"int", make<IntTypeVerifier>(), "+5", true},
    {"int", make<IntTypeVerifier>(), "-5", true},
    {"int", make<IntTypeVerifier>(), "2147483647", true},
    {"int", make<IntTypeVerifier>(), "-2147483648", true},
    {"int", make<IntTypeVerifier>(), "2147483648", false},
    {"int", make<IntTypeVerifier>(), " 5", false},
    {"int", make<IntTypeVerifier>(), "5 ", false},
    {"int", make<IntTypeVerifier>(), "+-5", false},
    {"int", make<IntTypeVerifier>(), "1.0", false},
    {"int", make<IntTypeVerifier>(), "", false},
    {"unsigned int", make<UnsignedIntTypeVerifier>(), "+7", true},
    {"unsigned int", make<UnsignedIntTypeVerifier>(), "-1", false},
    {"unsigned int", make<UnsignedIntTypeVerifier>(), "4294967295", true},
    {"unsigned int", make<UnsignedIntTypeVerifier>(), "4294967296", false},
    {"short", make<ShortTypeVerifier>(), "32767", true},
    {"short", make<ShortTypeVerifier>(), "-32768", true},
    {"short", make<ShortTypeVerifier>(), "32768", false},
    {"unsigned short", make<UnsignedShortTypeVerifier>(), "65535", true},
    {"unsigned short", make<UnsignedShortTypeVerifier>(), "65536", false},
    // The Long kinds keep the 32-bit ranges on every platform.
    {"long", make<LongTypeVerifier>(), "2147483647", true},
    {"long", make<LongTypeVerifier>(), "2147483648", false},
    {"unsigned long", make<UnsignedLongTypeVerifier>(), "4294967295", true},
    {"unsigned long", make<UnsignedLongTypeVerifier>(), "4294967296", false},
    {"unsigned long", make<UnsignedLongTypeVerifier>(), "-0", false},
    {"double", make<DoubleTypeVerifier>(), "1e3", true},
    {"double", make<DoubleTypeVerifier>(), ".5", true},
    {"double", make<DoubleTypeVerifier>(), "-2.5E-3", true},
    {"double", make<DoubleTypeVerifier>(), "1,5", false},
    {"double", make<DoubleTypeVerifier>(), "inf", false},
    {"double", make<DoubleTypeVerifier>(), "nan", false},
    {"double", make<DoubleTypeVerifier>(), "0x1A", false},
    {"double", make<DoubleTypeVerifier>(), "1.2.3", false},
    {"double", make<DoubleTypeVerifier>(), "e", false},
    {"double", make<DoubleTypeVerifier>(), "", false},
    // The largest double is about 1.8e308, the largest float about 3.4e38.
    {"double", make<DoubleTypeVerifier>(), "1e39", true},
    {"double", make<DoubleTypeVerifier>(), "1e309", false},
    {"float", make<FloatTypeVerifier>(), "3.4e38", true},
    {"float", make<FloatTypeVerifier>(), "1e39", false},
    {"float", make<FloatTypeVerifier>(), "-1e39", false},
    {"bool", make<BoolTypeVerifier>(), "TRUE", false},
    {"bool", make<BoolTypeVerifier>(), "FALSE", false},
    {"bool", make<BoolTypeVerifier>(), "on", false},
    {"bool", make<BoolTypeVerifier>(), "yes ", false},
    {"bool", make<BoolTypeVerifier>(), "", false},
    {"date", make<DateTypeVerifier>(), "2024-03-01", true},
    {"date", make<DateTypeVerifier>(), "2024-03-01T12:00:00", true},
    {"date", make<DateTypeVerifier>(), "01.03.2024", false},
    {"date", make<DateTypeVerifier>(), "2023-02-29", false}, // 2023 is no leap year
    {"date", make<DateTypeVerifier>(), "", false},
};

INSTANTIATE_TEST_SUITE_P(TypeVerifier, VerifierTable, ::testing::ValuesIn(kCases));

TEST(TypeVerifier, BoolAcceptsSixteenWordsExactlyAsWritten)
{
    const char* words[] = {"false", "False", "true", "True", "1", "0", "Yes", "No",
                           "YES",   "NO",    "yes",  "no",   "Y", "N", "y",   "n"};
    const BoolTypeVerifier verifier;
    for (const char* word : words) EXPECT_TRUE(verifies(verifier, QString::fromLatin1(word))) << word;
    for (const char* word : {"tRue", "yES", "nO", "2", "ja"})
        EXPECT_FALSE(verifies(verifier, QString::fromLatin1(word))) << word;
}

TEST(TypeVerifier, DateDefaultIsTodayInTextFormWhichItRefuses)
{
    const DateTypeVerifier verifier;
    const QString text = verifier.defaultValue();
    EXPECT_EQ(QDate::fromString(text, Qt::TextDate), QDate::currentDate());
    EXPECT_FALSE(verifies(verifier, text));
}

TEST(TypeVerifier, NumbersIgnoreTheUsersLocale)
{
    // A German locale writes 1,5 and groups thousands with "."; numbers on a
    // command line keep the point whatever the locale says.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_TRUE(verifies(DoubleTypeVerifier(), QStringLiteral("1.5")));
    EXPECT_FALSE(verifies(DoubleTypeVerifier(), QStringLiteral("1,5")));
    EXPECT_TRUE(verifies(FloatTypeVerifier(), QStringLiteral("2.5e3")));
    EXPECT_FALSE(verifies(IntTypeVerifier(), QStringLiteral("1.000")));
    QLocale::setDefault(saved);
}

TEST(TypeVerifier, CopiesOfAVariableKeepTheAllowedCharacters)
{
    Variable variable(QStringLiteral("v"));
    variable.setVerifier(StringComparisonTypeVerifier(QStringLiteral("xy")));
    const std::unique_ptr<Variable> copy(variable.clone());
    QStringList tokens{QStringLiteral("v"), QStringLiteral("="), QStringLiteral("xyx")};
    EXPECT_TRUE(copy->accepts(tokens, nullptr));
    tokens.last() = QStringLiteral("xyz");
    EXPECT_FALSE(copy->accepts(tokens, nullptr));
}

// Offers fixed entries, as the command suggesters do, comments included.
class ListSuggester : public ValueSuggester
{
public:
    explicit ListSuggester(QStringList entries) : entries_(std::move(entries)) {}
    ListSuggester* clone() const override { return new ListSuggester(*this); }
    QStringList suggest(const QString&, const QStringList&) const override { return entries_; }

private:
    QStringList entries_;
};

class ThrowingSuggester : public ValueSuggester
{
public:
    ThrowingSuggester* clone() const override { return new ThrowingSuggester(*this); }
    QStringList suggest(const QString&, const QStringList&) const override
    {
        throw common::exc::GeneralException("N/A", "N/A", "no Gibbs system");
    }
};

TEST(SuggestionVerifier, AcceptsOnlyOfferedValuesWithoutTheirComments)
{
    Variable variable(QStringLiteral("phase"));
    variable.setVerifier(SuggestionVerifier());
    variable.setSuggester(ListSuggester({QStringLiteral("alpha"), QStringLiteral("beta $(current value)$"),
                                         QStringLiteral("gamma $ the last one")}));
    const SuggestionVerifier verifier;
    const auto check = [&](const char* value) {
        variable.setValue(QString::fromLatin1(value));
        return verifier.verify(variable).valid;
    };
    EXPECT_TRUE(check("alpha"));
    EXPECT_TRUE(check("beta"));
    EXPECT_TRUE(check("gamma"));
    EXPECT_FALSE(check("Beta"));
    EXPECT_FALSE(check("delta"));
    EXPECT_FALSE(check("current"));

    variable.setDefaultSuggester();
    EXPECT_FALSE(check("alpha"));
}

TEST(SuggestionVerifier, ASuggesterErrorPassesThrough)
{
    Variable variable(QStringLiteral("phase"));
    variable.setSuggester(ThrowingSuggester());
    variable.setValue(QStringLiteral("alpha"));
    EXPECT_THROW(SuggestionVerifier().verify(variable), common::exc::GeneralException);
}

TEST(ValueSuggester, CollectsOwnThenDirectChildrenOnly)
{
    ListSuggester child({QStringLiteral("yes"), QStringLiteral("no")});
    child.addSuggester(ListSuggester({QStringLiteral("grandchild")}));
    ListSuggester top({QStringLiteral("alpha")});
    top.addSuggester(child);
    EXPECT_EQ(top.allSuggestions(QStringLiteral("al"), {}),
              (QStringList{QStringLiteral("alpha"), QStringLiteral("yes"), QStringLiteral("no")}));
    EXPECT_TRUE(DefaultSuggester().allSuggestions(QString(), {}).isEmpty());
}

TEST(ValueSuggester, CopiesOwnTheirChildren)
{
    ListSuggester top({QStringLiteral("a")});
    top.addSuggester(ListSuggester({QStringLiteral("b")}));
    const std::unique_ptr<ValueSuggester> copy(top.clone());
    top.addSuggester(ListSuggester({QStringLiteral("c")}));
    EXPECT_EQ(copy->allSuggestions(QString(), {}), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
}

TEST(ValueSuggester, InstalledCloneAndItsChildrenKnowTheVariable)
{
    // A child records the variable it reports while it suggests.
    class Probe : public ValueSuggester
    {
    public:
        Probe* clone() const override { return new Probe(*this); }
        QStringList suggest(const QString&, const QStringList&) const override
        {
            return {variable() ? variable()->name : QStringLiteral("<none>")};
        }
    };
    ValueSuggester given;
    given.addSuggester(Probe());
    Variable variable(QStringLiteral("phase"));
    variable.setSuggester(given);
    EXPECT_EQ(variable.suggestValues(QString(), {}), QStringList{QStringLiteral("phase")});
    EXPECT_EQ(given.allSuggestions(QString(), {}), QStringList{QStringLiteral("<none>")});
    EXPECT_EQ(given.variable(), nullptr);

    // A copy of the variable reports itself, not the original.
    const std::unique_ptr<Variable> copy(variable.clone());
    copy->name = QStringLiteral("copy");
    EXPECT_EQ(copy->suggestValues(QString(), {}), QStringList{QStringLiteral("copy")});
}

} // namespace
} // namespace coline2
