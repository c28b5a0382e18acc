#pragma once

#include "parser/container/RequiredSingleContainer.h"
#include "parser/container/SwitchCaseFunctorHandle.h"

#include <memory>

namespace coline2 {

class Variable;

// One case of a SWITCH container: its content takes input while the case's
// test holds for the switch variable, which the switch hands over before it
// asks. The content is given with operator<<, replacing what was there.
class SwitchCase : public RequiredSingleContainer
{
public:
    // "Case on <value>": the variable's value equals `value`, ignoring case.
    explicit SwitchCase(const QString& value);
    // "Case on function".
    explicit SwitchCase(SwitchCaseFunctionWrapper::Test test);
    // "Case on functor": stores a clone of `test`.
    explicit SwitchCase(const SwitchCaseFunctorHandle& test);
    // Clones the test; keeps the switch variable.
    SwitchCase(const SwitchCase& other, bool deferChildren);
    ~SwitchCase() override;

    SwitchCase* clone() const override;
    // Raises ReferentNotFoundException before a switch variable was handed
    // over; false when the test fails; else the content's answer.
    bool accepts(QStringList tokens, Node** found) override;
    // The content's candidates when the test holds, or always with the flag bit 2.
    using Node::suggestions;
    QList<const Node*> suggestions(int flags, const QString& input, const QStringList& tokens) const override;

    void setVariable(const Variable* variable) { variable_ = variable; }

private:
    bool applies() const;

    std::shared_ptr<SwitchCaseFunctorHandle> test_;
    const Variable* variable_ = nullptr;
};

} // namespace coline2
