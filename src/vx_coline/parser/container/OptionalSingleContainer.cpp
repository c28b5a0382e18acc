#include "parser/container/OptionalSingleContainer.h"

namespace coline2 {

OptionalSingleContainer::OptionalSingleContainer() : AttachingSingleContainer(QStringLiteral("OPTIONAL-SINGLE-CONTAINER"))
{}

OptionalSingleContainer::OptionalSingleContainer(const OptionalSingleContainer& other, bool deferChildren)
    : AttachingSingleContainer(other, deferChildren)
{}

OptionalSingleContainer::~OptionalSingleContainer() = default;

int OptionalSingleContainer::findAccepting(const QStringList& tokens, Node** found)
{
    Node* node = child();
    if (!node || !acceptsCopy(node, tokens, nullptr)) return 0;
    if (found) *found = node;
    return 1;
}

bool OptionalSingleContainer::isFinished() const
{
    return true;
}

bool OptionalSingleContainer::isUnfinished() const
{
    return false;
}

bool OptionalSingleContainer::isFulfilled() const
{
    const Node* node = child();
    return node && node->isFulfilled();
}

OptionalSingleContainer* OptionalSingleContainer::clone() const
{
    return new OptionalSingleContainer(*this, true);
}

} // namespace coline2
