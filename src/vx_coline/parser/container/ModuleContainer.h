#pragma once

#include "parser/container/OneOfContainer.h"

namespace coline2 {

// The commands filed under one module. An inactive module accepts nothing
// and offers no candidates, so switching modules changes which commands a
// line reaches without touching the grammar. The module's name is not a
// word of the language: only its commands are.
class ModuleContainer : public OneOfContainer
{
public:
    explicit ModuleContainer(const QString& moduleName);
    ModuleContainer(const ModuleContainer& other, bool deferChildren);
    ~ModuleContainer() override;

    bool isModule() const override { return true; }
    // The parent's description, "::" when that is not empty, then
    // "[Module: <name>]", qualified or not.
    QString description(bool qualified) const override;
    ModuleContainer* clone() const override;
    bool accepts(QStringList tokens, Node** acceptedBy) override;
    // The one-of candidates when active or when the flags hold the bit 2.
    using Node::suggestions;
    QList<const Node*> suggestions(int flags, const QString& input, const QStringList& tokens) const override;

    ModuleContainer& setActive(bool active);
    bool isActive() const { return active_; }

private:
    bool active_ = true;
};

} // namespace coline2
