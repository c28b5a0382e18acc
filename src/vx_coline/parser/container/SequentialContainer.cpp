#include "parser/container/SequentialContainer.h"

#include "parser/ParseResult.h"

namespace coline2 {

SequentialContainer::SequentialContainer()
{
    name = QStringLiteral("SEQUENTIAL-CONTAINER");
}

SequentialContainer::SequentialContainer(const SequentialContainer& other, bool deferChildren)
    : SetContainer(other, deferChildren)
{}

SequentialContainer::~SequentialContainer() = default;

int SequentialContainer::findAccepting(const QStringList& tokens, Node** found)
{
    for (Node* child : children()) {
        if (child->isFulfilled()) continue;
        QStringList copy = tokens;
        if (!acceptsWithPreparse(child, copy, nullptr)) return 0;
        if (found) *found = child;
        return 1;
    }
    return 0;
}

bool SequentialContainer::isFinished() const
{
    for (const Node* child : children())
        if (!child->isFinished()) return false;
    return true;
}

bool SequentialContainer::isUnfinished() const
{
    return !isFinished();
}

SequentialContainer* SequentialContainer::clone() const
{
    return new SequentialContainer(*this, true);
}

bool SequentialContainer::accepts(QStringList tokens, Node** found)
{
    if (tokens.isEmpty()) return false;
    const QString& token = tokens.first();
    for (Node* child : children()) {
        if (child->isFulfilled()) continue;
        if (!child->isFinished()) return acceptsText(child, token, nullptr);
        if (acceptsText(child, token, found)) return true;
    }
    return false;
}

ParseResult SequentialContainer::parse(QStringList& tokens, Context& context, bool, bool)
{
    ParseResult result(this, ParseResult::Ok, QString(), context.outputSink());
    if (tokens.isEmpty()) {
        if (isFulfilled()) result.status = ParseResult::ParsingFinished;
        return result;
    }
    if (Node* next = firstOpenAcceptingChild(tokens)) {
        result.node = next;
        result.status = ParseResult::ParsingContinues;
    } else {
        result.status = ParseResult::NoMatch;
    }
    return result;
}

SequentialContainer& SequentialContainer::operator<<(const Node& node)
{
    storedChildren().append(node.clone());
    Node* attached = setReferent(storedChildren().last(), this);
    attached->setColine(coline(), true);
    return *this;
}

QList<const Node*> SequentialContainer::suggestions(int flags, const QString& input,
                                                    const QStringList& tokens) const
{
    QList<const Node*> candidates;
    for (const Node* child : children()) {
        if (child->isFulfilled()) continue;
        if (child->isCommand() || child->isVariable())
            candidates.append(child);
        else
            candidates.append(child->suggestions(flags, input, tokens));
        if (!(flags & 2)) break;
    }
    return candidates;
}

} // namespace coline2
