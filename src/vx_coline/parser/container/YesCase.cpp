#include "parser/container/YesCase.h"

#include "parser/container/IfContainer.h"

namespace coline2 {

YesCase::YesCase(bool noBranch) : noBranch_(noBranch)
{
    name = noBranch ? QStringLiteral("NO-CASE") : QStringLiteral("YES-CASE");
}

YesCase::YesCase(const YesCase& other, bool deferChildren)
    : RequiredSingleContainer(other, deferChildren), noBranch_(other.noBranch_)
{}

YesCase::~YesCase() = default;

YesCase* YesCase::clone() const
{
    return new YesCase(*this, true);
}

bool YesCase::isActive() const
{
    return owner_ && owner_->condition() != noBranch_;
}

bool YesCase::accepts(QStringList tokens, Node** found)
{
    return isActive() && RequiredSingleContainer::accepts(std::move(tokens), found);
}

QList<const Node*> YesCase::suggestions(int flags, const QString& input, const QStringList& tokens) const
{
    if (!isActive()) return {};
    return RequiredSingleContainer::suggestions(flags, input, tokens);
}

} // namespace coline2
