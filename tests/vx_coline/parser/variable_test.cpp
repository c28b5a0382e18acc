#include "parser/Coline.h"
#include "parser/Context.h"
#include "parser/ParseResult.h"
#include "parser/Tokenizer.h"
#include "parser/TypeVerifiers.h"
#include "parser/ValueSuggester.h"
#include "parser/Variable.h"
#include "parser/container/SetContainer.h"

#include "expr/hooks.h"

#include <gtest/gtest.h>

#include <QDate>

#include <memory>
#include <string>

namespace coline2 {
namespace {

// The outcome of one parse step of a node, with the tokens it left.
struct Step
{
    int status = -1;
    QString message;
    QStringList rest;
};

Step parseTokens(Node& node, QStringList tokens, bool dryRun = false)
{
    Context context(nullptr, nullptr, QStringLiteral("context"), false, false);
    const ParseResult result = node.parse(tokens, context, dryRun, false);
    return {result.status, result.message, tokens};
}

// The line split as the engine splits command lines.
Step parseLine(Node& node, const QString& line, bool dryRun = false)
{
    return parseTokens(node, tokenize(line, true), dryRun);
}

QString valueOf(const Variable& variable)
{
    return variable.value().toQString();
}

TEST(Variable, NamedValueTakesNameAssignmentAndValue)
{
    Variable variable(QStringLiteral("temperature"));
    const Step step = parseLine(variable, QStringLiteral("temperature = 500 rest"));
    EXPECT_EQ(step.status, ParseResult::ParsingFinished);
    EXPECT_EQ(step.rest, QStringList{QStringLiteral("rest")});
    EXPECT_EQ(valueOf(variable), QStringLiteral("500"));
    EXPECT_TRUE(variable.isSet());
    EXPECT_TRUE(variable.isFinished());
    EXPECT_TRUE(variable.isParsed(false));
    // Once set, the variable takes nothing more.
    EXPECT_FALSE(variable.accepts({QStringLiteral("temperature"), QStringLiteral("="), QStringLiteral("1")}, nullptr));
    EXPECT_EQ(parseLine(variable, QStringLiteral("600")).status, ParseResult::NoMatch);
}

TEST(Variable, StatusesAndMessagesOfRefusedLines)
{
    struct Case
    {
        const char* line;
        bool immediate;
        int status;
        const char* message;
    };
    const Case cases[] = {
        {"temperature 500", false, ParseResult::VariableNameWrong,
         "Can not parse 'temperature,500' with 'temperature'"},
        {"temperature 500", true, ParseResult::VariableAssignmentMissing, "'=' expected"},
        // An abbreviation passes the acceptance test but not the name step.
        {"temp = 500", false, ParseResult::VariableNameWrong,
         " names of Variable ('temperature') and input ('temp,=,500') don't match."},
        {"pressure = 1", false, ParseResult::VariableNameWrong, "Can not parse 'pressure,=,1' with 'temperature'"},
        {"temperature", false, ParseResult::VariableValueMissing, ""},
        {"temperature =", false, ParseResult::VariableValueMissing, ""},
        {"", false, ParseResult::VariableNameWrong, "Can not parse '' with 'temperature'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Variable variable(QStringLiteral("temperature"));
        variable.setImmediate(c.immediate);
        const Step step = parseLine(variable, QString::fromLatin1(c.line));
        EXPECT_EQ(step.status, c.status);
        EXPECT_EQ(step.message, QString::fromLatin1(c.message));
        EXPECT_FALSE(variable.isSet());
    }
}

TEST(Variable, ValueMayFollowInALaterStep)
{
    Variable variable(QStringLiteral("temperature"));
    EXPECT_EQ(parseLine(variable, QStringLiteral("temperature")).status, ParseResult::VariableValueMissing);
    EXPECT_TRUE(variable.isNameParsed());
    // With the name parsed, a lone "=" is missing its value...
    Step step = parseLine(variable, QStringLiteral("="));
    EXPECT_EQ(step.status, ParseResult::VariableValueMissing);
    EXPECT_EQ(step.message, QStringLiteral("no value for Variable 'temperature' entered!"));
    // ... and the value then completes the variable.
    step = parseLine(variable, QStringLiteral("700"));
    EXPECT_EQ(step.status, ParseResult::ParsingFinished);
    EXPECT_EQ(valueOf(variable), QStringLiteral("700"));
}

TEST(Variable, ImmediateTakesABareValueOrItsNamedForm)
{
    const struct
    {
        const char* line;
        const char* value;
    } cases[] = {
        {"500", "500"},
        {"temperature = 500", "500"},
        {"= 500", "500"},
        // A token that merely abbreviates the name is a value.
        {"temp", "temp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        Variable variable(QStringLiteral("temperature"));
        variable.setImmediate(true);
        EXPECT_EQ(parseLine(variable, QString::fromLatin1(c.line)).status, ParseResult::ParsingFinished);
        EXPECT_EQ(valueOf(variable), QString::fromLatin1(c.value));
        EXPECT_TRUE(variable.isNameParsed());
    }
}

TEST(Variable, PercentVariableTakesTheNameFromTheLine)
{
    Variable variable(QStringLiteral("%"));
    EXPECT_EQ(variable.textSuggestions(1, QString(), {}), QStringList{QStringLiteral("<<name?>>")});
    EXPECT_EQ(parseLine(variable, QStringLiteral("alpha = 3")).status, ParseResult::ParsingFinished);
    EXPECT_EQ(variable.name, QStringLiteral("alpha"));
    EXPECT_EQ(valueOf(variable), QStringLiteral("3"));
    EXPECT_EQ(variable.commandString(), QStringLiteral(" alpha=3"));
}

TEST(Variable, ValueForms)
{
    enum Form { Plain, RestOfLine, Braced, Quoted };
    const struct
    {
        Form form;
        QStringList tokens;
        const char* value;
        QStringList rest;
    } cases[] = {
        {RestOfLine, {"a", "b c", "d"}, "a b c d", {}},
        {Braced, {"x", "=", "a", "b", "}", "c"}, "a b", {"c"}},
        {Braced, {"a", "b"}, "a b", {}},
        {Quoted, {"x", "=", "\"", "a", "b", "\"", "c"}, "a b", {"c"}},
        // Escaped quotes reach the variable as characters of the tokens.
        {Plain, {"\"a", "b\"", "c"}, "a b", {"c"}},
        {Plain, {"\"a\""}, "a", {}},
        {Plain, {"\"\"", "c"}, "", {"c"}},
        {Plain, {"a", "b"}, "a", {"b"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tokens.join(QLatin1Char('|')).toStdString());
        Variable variable(QStringLiteral("x"));
        variable.setImmediate(true)
            .setRestOfLine(c.form == RestOfLine)
            .setBraced(c.form == Braced)
            .setQuoted(c.form == Quoted);
        const Step step = parseTokens(variable, c.tokens);
        EXPECT_EQ(step.status, ParseResult::ParsingFinished);
        EXPECT_EQ(valueOf(variable), QString::fromLatin1(c.value));
        EXPECT_EQ(step.rest, c.rest);
    }
}

TEST(Variable, RefusedValueIsNotAcceptedButStaysWhenParsed)
{
    Variable variable(QStringLiteral("count"));
    variable.setVerifier(IntTypeVerifier());
    // The acceptance test checks the value on a clone and leaves the variable
    // alone, so a container may offer a refused value to another child.
    EXPECT_FALSE(variable.accepts(tokenize(QStringLiteral("count = many"), true), nullptr));
    EXPECT_TRUE(variable.accepts(tokenize(QStringLiteral("count = 12"), true), nullptr));
    EXPECT_FALSE(variable.isSet());
    Node* found = nullptr;
    EXPECT_EQ(variable.findAccepting(tokenize(QStringLiteral("count = many"), true), &found), 0);
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(variable.findAccepting(tokenize(QStringLiteral("count = 12"), true), &found), 1);
    EXPECT_EQ(found, &variable);

    // So a container hands a refused value to the next child that takes it.
    SetContainer choice;
    choice << Variable(QStringLiteral("number")).setImmediate(true).setVerifier(IntTypeVerifier())
           << Variable(QStringLiteral("text")).setImmediate(true);
    EXPECT_EQ(choice.findAccepting({QStringLiteral("many")}, &found), 1);
    EXPECT_EQ(found->name, QStringLiteral("text"));

    // After "count =", a named variable takes the next token unchecked; the
    // check then fails, and the value stays stored and set.
    EXPECT_EQ(parseLine(variable, QStringLiteral("count =")).status, ParseResult::VariableValueMissing);
    const Step step = parseLine(variable, QStringLiteral("many"));
    EXPECT_EQ(step.status, ParseResult::VariableValueVerificationFailed);
    EXPECT_EQ(step.message, QString());
    EXPECT_EQ(valueOf(variable), QStringLiteral("many"));
    EXPECT_TRUE(variable.isSet());

    // An immediate one refuses the token already in the acceptance test.
    Variable immediate(QStringLiteral("count"));
    immediate.setVerifier(IntTypeVerifier()).setImmediate(true);
    parseLine(immediate, QStringLiteral("count ="));
    const Step refused = parseLine(immediate, QStringLiteral("many"));
    EXPECT_EQ(refused.status, ParseResult::VariableValueVerificationFailed);
    EXPECT_EQ(refused.message, QStringLiteral("Can not parse 'many' with 'count'"));
    EXPECT_FALSE(immediate.isSet());
}

TEST(Variable, TriggerRunsWithTheRestUnlessDryRun)
{
    int calls = 0;
    QStringList seen;
    const auto makeVariable = [&] {
        auto variable = std::make_unique<Variable>(QStringLiteral("phase"));
        variable->setTrigger([&](QStringList& tokens, Variable& self) {
            ++calls;
            seen = tokens;
            EXPECT_EQ(self.value().toQString(), QStringLiteral("fcc"));
            tokens.removeFirst();
        });
        return variable;
    };
    const auto run = makeVariable();
    const Step step = parseLine(*run, QStringLiteral("phase = fcc next more"));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen, (QStringList{QStringLiteral("next"), QStringLiteral("more")}));
    EXPECT_EQ(step.rest, QStringList{QStringLiteral("more")});

    const auto dry = makeVariable();
    EXPECT_EQ(parseLine(*dry, QStringLiteral("phase = fcc"), true).status, ParseResult::ParsingFinished);
    EXPECT_EQ(calls, 1);

    const auto eager = makeVariable();
    eager->setTriggerOnDryRun(true);
    parseLine(*eager, QStringLiteral("phase = fcc x"), true);
    EXPECT_EQ(calls, 2);
}

TEST(Variable, CommandStringQuotesAndNames)
{
    struct Case
    {
        const char* name;
        const char* value;
        bool printName;
        bool hidden;
        const char* text;
    };
    const Case cases[] = {
        {"x", "5", true, false, " x=5"},
        {"x", "a b", true, false, " x=\"a b\""},
        {"x", "a=b", true, false, " x=\"a=b\""},
        {"x", "\"a b\"", true, false, " x=\"a b\""},
        {"x", "a b", false, false, " \"a b\""},
        // A value naming the variable stands alone (case-sensitive search).
        {"phase", "phase_fcc", true, false, " phase_fcc"},
        {"phase", "PHASE_fcc", true, false, " phase=PHASE_fcc"},
        {"x", "5", true, true, ""},
        {"series-index", "2", true, true, " series-index=2"},
        {"series-name", "s", true, true, " series-name=s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Variable variable(QString::fromLatin1(c.name));
        variable.setPrintName(c.printName);
        if (c.hidden) variable.setHidden(true);
        EXPECT_EQ(variable.commandString(), QString());
        variable.setValue(QString::fromLatin1(c.value));
        EXPECT_EQ(variable.commandString(), QString::fromLatin1(c.text));
    }
}

TEST(Variable, HiddenVariableParsesOnlyWhenReferenced)
{
    Variable variable(QStringLiteral("phase"));
    variable.setHidden(true);
    EXPECT_TRUE(variable.Node::isHidden());
    const QStringList tokens = tokenize(QStringLiteral("phase = fcc"), true);
    EXPECT_FALSE(variable.accepts(tokens, nullptr));
    variable.setReferenced(true);
    EXPECT_TRUE(variable.accepts(tokens, nullptr));
}

TEST(Variable, ValuesGoToTheEngineHistory)
{
    Coline* engine = Coline::instance();
    Variable variable(QStringLiteral("history-probe-x"), engine);
    parseLine(variable, QStringLiteral("history-probe-x = 1"));
    Variable again(QStringLiteral("history-probe-x"), engine);
    parseLine(again, QStringLiteral("history-probe-x = 2"));
    EXPECT_EQ(engine->recordedValues(QStringLiteral("history-probe-x")).mid(0, 2),
              (QStringList{QStringLiteral("2"), QStringLiteral("1")}));
    EXPECT_EQ(engine->recordedValues(QStringLiteral("-LAST-VALUE-history-probe-x")).value(0), QStringLiteral("2"));
    // Verified values are history, not return values.
    bool found = true;
    engine->returnValue(QStringLiteral("history-probe-x"), &found);
    EXPECT_FALSE(found);

    // A refused value is not recorded.
    Variable refused(QStringLiteral("history-probe-y"), engine);
    refused.setVerifier(IntTypeVerifier()).setImmediate(true);
    parseTokens(refused, {QStringLiteral("=") , QStringLiteral("x")});
    EXPECT_TRUE(engine->recordedValues(QStringLiteral("history-probe-y")).isEmpty());
}

TEST(Variable, DefaultFromEngineElseVerifier)
{
    Variable unattached(QStringLiteral("default-probe"));
    unattached.setVerifier(DateTypeVerifier());
    EXPECT_EQ(unattached.defaultValue(), QDate::currentDate().toString(Qt::TextDate));

    Coline* engine = Coline::instance();
    Variable variable(QStringLiteral("default-probe"));
    variable.setColine(engine, true);
    EXPECT_EQ(variable.defaultValue(), QString());
    engine->setReturnValue(QStringLiteral("DEFAULT-default-probe"), QStringLiteral("42"));
    EXPECT_EQ(variable.defaultValue(), QStringLiteral("42"));
}

TEST(VariableValue, CStringOutlivesTheViewAndFollowsTheValue)
{
    Variable variable(QStringLiteral("x"));
    variable.setValue(QStringLiteral("500"));
    const char* first = variable.value().toCString(); // the view is gone after this line
    EXPECT_STREQ(first, "500");
    EXPECT_EQ(variable.value().toCString(), first);
    EXPECT_EQ(variable.value().toStdString(), std::string("500"));

    variable.setValue(QStringLiteral("a much longer value than before"));
    EXPECT_STREQ(variable.value().toCString(), "a much longer value than before");
    parseLine(variable, QString()); // nothing changes the value here
    variable.setSet(false);
    variable.setImmediate(true);
    parseLine(variable, QStringLiteral("Überall"));
    EXPECT_STREQ(variable.value().toCString(), "Überall");
}

TEST(VariableValue, ComparesIgnoringCaseWhileNamesCompareExactly)
{
    Variable variable(QStringLiteral("mode"));
    variable.setValue(QStringLiteral("Yes"));
    EXPECT_TRUE(variable.value() == QStringLiteral("YES"));
    EXPECT_TRUE(QStringLiteral("yes") == variable.value());
    EXPECT_TRUE(variable.value() != QStringLiteral("no"));
    EXPECT_FALSE(QStringLiteral("yes") != variable.value());

    EXPECT_TRUE(variable == QStringLiteral("mode"));
    EXPECT_FALSE(QStringLiteral("Mode") == variable);
    EXPECT_TRUE(variable == std::string("mode"));
    EXPECT_FALSE(std::string("MODE") == variable);
}

// Stands in for the calculation variables: "t" is 873.15, a blank text 2.5.
bool fakeCalculationVariable(const char* text, double& value)
{
    const QByteArray name(text);
    if (name == "t") value = 873.15;
    else if (name.trimmed().isEmpty()) value = 2.5;
    else return false;
    return true;
}

class WithCalculationVariables : public ::testing::Test
{
protected:
    void SetUp() override { core::expr::setTextEvaluator(&fakeCalculationVariable); }
    void TearDown() override { core::expr::setTextEvaluator(nullptr); }
};

TEST_F(WithCalculationVariables, NameRequiredVariableTakesTheValueOfAPartOfItsName)
{
    const struct
    {
        const char* name;
        bool nameOptional;
        const char* value;
    } cases[] = {
        {"temperature", false, "873.15"},
        {"temperature", true, "t"},
        // Names of things are never numbers.
        {"t-name", false, "t"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Variable variable(QString::fromLatin1(c.name));
        variable.setImmediate(true).setNameOptional(c.nameOptional);
        EXPECT_EQ(parseLine(variable, QStringLiteral("t")).status, ParseResult::ParsingFinished);
        EXPECT_EQ(valueOf(variable), QString::fromLatin1(c.value));
    }
}

TEST_F(WithCalculationVariables, ValueStringIsTheFirstWordElseTheEvaluatedText)
{
    Variable variable(QStringLiteral("filter"));
    variable.setValue(QStringLiteral("core other"));
    EXPECT_EQ(Variable::valueString(variable), QStringLiteral("core"));
    variable.setValue(QStringLiteral("  "));
    EXPECT_EQ(Variable::valueString(variable), QStringLiteral("2.5"));
    core::expr::setTextEvaluator([](const char*, double&) { return false; });
    EXPECT_EQ(Variable::valueString(variable), QString());
}

TEST(Variable, CopyIsIndependent)
{
    Variable variable(QStringLiteral("x"));
    variable.setImmediate(true).setVerifier(IntTypeVerifier());
    const std::unique_ptr<Variable> copy(variable.clone());
    EXPECT_TRUE(copy->isImmediate());
    parseLine(*copy, QStringLiteral("5"));
    EXPECT_EQ(valueOf(*copy), QStringLiteral("5"));
    EXPECT_FALSE(variable.isSet());
    EXPECT_EQ(parseLine(variable, QStringLiteral("x5")).status, ParseResult::VariableNameWrong);
}

TEST(Variable, DebugTexts)
{
    Variable variable(QStringLiteral("x"));
    variable.setImmediate(true).setValue(QStringLiteral("5"));
    EXPECT_EQ(variable.debugString(), QStringLiteral("Var: x (imm/set/fin/ful) value = (1/1/1/1) 5"));
    testing::internal::CaptureStdout();
    variable.dump(2);
    const std::string line = testing::internal::GetCapturedStdout();
    EXPECT_EQ(line.rfind("  V@", 0), 0u);
    EXPECT_NE(line.find(": x = 5  (set/finished/imm/parsed)=(1/1/1/ name_parsed:0, assignment_parsed: 0)\n"),
              std::string::npos);
}

} // namespace
} // namespace coline2
