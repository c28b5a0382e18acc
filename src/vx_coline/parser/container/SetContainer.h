#pragma once

#include "parser/Node.h"

namespace coline2 {

// Children in any order, each until it is fulfilled. Base of the sequential
// and the one-of containers. Copies take their children only when asked.
class SetContainer : public Node
{
public:
    SetContainer();
    SetContainer(const SetContainer& other, bool deferChildren);
    ~SetContainer() override;

    // The parent's description; with `qualified` also "::" and the own name,
    // even after an empty text.
    QString description(bool qualified) const override;
    // Counts the accepting children in order. A child named exactly by the
    // first token, or holding a child so named, ends the count; `found` is then
    // that named node, otherwise the last accepting child.
    int findAccepting(const QStringList& tokens, Node** found) override;
    // True without children or when a child is finished.
    bool isFinished() const override;
    bool isUnfinished() const override;
    // True without children or when every child is finished.
    bool isFulfilled() const override;
    void setColine(Coline* engine, bool recursive) override;
    SetContainer* clone() const override;
    // The children's command strings, in child order, with nothing between.
    QString commandString() const override;
    // Whether a child that is not fulfilled accepts the tokens.
    bool accepts(QStringList tokens, Node** found) override;
    // Names the child that takes the next tokens; consumes nothing.
    ParseResult parse(QStringList& tokens, Context& context, bool dryRun, bool flag) override;

    // The candidates of the node base without the fulfilled ones.
    using Node::suggestions;
    QList<const Node*> suggestions(int flags, const QString& input, const QStringList& tokens) const override;

protected:
    // The first child that is not fulfilled and accepts the tokens (its
    // "PREPARSE" triggers may rewrite them); null when there is none.
    Node* firstOpenAcceptingChild(QStringList& tokens);
};

} // namespace coline2
