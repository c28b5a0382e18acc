#include "parser/container/AnyOfContainer.h"

namespace coline2 {

AnyOfContainer::AnyOfContainer()
{
    name = QStringLiteral("ANY-OF-CONTAINER");
}

AnyOfContainer::AnyOfContainer(const AnyOfContainer& other, bool deferChildren) : SetContainer(other, deferChildren) {}

AnyOfContainer::~AnyOfContainer() = default;

bool AnyOfContainer::isFinished() const
{
    for (const Node* child : children())
        if (child->isFinished()) return true;
    return false;
}

bool AnyOfContainer::isUnfinished() const
{
    return !isFinished();
}

AnyOfContainer* AnyOfContainer::clone() const
{
    return new AnyOfContainer(*this, true);
}

} // namespace coline2
