#include "parser/container/SingleContainer.h"

namespace coline2 {

SingleContainer::SingleContainer(const QString& text) : Node(text) {}

SingleContainer::SingleContainer(const SingleContainer& other, bool deferChildren) : Node(other, deferChildren)
{
    // The one child is cheap to copy and nearly always needed: take it now.
    resolveDeferredCopy();
}

SingleContainer::~SingleContainer() = default;

SingleContainer& SingleContainer::add(const Node& node)
{
    return addChild(node);
}

SingleContainer& SingleContainer::addChild(const Node& node)
{
    // Clone first: `node` may be the present child itself.
    Node* copy = node.clone();
    QList<Node*>& list = children();
    qDeleteAll(list);
    list.clear();
    list.append(copy);
    return *this;
}

Node* SingleContainer::child()
{
    const QList<Node*>& list = children();
    return list.isEmpty() ? nullptr : list.first();
}

const Node* SingleContainer::child() const
{
    const QList<Node*>& list = children();
    return list.isEmpty() ? nullptr : list.first();
}

QList<const Node*> SingleContainer::suggestions(int flags, const QString& input, const QStringList& tokens) const
{
    const Node* node = child();
    if (!node) return {};
    if (!node->isCommand() && !node->isVariable()) return node->suggestions(flags, input, tokens);
    if (node->isFulfilled()) return {};
    return {node};
}

} // namespace coline2
