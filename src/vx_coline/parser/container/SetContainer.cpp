#include "parser/container/SetContainer.h"

#include "parser/ParseResult.h"
#include "parser/Reference.h"

namespace coline2 {

namespace {

// A reference is named "REF_<name>"; the token that names its variable
// names it exactly too, so that a group of references to options whose
// names begin alike ("append", "append-without-load") picks the one typed.
bool namedExactly(const Node& node, const QString& token)
{
    if (node.matchesName(token, 0, nullptr)) return true;
    const auto* reference = dynamic_cast<const Reference*>(&node);
    return reference && (reference->localName().compare(token, Qt::CaseInsensitive) == 0 ||
                         reference->referentName().compare(token, Qt::CaseInsensitive) == 0);
}

} // namespace

SetContainer::SetContainer() : Node(QStringLiteral("SET-CONTAINER")) {}

SetContainer::SetContainer(const SetContainer& other, bool deferChildren) : Node(other, deferChildren) {}

SetContainer::~SetContainer() = default;

QString SetContainer::description(bool qualified) const
{
    QString text = parent() ? parent()->description(qualified) : QString();
    if (qualified) text += QStringLiteral("::") + name;
    return text;
}

int SetContainer::findAccepting(const QStringList& tokens, Node** found)
{
    int count = 0;
    bool exact = false;
    for (Node* child : children()) {
        if (tokens.isEmpty() || exact) break;
        QStringList copy = tokens;
        if (!acceptsWithPreparse(child, copy, nullptr)) continue;
        const QString& token = tokens.first();
        // An exactly named grandchild is taken directly: at the root, a
        // command name selects the command inside its module.
        for (Node* grandchild : child->children()) {
            if (!grandchild->matchesName(token, 0, nullptr)) continue;
            if (found) *found = grandchild;
            exact = true;
        }
        if (found && !exact) *found = child;
        if (namedExactly(*child, token)) exact = true;
        ++count;
    }
    return count;
}

bool SetContainer::isFinished() const
{
    const QList<Node*>& list = children();
    if (list.isEmpty()) return true;
    for (const Node* child : list)
        if (child->isFinished()) return true;
    return false;
}

bool SetContainer::isUnfinished() const
{
    return !isFinished();
}

bool SetContainer::isFulfilled() const
{
    for (const Node* child : children())
        if (!child->isFinished()) return false;
    return true;
}

void SetContainer::setColine(Coline* engine, bool recursive)
{
    storeColine(engine);
    if (!recursive) return;
    for (Node* child : children()) child->setColine(engine, true);
}

SetContainer* SetContainer::clone() const
{
    return new SetContainer(*this, true);
}

QString SetContainer::commandString() const
{
    QString text;
    for (const Node* child : children()) text += child->commandString();
    return text;
}

bool SetContainer::accepts(QStringList tokens, Node** found)
{
    for (Node* child : children()) {
        if (child->isFulfilled()) continue;
        QStringList copy = tokens;
        if (acceptsWithPreparse(child, copy, found)) return true;
    }
    return false;
}

Node* SetContainer::firstOpenAcceptingChild(QStringList& tokens)
{
    for (Node* child : children())
        if (!child->isFulfilled() && acceptsWithPreparse(child, tokens, nullptr)) return child;
    return nullptr;
}

ParseResult SetContainer::parse(QStringList& tokens, Context& context, bool, bool)
{
    ParseResult result(this, ParseResult::Ok, QString(), context.outputSink());
    if (tokens.isEmpty()) return result;

    Node* found = nullptr;
    const int count = findAccepting(tokens, &found);
    if (count == 0) {
        result.status = ParseResult::NoMatch;
        return result;
    }
    const QString& token = tokens.first();
    if (count >= 2 && token != found->name) {
        if (!found->aliases.contains(token, Qt::CaseSensitive)) {
            result.status = ParseResult::MultipleMatches;
            return result;
        }
        // An alias of the child found decides between several accepting
        // children as its name would.
        result.node = found;
        result.status = ParseResult::ParsingContinues;
        return result;
    }
    Node* next = token == found->name ? found : firstOpenAcceptingChild(tokens);
    if (!next) {
        // The one accepting child is already fulfilled and was not named: a
        // repeated parameter.
        result.status = ParseResult::NoMatch;
        return result;
    }
    result.node = next;
    result.status = ParseResult::ParsingContinues;
    return result;
}

QList<const Node*> SetContainer::suggestions(int flags, const QString& input, const QStringList& tokens) const
{
    QList<const Node*> candidates = Node::suggestions(flags, input, tokens);
    candidates.removeIf([](const Node* node) { return node->isFulfilled(); });
    return candidates;
}

} // namespace coline2
