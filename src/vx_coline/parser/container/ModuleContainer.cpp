#include "parser/container/ModuleContainer.h"

namespace coline2 {

ModuleContainer::ModuleContainer(const QString& moduleName)
{
    // Assigned, not read as a node text: a module has no aliases.
    name = moduleName;
}

ModuleContainer::ModuleContainer(const ModuleContainer& other, bool deferChildren)
    : OneOfContainer(other, deferChildren), active_(other.active_)
{}

ModuleContainer::~ModuleContainer() = default;

QString ModuleContainer::description(bool qualified) const
{
    QString text = parent() ? parent()->description(qualified) : QString();
    if (!text.isEmpty()) text += QStringLiteral("::");
    return text + QStringLiteral("[Module: ") + name + QStringLiteral("]");
}

ModuleContainer* ModuleContainer::clone() const
{
    return new ModuleContainer(*this, true);
}

bool ModuleContainer::accepts(QStringList tokens, Node** acceptedBy)
{
    return active_ && OneOfContainer::accepts(std::move(tokens), acceptedBy);
}

QList<const Node*> ModuleContainer::suggestions(int flags, const QString& input, const QStringList& tokens) const
{
    if (!(flags & 2) && !active_) return {};
    return OneOfContainer::suggestions(flags, input, tokens);
}

ModuleContainer& ModuleContainer::setActive(bool active)
{
    active_ = active;
    return *this;
}

} // namespace coline2
