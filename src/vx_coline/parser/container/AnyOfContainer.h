#pragma once

#include "parser/container/SetContainer.h"

namespace coline2 {

// A set container that needs at least one of its children: unlike the set
// container it is not finished while it is empty or no child is finished.
class AnyOfContainer : public SetContainer
{
public:
    AnyOfContainer();
    AnyOfContainer(const AnyOfContainer& other, bool deferChildren);
    ~AnyOfContainer() override;

    // True once a child is finished; false without children.
    bool isFinished() const override;
    bool isUnfinished() const override;
    AnyOfContainer* clone() const override;
};

} // namespace coline2
