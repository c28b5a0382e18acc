#pragma once

#include "parser/container/AttachingSingleContainer.h"

namespace coline2 {

// One child that must be given: finished and fulfilled once the child is
// finished (or when there is no child).
class RequiredSingleContainer : public AttachingSingleContainer
{
public:
    RequiredSingleContainer();
    RequiredSingleContainer(const RequiredSingleContainer& other, bool deferChildren);
    ~RequiredSingleContainer() override;

    // 1 with the child in `found` when it accepts the tokens ("PREPARSE"
    // triggers included).
    int findAccepting(const QStringList& tokens, Node** found) override;
    bool isFinished() const override;
    bool isUnfinished() const override;
    bool isFulfilled() const override;
    RequiredSingleContainer* clone() const override;
};

} // namespace coline2
