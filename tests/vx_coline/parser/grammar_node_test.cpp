#include "test_leaf.h"

#include "parser/Node.h"
#include "parser/TriggerInvokationFailedError.h"
#include "parser/container/ModuleContainer.h"
#include "parser/container/OneOfContainer.h"
#include "parser/container/SequentialContainer.h"
#include "parser/container/SetContainer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace coline2 {
namespace {

using test::Leaf;

// Grammar nodes only store and hand on the engine pointer; any address will do.
Coline* const kEngine = reinterpret_cast<Coline*>(std::uintptr_t{0x1000});

QStringList names(const QList<Node*>& nodes)
{
    QStringList list;
    for (const Node* node : nodes) list << node->name;
    return list;
}

QStringList names(const QList<const Node*>& nodes)
{
    QStringList list;
    for (const Node* node : nodes) list << node->name;
    return list;
}

TEST(GrammarNode, StreamingStoresAttachedCopies)
{
    SetContainer a;
    a.setColine(kEngine, false);
    Leaf b(QStringLiteral("b"));
    a << b << Leaf(QStringLiteral("c"));
    b.value = QStringLiteral("changed later");

    const QList<Node*>& children = a.children();
    ASSERT_EQ(names(children), QStringList({"b", "c"}));
    for (const Node* child : children) {
        EXPECT_EQ(child->parent(), &a);
        EXPECT_EQ(child->coline(), kEngine);
    }
    EXPECT_NE(children[0], &b);
    EXPECT_TRUE(static_cast<const Leaf*>(children[0])->value.isEmpty());
}

TEST(GrammarNode, DeferredCopySeesChildrenAddedBeforeFirstAccess)
{
    SetContainer source;
    source << Leaf(QStringLiteral("a"));
    std::unique_ptr<Node> copy(source.clone());
    source << Leaf(QStringLiteral("late"));

    EXPECT_EQ(names(copy->children()), QStringList({"a", "late"}));
    for (const Node* child : copy->children()) EXPECT_EQ(child->parent(), copy.get());
    // Once taken, the copy's children are its own.
    source << Leaf(QStringLiteral("later still"));
    EXPECT_EQ(copy->children().size(), 2);
}

TEST(GrammarNode, SourceDestroyedFirstHandsItsChildrenToCopies)
{
    // Two levels of deferral: the grandchild level is copied from the copies of
    // the children, whose sources die with the outer source.
    auto source = std::make_unique<SetContainer>();
    SetContainer inner;
    inner << Leaf(QStringLiteral("x")) << Leaf(QStringLiteral("y"));
    *source << inner << Leaf(QStringLiteral("z"));
    std::unique_ptr<Node> first(source->clone());
    std::unique_ptr<Node> second(source->clone());
    std::unique_ptr<Node> copyOfCopy(first->clone());
    source.reset();

    for (Node* copy : {first.get(), second.get(), copyOfCopy.get()}) {
        ASSERT_EQ(names(copy->children()), QStringList({"SET-CONTAINER", "z"}));
        EXPECT_EQ(names(copy->children()[0]->children()), QStringList({"x", "y"}));
    }
    // Copies destroyed before their own deferred copies resolve them as well.
    first.reset();
    EXPECT_EQ(names(copyOfCopy->children()[0]->children()), QStringList({"x", "y"}));
}

TEST(GrammarNode, ReferenceIsReplacedByTheVariableItNames)
{
    SetContainer branch;
    branch << Leaf(QStringLiteral("y")) << Leaf(QStringLiteral("REF_x"), Leaf::Reference) << Leaf(QStringLiteral("z"));

    SetContainer withVariable;
    withVariable << Leaf(QStringLiteral("x")) << branch;
    const QList<Node*>& resolved = withVariable.children()[1]->children();
    ASSERT_EQ(names(resolved), QStringList({"y", "x", "z"}));
    EXPECT_FALSE(resolved[1]->isReference());
    EXPECT_TRUE(resolved[1]->isVariable());
    EXPECT_EQ(resolved[1]->parent(), nullptr);
    EXPECT_EQ(resolved[0]->parent(), withVariable.children()[1]);

    SetContainer withoutVariable;
    withoutVariable << Leaf(QStringLiteral("w")) << branch;
    const QList<Node*>& kept = withoutVariable.children()[1]->children();
    ASSERT_EQ(names(kept), QStringList({"y", "REF_x", "z"}));
    EXPECT_TRUE(kept[1]->isReference());
}

TEST(GrammarNode, AcceptanceByNameAbbreviationAndAlias)
{
    struct Case
    {
        const char* text;
        bool hidden;
        QStringList tokens;
        bool accepted;
    };
    const Case cases[] = {
        {"set-temperature", false, {}, false},
        {"set-temperature", false, {"s-t", "=", "5"}, true},
        {"set-temperature", false, {"SET-TEMPERATURE"}, true},
        {"set-temperature", false, {"t"}, false},
        {"all|a", false, {"a"}, true},
        {"all|a", false, {"A"}, false},
        {"x", false, {"x"}, false},
        {"phase|ph", true, {"ph"}, true},
        {"phase|ph", true, {"phase"}, false},
        {"phase|ph", true, {"PH"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << " / " << c.tokens.join(' ').toStdString());
        Leaf node(QString::fromLatin1(c.text));
        node.setHiddenFlag(c.hidden);
        Node* acceptedBy = nullptr;
        EXPECT_EQ(node.accepts(c.tokens, &acceptedBy), c.accepted);
        // Only a match by name reports the node; an exact alias answers bare.
        if (c.accepted && c.tokens.first().size() >= 2 && !c.hidden) EXPECT_EQ(acceptedBy, &node);
    }
}

TEST(GrammarNode, PreparseTriggersRewriteOnlyAcceptedTokens)
{
    Leaf node(QStringLiteral("temperature"));
    node.addPreparseTrigger([](QStringList& tokens, Node&) {
        if (!tokens.isEmpty() && tokens.first() == QStringLiteral("T")) tokens.first() = QStringLiteral("temperature");
    });
    std::unique_ptr<Node> copy(node.clone());

    QStringList rewritten = {"T", "500"};
    EXPECT_FALSE(node.accepts(rewritten, nullptr));
    EXPECT_TRUE(Node::acceptsWithPreparse(copy.get(), rewritten, nullptr));
    EXPECT_EQ(rewritten, QStringList({"temperature", "500"}));

    // Not accepted: the caller's tokens stay as they were.
    node.taken = true;
    QStringList untouched = {"T", "500"};
    EXPECT_FALSE(Node::acceptsWithPreparse(&node, untouched, nullptr));
    EXPECT_EQ(untouched, QStringList({"T", "500"}));

    EXPECT_TRUE(Node::acceptsText(copy.get(), QStringLiteral("T = 500"), nullptr));

    Leaf wrongKind(QStringLiteral("pressure"));
    wrongKind.addTrigger(QString::fromLatin1(kPreparseTrigger), makeTrigger(std::function<void(int)>([](int) {})));
    QStringList tokens = {"pressure"};
    try {
        Node::acceptsWithPreparse(&wrongKind, tokens, nullptr);
        ADD_FAILURE() << "nothing raised";
    } catch (const common::exc::TriggerInvokationFailedError& e) {
        EXPECT_EQ(e.message(), "Can't invoke trigger with given parameters!");
    }
}

// root one-of, module core, command c, sequential container, variables x and y.
struct CommandTree
{
    CommandTree()
    {
        SequentialContainer parameters;
        parameters << Leaf(QStringLiteral("x")) << Leaf(QStringLiteral("y"));
        Leaf command(QStringLiteral("c"), Leaf::Command);
        command << parameters;
        ModuleContainer core(QStringLiteral("core"));
        core << command;
        root << core;
    }

    Node* command() { return root.children()[0]->children()[0]; }
    Node* variable(int index) { return command()->children()[0]->children()[index]; }

    OneOfContainer root;
};

TEST(GrammarNode, DescriptionsAndFullNameSearch)
{
    CommandTree tree;
    Node* x = tree.variable(0);
    EXPECT_EQ(x->description(false), QStringLiteral("[Module: core]::c::x"));
    EXPECT_EQ(x->description(true), QStringLiteral("::ONE-OF-CONTAINER::[Module: core]::c::SEQUENTIAL-CONTAINER::x"));
    EXPECT_EQ(Leaf(QStringLiteral("lonely")).description(true), QStringLiteral("lonely"));

    EXPECT_EQ(tree.root.findFullName(QStringLiteral("[Module: core]::c::x")), x);
    EXPECT_EQ(tree.root.findFullName(QStringLiteral("[Module: core]::c::nosuch")), nullptr);
}

TEST(GrammarNode, ForEachVisitsChildrenBeforeSubtreesAndStopsEarly)
{
    Leaf first(QStringLiteral("first"));
    first << Leaf(QStringLiteral("grandchild"));
    Leaf start(QStringLiteral("start"));
    start << first << Leaf(QStringLiteral("second")) << Leaf(QStringLiteral("third"));

    QStringList visited;
    const auto record = [&](const Node& node) {
        visited << node.name;
        return true;
    };
    EXPECT_TRUE(start.forEach(record));
    EXPECT_EQ(visited, QStringList({"start", "first", "second", "third", "grandchild"}));

    visited.clear();
    EXPECT_TRUE(start.forEach(record, true));
    EXPECT_EQ(visited.first(), QStringLiteral("first"));

    visited.clear();
    EXPECT_FALSE(start.forEach([&](const Node& node) {
        visited << node.name;
        return node.name != QStringLiteral("second");
    }));
    EXPECT_EQ(visited, QStringList({"start", "first", "second"}));
}

TEST(GrammarNode, FindSpreadsOutwardNearestFirst)
{
    // The name y stands as a sibling of x and, farther away, under the module.
    CommandTree tree;
    static_cast<Node*>(tree.root.children()[0])->addChild(Leaf(QStringLiteral("y")));
    Node* x = tree.variable(0);

    EXPECT_EQ(x->find(QStringLiteral("y")), tree.variable(1));
    EXPECT_EQ(x->find(QStringLiteral("c")), tree.command());
    EXPECT_EQ(x->find(QStringLiteral("Y")), nullptr);
    // findAll collects abbreviations, each node once.
    EXPECT_EQ(names(x->findAll(QStringLiteral("y"))), QStringList({"y", "y"}));
    EXPECT_EQ(tree.root.findAll(QStringLiteral("SEQ")).size(), 1);
}

TEST(GrammarNode, SuggestionsSkipHiddenAndMergeContainers)
{
    Leaf shown(QStringLiteral("shown"));
    Leaf hidden(QStringLiteral("hidden"));
    hidden.setHiddenFlag(true);
    SetContainer inner;
    inner << Leaf(QStringLiteral("inner"));

    Leaf parent(QStringLiteral("parent"), Leaf::Command);
    parent << shown << hidden << inner;
    // The node base's list, not the leaf's own answer.
    const QList<const Node*> candidates = static_cast<const Node&>(parent).Node::suggestions(1, QString(), {});
    EXPECT_EQ(names(candidates), QStringList({"shown", "inner"}));
}

TEST(GrammarNode, ParsedFlagAndCopiedFlags)
{
    CommandTree tree;
    Node* command = tree.command();
    EXPECT_FALSE(command->isParsed(true));
    tree.variable(1)->setParsed(true);
    EXPECT_TRUE(command->isParsed(true));
    EXPECT_FALSE(command->isParsed(false));

    Leaf node(QStringLiteral("n"));
    node.setDryRun(true).setCompactFormDisabled(true);
    node.setHiddenFlag(true);
    std::unique_ptr<Node> copy(node.clone());
    EXPECT_TRUE(copy->isDryRun());
    EXPECT_TRUE(copy->isCompactFormDisabled());
    EXPECT_TRUE(copy->isHidden());
    EXPECT_EQ(copy->owner, copy.get());
}

} // namespace
} // namespace coline2
