#include "parser/Context.h"

#include "parser/Coline.h"
#include "parser/Node.h"
#include "parser/ParsingException.h"

#include "io/category.h"
#include "io/print.h"

#include <QRegularExpression>

#include <utility>

namespace coline2 {

namespace {

[[noreturn]] void raiseStackEmpty(const QString& message)
{
    throw common::exc::StackEmptyException(common::exc::kNotAvailable, common::exc::kNotAvailable, message);
}

[[noreturn]] void raiseNotInContext(const QString& message)
{
    throw common::exc::ElementNotInContextException(common::exc::kNotAvailable, common::exc::kNotAvailable,
                                                    message);
}

QString stackEmptyText()
{
    return QStringLiteral("Stack is empty.");
}

// The first node below `root` (itself included, in forEach order) that satisfies `test`.
template <class Test>
Node* findInTree(const Node& root, Test test)
{
    const Node* found = nullptr;
    root.forEach([&](const Node& node) {
        if (!test(node)) return true;
        found = &node;
        return false;
    });
    // The tree belongs to the context; const only because forEach hands out const nodes.
    return const_cast<Node*>(found);
}

} // namespace

Context::Context(std::shared_ptr<Node> tree, vx::io::Sink* sink, QString text, bool parseOnly,
                 bool splitAfterReference)
    : tree_(std::move(tree)),
      text_(std::move(text)),
      parseOnly_(parseOnly),
      splitAfterReference_(splitAfterReference),
      sink_(sink)
{
    if (tree_) callStackPush(tree_.get());
}

Context::Context(const Context& other) = default;
Context& Context::operator=(const Context& other) = default;
Context::~Context() = default;

Context Context::copy() const
{
    Context result(std::shared_ptr<Node>(tree_->clone()), sink_, text_, parseOnly_, splitAfterReference_);
    result.callStack_.clear();

    // A node is known in the clone by its place in the grammar, which the
    // qualified description spells out.
    std::vector<Node*> found(callStack_.size(), nullptr);
    for (std::size_t i = callStack_.size(); i-- > 0;) {
        const QString wanted = callStack_[i]->description(true);
        found[i] = findInTree(*result.tree_, [&](const Node& node) { return node.description(true) == wanted; });
        if (!found[i]) raiseNotInContext(QStringLiteral("Element '%1' not found in cloned tree.").arg(wanted));
    }
    result.callStack_ = std::move(found);
    return result;
}

void Context::callStackPush(Node* node)
{
    if (!tree_ || !findInTree(*tree_, [node](const Node& n) { return &n == node; })) {
        raiseNotInContext(QStringLiteral("Can't push tree-foreign element to call stack!"));
    }
    callStack_.push_back(node);
}

Node* Context::callStackTop() const
{
    if (callStack_.empty()) raiseStackEmpty(stackEmptyText());
    return callStack_.back();
}

Node* Context::callStackPop()
{
    Node* node = callStackTop();
    callStack_.pop_back();
    return node;
}

Node* Context::callStackAt(qsizetype index) const
{
    if (index < 0 || index >= callStackSize()) raiseStackEmpty(QStringLiteral("Index %1 not in stack.").arg(index));
    return callStack_[static_cast<std::size_t>(index)];
}

bool Context::isCallStackFinished() const
{
    for (auto node = callStack_.rbegin(); node != callStack_.rend(); ++node) {
        if (!(*node)->isFinished()) return false;
    }
    return true;
}

void Context::push(common::any value)
{
    valueStack_.push_back(std::move(value));
}

common::any Context::top() const
{
    if (valueStack_.empty()) raiseStackEmpty(stackEmptyText());
    return valueStack_.back();
}

common::any Context::pop()
{
    if (valueStack_.empty()) raiseStackEmpty(stackEmptyText());
    common::any value = std::move(valueStack_.back());
    valueStack_.pop_back();
    return value;
}

void Context::echo()
{
    if (echoed_ || !sink_ || parseOnly_ || splitAfterReference_ || !echoEnabled_ || !tree_) return;
    if (!Coline::instance()->isEcho()) return;

    static const QRegularExpression spacedEquals(QStringLiteral("\\s=\\s"));
    const QString command = tree_->commandString().replace(spacedEquals, QStringLiteral("=")).trimmed();
    // The console's own transmissions are not commands the user typed.
    if (command.contains(QLatin1String("send-console-string"))) return;
    echoed_ = true;
    vx::io::print(vx::io::Message, command, vx::io::endl);
}

QDebug operator<<(QDebug debug, const Context& context)
{
    debug << "context " << context.text() << ":\n";
    for (qsizetype i = 0; i < context.callStackSize(); ++i) {
        const Node* node = context.callStackAt(i);
        debug << "    " << node->name << " [" << static_cast<const void*>(node) << "], \n";
    }
    return debug;
}

} // namespace coline2
