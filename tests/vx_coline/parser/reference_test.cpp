#include "grammar_steps.h"

#include "parser/Command.h"
#include "parser/Reference.h"
#include "parser/container/OneOfContainer.h"
#include "parser/container/OptionalSingleContainer.h"
#include "parser/container/SetContainer.h"
#include "parser/container/SwitchCase.h"
#include "parser/container/SwitchContainer.h"

#include <gtest/gtest.h>

#include <memory>

namespace coline2 {
namespace {

using test::line;
using test::variable;

Reference reference(const char* text)
{
    return Reference(QString::fromLatin1(text));
}

// The container holding only `content`, so that a reference inside stays a
// reference when the container is attached (nothing is above it yet).
const Node& wrapped(OptionalSingleContainer&& container, const Node& content)
{
    return container << content;
}

Reference& referenceIn(Node& wrapper)
{
    auto* ref = dynamic_cast<Reference*>(wrapper.children().first());
    if (!ref) throw std::logic_error("no reference");
    return *ref;
}

std::string dumped(const Reference& ref)
{
    testing::internal::CaptureStdout();
    ref.dump(' ');
    return testing::internal::GetCapturedStdout();
}

bool endsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

TEST(ReferenceTest, NamesComeFromTheConstructorText)
{
    struct Case
    {
        const char* text;
        const char* local;
        const char* referent;
    };
    const Case cases[] = {
        {"x", "x", "x"},
        {"type=dislocation-line-tension-type", "type", "dislocation-line-tension-type"},
        {"a=", "a", ""},
        {"a=b=c", "a", "b"},
        {"odd|text:info", "odd|text:info", "odd|text:info"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Reference ref = reference(c.text);
        EXPECT_EQ(ref.name, QStringLiteral("REF_") + QString::fromLatin1(c.text));
        EXPECT_EQ(ref.localName(), QString::fromLatin1(c.local));
        EXPECT_EQ(ref.referentName(), QString::fromLatin1(c.referent));
        EXPECT_TRUE(ref.isReference());
        EXPECT_TRUE(ref.isVariable());
        EXPECT_EQ(ref.debugString(), QStringLiteral("Ref: REF_") + QString::fromLatin1(c.text));
    }
}

TEST(ReferenceTest, AReferenceBesideItsVariableBecomesAnIndependentCopy)
{
    Variable x = variable("x");
    x.setImmediate(true);
    SetContainer scope;
    scope << x << reference("x");

    Node* first = scope.children().at(0);
    Node* second = scope.children().at(1);
    EXPECT_FALSE(second->isReference());
    EXPECT_EQ(second->name, QStringLiteral("x"));
    EXPECT_TRUE(static_cast<Variable*>(second)->isImmediate());
    static_cast<Variable*>(first)->setValue(QStringLiteral("1"));
    EXPECT_FALSE(static_cast<Variable*>(second)->isSet());
}

TEST(ReferenceTest, AReferenceInASwitchBranchSharesTheOneVariable)
{
    SwitchCase defines(QStringLiteral("a"));
    defines << (SetContainer() << variable("x"));
    SwitchCase refers(QStringLiteral("b"));
    refers << reference("x");
    SwitchContainer choice(QStringLiteral("mode"));
    choice << defines << refers;
    SetContainer top;
    top << variable("mode") << choice;

    auto* mode = static_cast<Variable*>(top.children().at(0));
    auto* attached = static_cast<SwitchContainer*>(top.children().at(1));
    auto* refersCase = static_cast<SwitchCase*>(attached->children().at(1));
    ASSERT_TRUE(refersCase->child()->isReference());
    const Variable* x = static_cast<const Variable*>(attached->children().at(0)->children().at(0)->children().at(0));
    ASSERT_EQ(x->name, QStringLiteral("x"));

    mode->setValue(QStringLiteral("b"));
    QStringList tokens = line("x = 5");
    const ParseResult result = test::parseDown(top, tokens);
    EXPECT_EQ(result.status, ParseResult::ParsingFinished);
    EXPECT_EQ(result.node, x);
    EXPECT_EQ(x->value().toQString(), QStringLiteral("5"));
    auto& ref = static_cast<Reference&>(*refersCase->child());
    EXPECT_TRUE(ref.isSet());
    EXPECT_EQ(ref.value().toQString(), QStringLiteral("5"));
}

TEST(ReferenceTest, ALocalNameIsRenamedWhenParsingMovesOnToTheReferent)
{
    SetContainer scope;
    scope << variable("dislocation-line-tension-type") << reference("type=dislocation-line-tension-type");
    ASSERT_TRUE(scope.children().at(1)->isReference());
    Node& ref = *scope.children().at(1);
    Context context(nullptr, nullptr, QStringLiteral("context"), false, false);

    QStringList tokens = line("type = 3");
    ParseResult result = ref.parse(tokens, context, false, false);
    EXPECT_EQ(result.status, ParseResult::ParsingContinues);
    EXPECT_EQ(result.node, scope.children().at(0));
    EXPECT_EQ(tokens, (QStringList{QStringLiteral("dislocation-line-tension-type"), QStringLiteral("="),
                                   QStringLiteral("3")}));
    EXPECT_EQ(result.node->parse(tokens, context, false, false).status, ParseResult::ParsingFinished);
    EXPECT_EQ(static_cast<Variable&>(ref).value().toQString(), QStringLiteral("3"));

    QStringList otherCase = line("Type = 3");
    ref.parse(otherCase, context, false, false);
    EXPECT_EQ(otherCase.first(), QStringLiteral("Type"));
}

TEST(ReferenceTest, AnUnresolvableReferenceRaisesAndSearchesAgainNextTime)
{
    SetContainer scope;
    scope << reference("a=") << wrapped(OptionalSingleContainer(), reference("y"));
    Node& alias = *scope.children().at(0);
    try {
        alias.accepts(line("a = 1"), nullptr);
        FAIL() << "no error";
    } catch (const common::exc::ReferentNotFoundException& error) {
        EXPECT_STREQ(error.what(),
                     "Located referent is not of type Variable! (is: nullptr/nullptr) expected: Variable ''");
    }

    // A container of that name is no referent.
    Reference& y = referenceIn(*scope.children().at(1));
    scope << (SetContainer() << variable("z"));
    scope.children().last()->name = QStringLiteral("y");
    EXPECT_THROW(y.isSet(), common::exc::ReferentNotFoundException);
    scope << variable("y");
    EXPECT_FALSE(y.isSet());
    EXPECT_EQ(y.information(), QStringLiteral("y"));
}

TEST(ReferenceTest, ForwardsValueQuestionsAndHandsOnItsFlags)
{
    SetContainer scope;
    Variable hidden = variable("x");
    hidden.setHidden(true);
    scope << hidden << wrapped(OptionalSingleContainer(), reference("x"))
          << wrapped(OptionalSingleContainer(), reference("x"));
    auto* x = static_cast<Variable*>(scope.children().at(0));
    Reference& first = referenceIn(*scope.children().at(1));
    Reference& second = referenceIn(*scope.children().at(2));

    // Hidden: no input until a reference has found it.
    EXPECT_FALSE(x->accepts(line("x = 1"), nullptr));
    first.setImmediate(true);
    EXPECT_TRUE(first.accepts(line("x = 1"), nullptr));
    EXPECT_TRUE(x->isImmediate());
    EXPECT_TRUE(x->accepts(line("x = 1"), nullptr));
    // The flag follows the reference asked last.
    EXPECT_FALSE(second.isSet());
    EXPECT_FALSE(x->isImmediate());

    x->setValue(QStringLiteral("7"));
    EXPECT_TRUE(first.isSet());
    EXPECT_TRUE(first.isFinished());
    EXPECT_FALSE(first.isUnfinished());
    EXPECT_EQ(first.value().toQString(), QStringLiteral("7"));
    EXPECT_TRUE(first.commandString().isEmpty());
    EXPECT_EQ(test::names(std::as_const(first).suggestions(0, QString(), {})), QStringList{first.name});
}

TEST(ReferenceTest, ClonesResolveInTheirOwnTree)
{
    SetContainer grammar;
    grammar << variable("x") << wrapped(OptionalSingleContainer(), reference("x"));
    ASSERT_TRUE(grammar.children().at(1)->children().first()->isReference());

    std::unique_ptr<Node> one(grammar.clone());
    std::unique_ptr<Node> two(grammar.clone());
    Reference& refOne = referenceIn(*one->children().at(1));
    Reference& refTwo = referenceIn(*two->children().at(1));

    EXPECT_TRUE(endsWith(dumped(refOne), ": REFERENCE NOT SET \n"));
    EXPECT_EQ(refOne.referent(), one->children().at(0));
    EXPECT_TRUE(endsWith(dumped(refTwo), ": REFERENCE NOT SET \n"));
    EXPECT_EQ(refTwo.referent(), two->children().at(0));

    // A resolved reference dumps its referent's line after its own prefix.
    const std::string line = dumped(refOne);
    EXPECT_EQ(line.rfind(std::string(32, ' ') + " &V@", 0), 0u) << line;
    EXPECT_NE(line.find(": x = "), std::string::npos) << line;
}

// A group word offers options a second time through references; a name that
// begins another option's name ("append", "append-without-load") picks its
// own option.
TEST(ReferenceTest, AGroupOfReferencesPicksTheOptionNamedExactly)
{
    OneOfContainer references;
    references << reference("append") << reference("append-without-load");
    Command group(QStringLiteral("options"));
    group << references;
    OneOfContainer flags;
    flags << variable("append") << variable("append-without-load");
    OneOfContainer options;
    options << group << flags;

    for (const char* name : {"append", "append-without-load"}) {
        std::unique_ptr<Node> tree(options.clone());
        QStringList tokens = line(QStringLiteral("options %1 = no").arg(QLatin1String(name)));
        const ParseResult result = test::parseDown(*tree, tokens);
        EXPECT_LT(result.status, ParseResult::NoMatch) << name;
        EXPECT_TRUE(tokens.isEmpty()) << name;
        const auto* set = dynamic_cast<const Variable*>(tree->find(QString::fromLatin1(name)));
        ASSERT_NE(set, nullptr) << name;
        EXPECT_TRUE(set->isSet()) << name;
        EXPECT_EQ(set->value().toQString(), QStringLiteral("no")) << name;
    }
}

// A tree may be destroyed while a copy of one of its nodes still waits for
// that node's children: the copy takes them then, and resolving the
// references among them looks through ancestors whose other children are
// already gone.
TEST(ReferenceTest, DestroyingATreeWithAWaitingCopyOfAReferenceHolder)
{
    OneOfContainer inner;
    inner << reference("a");
    Command holder(QStringLiteral("holder"));
    holder << inner;
    OneOfContainer grammar;
    grammar << variable("first") << variable("second") << holder;

    auto* tree = grammar.clone();
    Node* copiedHolder = tree->children().at(2);
    std::unique_ptr<Node> waiting(copiedHolder->clone());
    delete tree;
    ASSERT_EQ(waiting->children().size(), 1);
    EXPECT_TRUE(waiting->children().first()->children().first()->isReference());
}

} // namespace
} // namespace coline2
