#pragma once

#include "parser/container/RequiredSingleContainer.h"

namespace coline2 {

class IfContainer;

// One branch of an IF container: "YES-CASE" takes input while the IF's
// condition holds, "NO-CASE" while it does not. An inactive branch accepts
// nothing and offers nothing. Its content is given with operator<<, which
// replaces the previous content.
class YesCase : public RequiredSingleContainer
{
public:
    explicit YesCase(bool noBranch = false);
    // Copies the content at once; the copy has no owner until its IF sets one.
    YesCase(const YesCase& other, bool deferChildren);
    ~YesCase() override;

    YesCase* clone() const override;
    // False while inactive, else the required single container's answer.
    bool accepts(QStringList tokens, Node** found) override;
    using Node::suggestions;
    QList<const Node*> suggestions(int flags, const QString& input, const QStringList& tokens) const override;

    void setOwner(const IfContainer* owner) { owner_ = owner; }
    bool isNoBranch() const { return noBranch_; }
    // Evaluates the owner's condition now; a branch without owner is inactive.
    bool isActive() const;

private:
    const IfContainer* owner_ = nullptr;
    bool noBranch_ = false;
};

} // namespace coline2
