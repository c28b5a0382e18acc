#include "parser/container/RequiredSingleContainer.h"

namespace coline2 {

RequiredSingleContainer::RequiredSingleContainer() : AttachingSingleContainer(QStringLiteral("REQUIRED-SINGLE-CONTAINER"))
{}

RequiredSingleContainer::RequiredSingleContainer(const RequiredSingleContainer& other, bool deferChildren)
    : AttachingSingleContainer(other, deferChildren)
{}

RequiredSingleContainer::~RequiredSingleContainer() = default;

int RequiredSingleContainer::findAccepting(const QStringList& tokens, Node** found)
{
    Node* node = child();
    QStringList copy = tokens;
    if (!node || !acceptsWithPreparse(node, copy, nullptr)) return 0;
    if (found) *found = node;
    return 1;
}

bool RequiredSingleContainer::isFinished() const
{
    const Node* node = child();
    return !node || node->isFinished();
}

bool RequiredSingleContainer::isUnfinished() const
{
    return !isFinished();
}

bool RequiredSingleContainer::isFulfilled() const
{
    return isFinished();
}

RequiredSingleContainer* RequiredSingleContainer::clone() const
{
    return new RequiredSingleContainer(*this, true);
}

} // namespace coline2
