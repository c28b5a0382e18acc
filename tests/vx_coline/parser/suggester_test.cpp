#include "parser/FixedValueSuggester.h"
#include "parser/FunctorSuggester.h"
#include "parser/LastValueSuggester.h"
#include "parser/LastYesNoValueSuggester.h"
#include "parser/YesNoValueSuggester.h"

#include "api/vx_core.h"
#include "gibbs/CVXGibbs.h"
#include "app/CVX_coreApp.h"
#include "parser/Coline.h"
#include "parser/TypeVerifiers.h"
#include "parser/Variable.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <memory>
#include <stdexcept>

namespace coline2 {
namespace {

// Integer and real global parameters of the Gibbs system.
constexpr int kIntegerParameter = 1030;
constexpr int kRealParameter = 1000;
constexpr int kUnknownCode = 999999;

// Offers the address of the variable it is bound to.
class VariableReporter : public ValueSuggester
{
public:
    VariableReporter* clone() const override { return new VariableReporter(*this); }
    QStringList suggest(const QString&, const QStringList&) const override
    {
        return {QString::number(reinterpret_cast<quintptr>(variable()))};
    }
};

TEST(SuggesterTest, FixedEntriesIgnoreTheInput)
{
    const FixedValueSuggester fixed(QStringList{"alpha", "beta $(second)$"});
    for (const char* input : {"", "be", "xyz"}) {
        EXPECT_EQ(fixed.allSuggestions(QString::fromLatin1(input), {"w"}), QStringList({"alpha", "beta $(second)$"}))
                << input;
    }
    EXPECT_EQ(FixedValueSuggester(QStringLiteral("one")).suggest({}, {}), QStringList{"one"});
}

TEST(SuggesterTest, AllSuggestionsAsksTheDirectChildrenOnly)
{
    YesNoValueSuggester yesNo;
    yesNo.addSuggester(FixedValueSuggester(QStringLiteral("grandchild")));
    FixedValueSuggester fixed(QStringLiteral("alpha"));
    fixed.addSuggester(yesNo);
    EXPECT_EQ(fixed.allSuggestions({}, {}), QStringList({"alpha", "yes", "no"}));
    // The child is a clone: changing the original afterwards does not reach it.
    yesNo.addSuggester(FixedValueSuggester(QStringLiteral("late")));
    EXPECT_EQ(fixed.allSuggestions({}, {}), QStringList({"alpha", "yes", "no"}));
}

TEST(SuggesterTest, FunctionSuggestersSeeTheInputAndTheirErrorsPassThrough)
{
    const ValueSuggester viaBase([](const QString& input, const QStringList& previous) {
        return QStringList{input + QLatin1Char('/') + previous.join(QLatin1Char(','))};
    });
    EXPECT_EQ(viaBase.allSuggestions("in", {"a", "b"}), QStringList{"in/a,b"});
    const ValueSuggester copy(viaBase);
    EXPECT_EQ(copy.allSuggestions("x", {}), QStringList{"x/"});

    FixedValueSuggester failing(QStringLiteral("gathered"));
    failing.addSuggester(FunctorSuggester([](const QString&, const QStringList&) -> QStringList {
        throw std::runtime_error("no list");
    }));
    EXPECT_THROW(failing.allSuggestions({}, {}), std::runtime_error);
}

TEST(SuggesterTest, InstalledCloneAndItsChildrenKnowTheVariable)
{
    VariableReporter reporter;
    VariableReporter child;
    child.addSuggester(VariableReporter()); // a grandchild, bound but not asked
    reporter.addSuggester(child);

    Variable variable(QStringLiteral("v"));
    variable.setSuggester(reporter);
    const QString expected = QString::number(reinterpret_cast<quintptr>(&variable));
    EXPECT_EQ(variable.suggestValues({}, {}), QStringList({expected, expected}));
    EXPECT_EQ(reporter.variable(), nullptr);

    // A copy of the variable binds its own copy of the suggester.
    const std::unique_ptr<Variable> copy(variable.clone());
    const QString copyAddress = QString::number(reinterpret_cast<quintptr>(copy.get()));
    EXPECT_EQ(copy->suggestValues({}, {}), QStringList({copyAddress, copyAddress}));
}

TEST(SuggesterTest, SuggestionVerifierAcceptsOnlyOfferedValues)
{
    Variable offered(QStringLiteral("phase"));
    offered.setSuggester(FixedValueSuggester(QStringList{"alpha", "beta $(c)$"})).setVerifier(SuggestionVerifier());
    Variable empty(QStringLiteral("phase"));
    empty.setVerifier(SuggestionVerifier());
    const struct
    {
        const char* value;
        bool valid;
    } cases[] = {{"alpha", true}, {"beta", true}, {"Beta", false}, {"gamma", false}, {"", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        offered.setValue(QString::fromLatin1(c.value));
        EXPECT_EQ(SuggestionVerifier().verify(offered).valid, c.valid);
        empty.setValue(QString::fromLatin1(c.value));
        EXPECT_FALSE(SuggestionVerifier().verify(empty).valid);
    }
}

// ---- Current values

// Serves a fixed kinetic property instead of the phase's: an integer (the
// sentinel in the integer output is replaced) or a real (left in place).
class PropertyStub : public LastValueSuggester
{
public:
    PropertyStub(int code, bool isInteger, int intValue, double realValue)
        : LastValueSuggester(code), isInteger_(isInteger), intValue_(intValue), realValue_(realValue)
    {}
    PropertyStub* clone() const override { return new PropertyStub(*this); }

    mutable QList<void*> phasesRead;

protected:
    void readProperty(void* phase, int, int* intValue, double* doubleValue, char**) const override
    {
        phasesRead << phase;
        if (isInteger_)
            *intValue = intValue_;
        else
            *doubleValue = realValue_;
    }

private:
    bool isInteger_;
    int intValue_;
    double realValue_;
};

class CurrentValueTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        engine()->clearContexts();
        engine()->pushContext(Context(nullptr, nullptr, QStringLiteral("context"), false, false));
    }
    void TearDown() override
    {
        engine()->clearContexts();
        gibbs().SetGlobalParameter(kIntegerParameter, savedInteger_);
        gibbs().SetGlobalDoubleParameter(kRealParameter, savedReal_);
    }

    static Coline* engine() { return Coline::instance(); }
    static CVXGibbs& gibbs() { return *CVX_coreApp::instance().currentGibbs; }

    // The suggestions of `suggester` installed in a variable of the engine.
    static QStringList offered(const ValueSuggester& suggester)
    {
        Variable variable(QStringLiteral("value"), engine());
        variable.setSuggester(suggester);
        return variable.suggestValues({}, {});
    }

    int savedInteger_ = [] {
        int value = 0;
        gibbs().GetGlobalParameter(kIntegerParameter, value);
        return value;
    }();
    double savedReal_ = [] {
        double value = 0;
        gibbs().GetGlobalDoubleParameter(kRealParameter, value);
        return value;
    }();
};

TEST_F(CurrentValueTest, NothingWithoutVariableEngineOrContext)
{
    const LastValueSuggester suggester(kIntegerParameter);
    EXPECT_TRUE(suggester.suggest({}, {}).isEmpty());
    Variable unattached(QStringLiteral("value"));
    unattached.setSuggester(suggester);
    EXPECT_TRUE(unattached.suggestValues({}, {}).isEmpty());
    engine()->clearContexts();
    EXPECT_TRUE(offered(suggester).isEmpty());
}

TEST_F(CurrentValueTest, EmptyStackOffersTheGlobalParameter)
{
    ASSERT_TRUE(gibbs().SetGlobalParameter(kIntegerParameter, 12));
    EXPECT_EQ(offered(LastValueSuggester(kIntegerParameter)), QStringList{"12$(current value)$"});
    const struct
    {
        double value;
        const char* entry;
    } reals[] = {{0.1, "0.1$(current value)$"}, {1234567.0, "1.23457e+06$(current value)$"}};
    for (const auto& c : reals) {
        ASSERT_TRUE(gibbs().SetGlobalDoubleParameter(kRealParameter, c.value));
        EXPECT_EQ(offered(LastValueSuggester(kRealParameter)), QStringList{QString::fromLatin1(c.entry)});
    }
    EXPECT_EQ(offered(LastValueSuggester(kUnknownCode)), QStringList{"0"});
}

TEST_F(CurrentValueTest, PhaseOnTheStackIsReadAndTheSentinelValueStaysAnInteger)
{
    int phaseStandIn = 0;
    void* const phase = &phaseStandIn;
    engine()->currentContext().push(phase);
    const struct
    {
        bool isInteger;
        int intValue;
        double realValue;
        const char* entry;
    } cases[] = {
        {true, 123, 0.0, "123$(current value)$"},
        {true, 321, 0.0, "321$(current value)$"},
        {true, 7, 0.0, "7$(current value)$"},
        {false, 0, 2.5e-9, "2.5e-09$(current value)$"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        EXPECT_EQ(offered(PropertyStub(1, c.isInteger, c.intValue, c.realValue)),
                  QStringList{QString::fromLatin1(c.entry)});
    }
    // The stack is read, not consumed.
    EXPECT_FALSE(engine()->currentContext().isEmpty());
}

TEST_F(CurrentValueTest, OtherStackValuesAndDomainsWithoutMatrixOfferNothing)
{
    engine()->currentContext().push(QStringLiteral("not a phase"));
    EXPECT_TRUE(offered(PropertyStub(1, true, 5, 0.0)).isEmpty());
    // A domain index that names no domain has no matrix phase.
    engine()->currentContext().push(long{42});
    EXPECT_TRUE(offered(PropertyStub(1, true, 5, 0.0)).isEmpty());
    EXPECT_EQ(VXC_GetPrecDomainMatrixPhase(42), nullptr);
    // The phase-valued code without a phase offers nothing either.
    int phaseStandIn = 0;
    engine()->currentContext().push(static_cast<void*>(&phaseStandIn));
    EXPECT_TRUE(offered(PropertyStub(190, true, 5, 0.0)).isEmpty());
}

TEST_F(CurrentValueTest, YesNoOrderFollowsTheLeadingDigit)
{
    const struct
    {
        int value;
        QStringList entries;
    } cases[] = {
        {1, {"yes $(current value)$", "no"}},
        {0, {"no $(current value)$", "yes"}},
        {10, {"yes $(current value)$", "no"}},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(gibbs().SetGlobalParameter(kIntegerParameter, c.value));
        EXPECT_EQ(offered(LastYesNoValueSuggester(kIntegerParameter)), c.entries) << c.value;
    }
    engine()->clearContexts();
    EXPECT_EQ(offered(LastYesNoValueSuggester(kIntegerParameter)), QStringList({"yes", "no"}));
}

} // namespace
} // namespace coline2
