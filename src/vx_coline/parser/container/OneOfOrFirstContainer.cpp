#include "parser/container/OneOfOrFirstContainer.h"

#include "parser/ParseResult.h"

namespace coline2 {

OneOfOrFirstContainer::OneOfOrFirstContainer()
{
    name = QStringLiteral("ONE-OF-OR-FIRST-CONTAINER");
}

OneOfOrFirstContainer::OneOfOrFirstContainer(const OneOfOrFirstContainer& other, bool deferChildren)
    : OneOfContainer(other, deferChildren)
{}

OneOfOrFirstContainer::~OneOfOrFirstContainer() = default;

OneOfOrFirstContainer* OneOfOrFirstContainer::clone() const
{
    return new OneOfOrFirstContainer(*this, true);
}

ParseResult OneOfOrFirstContainer::parse(QStringList& tokens, Context& context, bool dryRun, bool flag)
{
    ParseResult result = OneOfContainer::parse(tokens, context, false, false);
    const QList<Node*>& list = children();
    if (result.status != ParseResult::NoMatch || list.isEmpty()) return result;
    result = list.first()->parse(tokens, context, dryRun, flag);
    if (result.status != ParseResult::NoMatch) setChosen(true);
    return result;
}

} // namespace coline2
