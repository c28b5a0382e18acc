#pragma once

#include "parser/Node.h"

namespace coline2 {

// A grammar node with at most one child (base of the optional and required
// containers, of variables and of commands). Its copy takes the child at once.
class SingleContainer : public Node
{
public:
    explicit SingleContainer(const QString& text);
    SingleContainer(const SingleContainer& other, bool deferChildren);
    ~SingleContainer() override;

    // Replaces the child by a clone of `node`. The clone is neither attached
    // nor given the engine here; the subclasses do that.
    SingleContainer& add(const Node& node) override;
    SingleContainer& addChild(const Node& node) override;

    // The child, null when there is none.
    Node* child();
    const Node* child() const;

    // Nothing without a child; a container child's candidates; a command or
    // variable child itself unless it is fulfilled. Hidden children are kept.
    using Node::suggestions;
    QList<const Node*> suggestions(int flags, const QString& input, const QStringList& tokens) const override;
};

} // namespace coline2
