#pragma once

#include "parser/container/AttachingSingleContainer.h"

namespace coline2 {

// One child that may be left out: always finished, fulfilled once the child is.
class OptionalSingleContainer : public AttachingSingleContainer
{
public:
    OptionalSingleContainer();
    OptionalSingleContainer(const OptionalSingleContainer& other, bool deferChildren);
    ~OptionalSingleContainer() override;

    // 1 with the child in `found` when its plain acceptance test (no
    // "PREPARSE" triggers) takes the tokens.
    int findAccepting(const QStringList& tokens, Node** found) override;
    bool isFinished() const override;
    bool isUnfinished() const override;
    // The child's answer; false without a child.
    bool isFulfilled() const override;
    OptionalSingleContainer* clone() const override;
};

} // namespace coline2
