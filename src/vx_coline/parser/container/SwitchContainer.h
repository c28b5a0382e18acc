#pragma once

#include "parser/Reference.h"
#include "parser/container/OneOfContainer.h"

namespace coline2 {

// Parameters that depend on the value of another parameter of the same
// grammar, the switch variable, found by name from the switch's place in the
// tree. The cases learn the variable anew before every acceptance test, parse
// step and candidate list, so they always test the value it holds then.
// Only SwitchCase children are taken.
class SwitchContainer : public OneOfContainer
{
public:
    explicit SwitchContainer(const QString& variableName);
    // Copies the reference (unresolved) and becomes its scope.
    SwitchContainer(const SwitchContainer& other, bool deferChildren);
    ~SwitchContainer() override;

    SwitchContainer* clone() const override;
    bool accepts(QStringList tokens, Node** acceptedBy) override;
    // The case for the next tokens; "LOCAL PARSING FINISHED" once a case is finished.
    ParseResult parse(QStringList& tokens, Context& context, bool dryRun, bool flag) override;
    SwitchContainer& add(const Node& node) override;
    // Takes only SwitchCase nodes; any other node is reported on standard
    // error and dropped.
    SwitchContainer& addChild(const Node& node) override;
    using Node::suggestions;
    QList<const Node*> suggestions(int flags, const QString& input, const QStringList& tokens) const override;

    // Resolves the switch variable and hands it to every case. Raises the
    // reference's error when no variable of that name is reachable.
    void updateCases() const;

private:
    Reference variable_;
};

} // namespace coline2
