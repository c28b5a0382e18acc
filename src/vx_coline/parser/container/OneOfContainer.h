#pragma once

#include "parser/container/SetContainer.h"

namespace coline2 {

// Lets exactly one child take the input. Once a parse has chosen a child, the
// choice stands for the rest of the line: the container accepts nothing more
// and offers no candidates. The engine's root and the modules are one-of
// containers.
class OneOfContainer : public SetContainer
{
public:
    OneOfContainer();
    OneOfContainer(const OneOfContainer& other, bool deferChildren);
    ~OneOfContainer() override;

    // True as soon as one child is finished; false without children.
    bool isFinished() const override;
    bool isUnfinished() const override;
    bool isFulfilled() const override;
    OneOfContainer* clone() const override;
    // Whether some child accepts, fulfilled ones included; false once chosen.
    bool accepts(QStringList tokens, Node** acceptedBy) override;
    // Chooses the child for the next tokens ("PARSING CONTINUES" with it).
    // Several accepting children: the exactly named one wins, an abbreviation
    // of more than one gives "MULTIPLE MATCHES"; a second choice gives
    // "SECONDARY PARSE IN SINGLE PARSE CONTAINER". Consumes nothing.
    ParseResult parse(QStringList& tokens, Context& context, bool dryRun, bool flag) override;

    // Empty once chosen; otherwise the own candidates of every reachable
    // command or variable that is neither fulfilled nor hidden.
    using Node::suggestions;
    QList<const Node*> suggestions(int flags, const QString& input, const QStringList& tokens) const override;

    bool isChosen() const { return chosen_; }

protected:
    void setChosen(bool chosen) { chosen_ = chosen; }

private:
    bool chosen_ = false;
};

} // namespace coline2
