#include "parser/container/AttachingSingleContainer.h"

#include "parser/ParseResult.h"

namespace coline2 {

AttachingSingleContainer::AttachingSingleContainer(const QString& text) : SingleContainer(text) {}

AttachingSingleContainer::AttachingSingleContainer(const AttachingSingleContainer& other, bool deferChildren)
    : SingleContainer(other, deferChildren)
{}

AttachingSingleContainer::~AttachingSingleContainer() = default;

AttachingSingleContainer& AttachingSingleContainer::add(const Node& node)
{
    return addChild(node);
}

AttachingSingleContainer& AttachingSingleContainer::addChild(const Node& node)
{
    SingleContainer::addChild(node);
    Node* attached = setReferent(child(), this);
    attached->setColine(coline(), true);
    return *this;
}

void AttachingSingleContainer::setColine(Coline* engine, bool recursive)
{
    storeColine(engine);
    if (Node* node = child(); recursive && node) node->setColine(engine, true);
}

QString AttachingSingleContainer::commandString() const
{
    const Node* node = child();
    return node ? node->commandString() : QString();
}

bool AttachingSingleContainer::accepts(QStringList tokens, Node** found)
{
    Node* node = child();
    return node && acceptsWithPreparse(node, tokens, found);
}

ParseResult AttachingSingleContainer::parse(QStringList& tokens, Context& context, bool, bool)
{
    ParseResult result(this, ParseResult::NoMatch, QString(), context.outputSink());
    if (Node* node = child(); node && acceptsWithPreparse(node, tokens, nullptr)) {
        result.node = node;
        result.status = ParseResult::ParsingContinues;
    }
    return result;
}

const Node* AttachingSingleContainer::find(const QString& wanted, QList<const Node*>& visited) const
{
    if (visited.contains(this)) return nullptr;
    visited.append(this);
    if (matchesName(wanted, 1, nullptr)) return this;
    if (const Node* node = child())
        if (const Node* hit = node->find(wanted, visited)) return hit;
    const Node* scope = parent();
    return scope ? scope->find(wanted, visited) : nullptr;
}

} // namespace coline2
