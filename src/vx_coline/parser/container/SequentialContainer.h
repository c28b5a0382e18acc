#pragma once

#include "parser/container/SetContainer.h"

namespace coline2 {

// Children in the order they were added; finished exactly when fulfilled.
class SequentialContainer : public SetContainer
{
public:
    SequentialContainer();
    SequentialContainer(const SequentialContainer& other, bool deferChildren);
    ~SequentialContainer() override;

    // 1 when the first child that is not fulfilled accepts the tokens, else 0.
    int findAccepting(const QStringList& tokens, Node** found) override;
    // True without children or when every child is finished.
    bool isFinished() const override;
    bool isUnfinished() const override;
    SequentialContainer* clone() const override;
    // Asks the open children in order with the first token: an unfinished
    // child decides; a finished one that refuses lets the next one answer.
    bool accepts(QStringList tokens, Node** found) override;
    // With tokens: the first open child that accepts them. Without: "PARSING
    // FINISHED" when fulfilled, else "OK".
    ParseResult parse(QStringList& tokens, Context& context, bool dryRun, bool flag) override;
    // Like addChild, but appends to the stored children as they are:
    // prototypes are built this way, never deferred copies.
    SequentialContainer& operator<<(const Node& node) override;

    // The next expected parameter's candidates; with the flag bit 2 those of
    // every open child.
    using Node::suggestions;
    QList<const Node*> suggestions(int flags, const QString& input, const QStringList& tokens) const override;
};

} // namespace coline2
