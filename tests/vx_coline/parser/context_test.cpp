#include "test_node.h"

#include "parser/Coline.h"
#include "parser/Context.h"
#include "parser/Node.h"
#include "parser/ParseResult.h"
#include "parser/ParsingException.h"

#include "io/buffer_sink.h"
#include "io/category.h"
#include "io/sink_manager.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace coline2 {
namespace {

using test::TestNode;

TestNode* asTest(Node* node)
{
    return dynamic_cast<TestNode*>(node);
}

// root -> core -> {cmd, other}
std::shared_ptr<TestNode> makeTree(const QString& command = QString())
{
    auto root = std::make_shared<TestNode>(QStringLiteral("root"), command);
    TestNode module(QStringLiteral("core"));
    module << TestNode(QStringLiteral("cmd")) << TestNode(QStringLiteral("other"));
    *root << module;
    return root;
}

Node* moduleOf(Node* root)
{
    return root->children().at(0);
}

Node* commandOf(Node* root)
{
    return moduleOf(root)->children().at(0);
}

template <class Exception>
void expectRaises(const std::function<void()>& call, const std::string& message)
{
    try {
        call();
        ADD_FAILURE() << "nothing raised, expected: " << message;
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), message);
        EXPECT_EQ(e.source(), "N/A");
        EXPECT_EQ(e.position(), "N/A");
    }
}

TEST(Context, ConstructionPutsTheRootOnTheCallStack)
{
    const auto tree = makeTree();
    const Context withTree(tree, nullptr, QStringLiteral("context for a b"), true, false);
    ASSERT_EQ(withTree.callStackSize(), 1);
    EXPECT_EQ(withTree.callStackTop(), tree.get());
    EXPECT_EQ(withTree.root(), tree.get());
    EXPECT_EQ(withTree.text(), QStringLiteral("context for a b"));
    EXPECT_TRUE(withTree.isParseOnly());
    EXPECT_FALSE(withTree.isSplitAfterReference());
    EXPECT_FALSE(withTree.isEchoed());
    EXPECT_TRUE(withTree.isEchoEnabled());

    const Context without(nullptr, nullptr, QStringLiteral("context"), false, true);
    EXPECT_TRUE(without.callStackIsEmpty());
    EXPECT_EQ(without.root(), nullptr);
    EXPECT_TRUE(without.isSplitAfterReference());
}

TEST(Context, OnlyNodesOfItsOwnTreeArePushed)
{
    const auto tree = makeTree();
    const auto foreign = makeTree();
    Context context(tree, nullptr, QStringLiteral("context"), false, false);
    context.callStackPush(commandOf(tree.get()));
    EXPECT_EQ(context.callStackTop(), commandOf(tree.get()));

    // The same grammar in another tree is still foreign.
    expectRaises<common::exc::ElementNotInContextException>(
        [&] { context.callStackPush(commandOf(foreign.get())); }, "Can't push tree-foreign element to call stack!");
    EXPECT_EQ(context.callStackSize(), 2);

    Context withoutTree(nullptr, nullptr, QStringLiteral("context"), false, false);
    expectRaises<common::exc::ElementNotInContextException>(
        [&] { withoutTree.callStackPush(tree.get()); }, "Can't push tree-foreign element to call stack!");
}

TEST(Context, DeepCopyParsesIntoAClone)
{
    const auto tree = makeTree();
    int sinkTag = 0;
    auto* sink = reinterpret_cast<vx::io::Sink*>(&sinkTag); // only tested for presence
    Context original(tree, sink, QStringLiteral("context for cmd"), true, true);
    original.callStackPush(moduleOf(tree.get()));
    original.callStackPush(commandOf(tree.get()));
    original.push(common::any(7L));
    original.disableEcho();

    const Context copy = original.copy();
    ASSERT_NE(copy.root(), original.root());
    ASSERT_EQ(copy.callStackSize(), 3);
    EXPECT_EQ(copy.callStackAt(0), copy.root());
    EXPECT_EQ(copy.callStackAt(1), moduleOf(copy.root()));
    EXPECT_EQ(copy.callStackAt(2), commandOf(copy.root()));
    EXPECT_TRUE(copy.isEmpty());
    EXPECT_FALSE(copy.isEchoed());
    EXPECT_TRUE(copy.isEchoEnabled());
    EXPECT_EQ(copy.text(), original.text());
    EXPECT_EQ(copy.outputSink(), sink);
    EXPECT_TRUE(copy.isParseOnly());
    EXPECT_TRUE(copy.isSplitAfterReference());

    asTest(copy.callStackTop())->value = QStringLiteral("set in the copy");
    EXPECT_TRUE(asTest(commandOf(tree.get()))->value.isEmpty());
    EXPECT_FALSE(original.isEmpty());
}

TEST(Context, DeepCopyFailsForANodeTheCloneLacks)
{
    const auto tree = makeTree();
    Context context(tree, nullptr, QStringLiteral("context"), false, false);
    Node* command = commandOf(tree.get());
    context.callStackPush(command);

    // Taken out of the tree after the push: the clone cannot have it.
    moduleOf(tree.get())->children().removeOne(command);
    const std::unique_ptr<Node> removed(command);
    expectRaises<common::exc::ElementNotInContextException>([&] { (void)context.copy(); },
                                                            "Element 'root::core::cmd' not found in cloned tree.");
}

TEST(Context, ValueCopySharesTheTree)
{
    const auto tree = makeTree();
    Context original(tree, nullptr, QStringLiteral("context"), false, false);
    original.callStackPush(commandOf(tree.get()));
    original.push(common::any(1L));

    Context copy(original);
    EXPECT_EQ(copy.root(), original.root());
    EXPECT_EQ(copy.callStackTop(), original.callStackTop());
    asTest(copy.callStackTop())->value = QStringLiteral("shared");
    EXPECT_EQ(asTest(original.callStackTop())->value, QStringLiteral("shared"));

    // The values themselves are copied.
    copy.pop();
    EXPECT_FALSE(original.isEmpty());

    Context assigned(nullptr, nullptr, QStringLiteral("other"), true, true);
    assigned = original;
    EXPECT_EQ(assigned.root(), tree.get());
    EXPECT_EQ(assigned.callStackSize(), 2);
    EXPECT_EQ(assigned.text(), QStringLiteral("context"));
    EXPECT_FALSE(assigned.isParseOnly());
}

TEST(Context, StackErrors)
{
    const auto tree = makeTree();
    Context empty(nullptr, nullptr, QStringLiteral("context"), false, false);
    Context withRoot(tree, nullptr, QStringLiteral("context"), false, false);

    expectRaises<common::exc::StackEmptyException>([&] { empty.callStackTop(); }, "Stack is empty.");
    expectRaises<common::exc::StackEmptyException>([&] { empty.callStackPop(); }, "Stack is empty.");
    expectRaises<common::exc::StackEmptyException>([&] { empty.top(); }, "Stack is empty.");
    expectRaises<common::exc::StackEmptyException>([&] { empty.pop(); }, "Stack is empty.");
    expectRaises<common::exc::StackEmptyException>([&] { withRoot.callStackAt(1); }, "Index 1 not in stack.");
    expectRaises<common::exc::StackEmptyException>([&] { withRoot.callStackAt(-1); }, "Index -1 not in stack.");
    EXPECT_EQ(withRoot.callStackSize(), 1);

    EXPECT_EQ(withRoot.callStackPop(), tree.get());
    EXPECT_TRUE(withRoot.callStackIsEmpty());
}

TEST(Context, ValueStackKeepsTypedValues)
{
    Context context(nullptr, nullptr, QStringLiteral("context"), false, false);
    int phase = 0;
    context.push(common::any(3L));
    context.push(common::any(static_cast<void*>(&phase)));

    EXPECT_EQ(common::any_cast<void*>(context.top()), &phase);
    EXPECT_EQ(common::any_cast<void*>(context.top()), &phase);
    EXPECT_THROW(common::any_cast<long>(context.top()), common::bad_any_cast);
    EXPECT_STREQ(common::bad_any_cast().what(), "bad cast");

    EXPECT_EQ(common::any_cast<void*>(context.pop()), &phase);
    EXPECT_EQ(common::any_cast<long>(context.pop()), 3L);
    EXPECT_TRUE(context.isEmpty());
}

TEST(Context, CallStackIsFinishedWhenEveryNodeIs)
{
    const auto tree = makeTree();
    Context context(tree, nullptr, QStringLiteral("context"), false, false);
    context.callStackPush(commandOf(tree.get()));
    asTest(tree.get())->finished = true;
    EXPECT_FALSE(context.isCallStackFinished());
    asTest(commandOf(tree.get()))->finished = true;
    EXPECT_TRUE(context.isCallStackFinished());
    asTest(tree.get())->finished = false;
    EXPECT_FALSE(context.isCallStackFinished());

    const Context empty(nullptr, nullptr, QStringLiteral("context"), false, false);
    EXPECT_TRUE(empty.isCallStackFinished());
}

TEST(Context, DebugOutputListsTheCallStack)
{
    const auto tree = makeTree();
    Context context(tree, nullptr, QStringLiteral("ctx"), false, false);
    context.callStackPush(commandOf(tree.get()));
    QString text;
    QDebug(&text) << context;
    EXPECT_TRUE(text.contains(QLatin1String("context")));
    EXPECT_TRUE(text.contains(QLatin1String("ctx")));
    const qsizetype root = text.indexOf(QLatin1String("root"));
    EXPECT_GE(root, 0);
    EXPECT_GT(text.indexOf(QLatin1String("cmd")), root);
}

// The echo goes through the print layer to every sink of Message.
class ContextEcho : public testing::Test
{
protected:
    void SetUp() override
    {
        auto registry = vx::io::SinkManager::instance();
        sink_ = static_cast<vx::io::BufferSink*>(registry->addSink(new vx::io::BufferSink("context-echo-test")));
        registry->addCategory(sink_, vx::io::Message);
        Coline::instance()->setEcho(true);
    }

    void TearDown() override
    {
        Coline::instance()->setEcho(true);
        vx::io::SinkManager::instance()->removeSink(sink_);
    }

    std::vector<QString> echoed() const { return sink_->texts(); }

    vx::io::BufferSink* sink_ = nullptr;
};

TEST_F(ContextEcho, PrintsTheCommandOnceWithoutBlanksAroundEquals)
{
    Context context(makeTree(QStringLiteral(" set-x = 5 ")), sink_, QStringLiteral("context"), false, false);
    context.echo();
    EXPECT_TRUE(context.isEchoed());
    context.echo();
    const std::vector<QString> lines = echoed();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].trimmed(), QStringLiteral("set-x=5"));
    EXPECT_EQ(sink_->lines()[0].category, vx::io::Message);
}

TEST_F(ContextEcho, OnlyOneBlankOnEachSideGoes)
{
    Context context(makeTree(QStringLiteral("a  =  b")), sink_, QStringLiteral("context"), false, false);
    context.echo();
    ASSERT_EQ(echoed().size(), 1u);
    EXPECT_EQ(echoed()[0].trimmed(), QStringLiteral("a = b"));
}

TEST_F(ContextEcho, SilentCases)
{
    struct Case
    {
        const char* what;
        const char* command;
        bool parseOnly;
        bool splitAfterReference;
        bool withSink;
        bool engineEcho;
        bool disabled;
    };
    const Case cases[] = {
        {"console transmission", "send-console-string x = 1", false, false, true, true, false},
        {"echo disabled", "go", false, false, true, true, true},
        {"parse only", "go", true, false, true, true, false},
        {"split after reference", "go", false, true, true, true, false},
        {"no sink", "go", false, false, false, true, false},
        {"engine echo off", "go", false, false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Coline::instance()->setEcho(c.engineEcho);
        Context context(makeTree(QString::fromLatin1(c.command)), c.withSink ? sink_ : nullptr,
                        QStringLiteral("context"), c.parseOnly, c.splitAfterReference);
        if (c.disabled) context.disableEcho();
        context.echo();
        EXPECT_FALSE(context.isEchoed());
        EXPECT_TRUE(echoed().empty());
    }
}

} // namespace
} // namespace coline2
