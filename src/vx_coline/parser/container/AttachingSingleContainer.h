#pragma once

#include "parser/container/SingleContainer.h"

namespace coline2 {

// What the optional and the required single containers share: the child is
// attached (scope and engine) when added, receives the tokens when it accepts
// them, and is the only place a search looks below the container.
class AttachingSingleContainer : public SingleContainer
{
public:
    ~AttachingSingleContainer() override;

    // Replaces the child, then attaches it to this container and its engine.
    AttachingSingleContainer& add(const Node& node) override;
    AttachingSingleContainer& addChild(const Node& node) override;
    void setColine(Coline* engine, bool recursive) override;
    // The child's command string; empty without a child.
    QString commandString() const override;
    // Whether the child accepts the tokens; false without a child.
    bool accepts(QStringList tokens, Node** found) override;
    // "PARSING CONTINUES" with the child when it accepts the tokens, else
    // "NO MATCH"; consumes nothing.
    ParseResult parse(QStringList& tokens, Context& context, bool dryRun, bool flag) override;

    // Like the node base, but the own name may also be abbreviated.
    using Node::find;
    const Node* find(const QString& name, QList<const Node*>& visited) const override;

protected:
    explicit AttachingSingleContainer(const QString& text);
    AttachingSingleContainer(const AttachingSingleContainer& other, bool deferChildren);
};

} // namespace coline2
