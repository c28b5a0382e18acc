#include "parser/container/OneOfContainer.h"

#include "parser/ParseResult.h"

namespace coline2 {

OneOfContainer::OneOfContainer()
{
    name = QStringLiteral("ONE-OF-CONTAINER");
}

OneOfContainer::OneOfContainer(const OneOfContainer& other, bool deferChildren)
    : SetContainer(other, deferChildren), chosen_(other.chosen_)
{}

OneOfContainer::~OneOfContainer() = default;

bool OneOfContainer::isFinished() const
{
    for (const Node* child : children())
        if (child->isFinished()) return true;
    return false;
}

bool OneOfContainer::isUnfinished() const
{
    return !isFinished();
}

bool OneOfContainer::isFulfilled() const
{
    return isFinished();
}

OneOfContainer* OneOfContainer::clone() const
{
    return new OneOfContainer(*this, true);
}

bool OneOfContainer::accepts(QStringList tokens, Node** acceptedBy)
{
    if (chosen_) return false;
    for (Node* child : children()) {
        QStringList copy = tokens;
        if (acceptsWithPreparse(child, copy, acceptedBy)) return true;
    }
    return false;
}

ParseResult OneOfContainer::parse(QStringList& tokens, Context& context, bool, bool)
{
    ParseResult result(this, ParseResult::NoMatch, QString(), context.outputSink());
    if (chosen_ && !tokens.isEmpty()) {
        result.status = ParseResult::SecondaryParseInSingleParseContainer;
        return result;
    }
    Node* found = nullptr;
    const int count = findAccepting(tokens, &found);
    if (count == 0 || tokens.isEmpty()) return result;
    const QString& token = tokens.first();
    if (count == 1 || found->matchesName(token, 0, nullptr)) {
        result.node = found;
        result.status = ParseResult::ParsingContinues;
        chosen_ = true;
    } else if (found->matchesName(token, 1, nullptr)) {
        result.status = ParseResult::MultipleMatches;
    }
    return result;
}

QList<const Node*> OneOfContainer::suggestions(int flags, const QString& input, const QStringList& tokens) const
{
    QList<const Node*> candidates;
    if (chosen_) return candidates;
    for (const Node* candidate : Node::suggestions(flags, input, tokens)) {
        if (candidate->isFulfilled() || candidate->isHidden()) continue;
        candidates.append(candidate->suggestions(flags, input, tokens));
    }
    return candidates;
}

} // namespace coline2
