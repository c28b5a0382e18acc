#include "parser/Node.h"

#include "parser/TriggerInvokationFailedError.h"
#include "parser/Tokenizer.h"

#include "exceptions.h"

#include <utility>

namespace coline2 {

namespace {

QString withoutReferencePrefix(QString name)
{
    return name.remove(QStringLiteral("REF_"));
}

template <class T>
QList<T*> constCastList(const QList<const T*>& list)
{
    QList<T*> result;
    result.reserve(list.size());
    for (const T* item : list) result.append(const_cast<T*>(item));
    return result;
}

template <class T>
QList<const T*> constList(const QList<T*>& list)
{
    return QList<const T*>(list.cbegin(), list.cend());
}

template <class T>
void appendMissing(QList<T>& into, const QList<T>& from)
{
    for (const T& item : from)
        if (!into.contains(item)) into.append(item);
}

} // namespace

Node::Node(const QString& text) : NodeInformation<Node>(text, this) {}

Node::Node(const Node& other, bool deferChildren)
    : NodeInformation<Node>(other, this),
      copySource_(&other),
      engine_(other.engine_),
      dryRun_(other.dryRun_),
      hidden_(other.hidden_),
      compactFormDisabled_(other.compactFormDisabled_),
      parsed_(other.parsed_)
{
    triggers_.reserve(other.triggers_.size());
    for (const auto& [key, trigger] : other.triggers_)
        triggers_.emplace_back(key, std::unique_ptr<common::function::FunctorHandle>(trigger->clone()));
    other.deferredCopies_.append(this);
    if (!deferChildren) resolveDeferredCopy();
}

Node::~Node()
{
    // Copies still waiting for our children take them now; the children they
    // need may in turn have to come from our own source first. A failure here
    // cannot be reported: the destructor is noexcept and ends the process.
    while (!deferredCopies_.isEmpty()) deferredCopies_.first()->resolveDeferredCopy();
    if (copySource_) copySource_->deferredCopies_.removeOne(this);
    // The list is emptied before its nodes go: a child's copy that resolves
    // while the child is destroyed looks up its references through the
    // ancestors, and must not meet a sibling that is already gone.
    const QList<Node*> doomed = std::exchange(children_, {});
    qDeleteAll(doomed);
}

void Node::resolveDeferredCopy() const
{
    if (!copySource_) return;
    const Node* source = copySource_;
    for (const Node* child : source->children()) children_.append(child->clone());
    source->deferredCopies_.removeOne(const_cast<Node*>(this));
    copySource_ = nullptr;
    Node* self = const_cast<Node*>(this);
    // By index: attaching a reference may replace it in the list.
    for (qsizetype i = 0; i < children_.size(); ++i) setReferent(children_[i], self);
}

QString Node::description(bool qualified) const
{
    QString text = parent_ ? parent_->description(qualified) : QString();
    if (!text.isEmpty()) text += QStringLiteral("::");
    return text + name;
}

bool Node::isParsed(bool recursive) const
{
    if (recursive)
        for (const Node* child : children())
            if (child->isParsed(true)) return true;
    return parsed_;
}

bool Node::isFulfilled() const
{
    return isFinished();
}

Node& Node::setDryRun(bool dryRun)
{
    dryRun_ = dryRun;
    return *this;
}

bool Node::isDryRun() const
{
    return dryRun_;
}

Coline* Node::coline() const
{
    return engine_;
}

bool Node::accepts(QStringList tokens, Node** acceptedBy)
{
    if (tokens.isEmpty()) return false;
    const QString& token = tokens.first();
    if (!hidden_ && token.size() >= 2) return matches(token, true, acceptedBy);
    return aliases.contains(token, Qt::CaseSensitive);
}

Node& Node::operator<<(const Node& node)
{
    return add(node);
}

Node& Node::add(const Node& node)
{
    return addChild(node);
}

Node& Node::addChild(const Node& node)
{
    children().append(node.clone());
    // Attach before handing on the engine: the recursive hand-on takes the
    // deferred children, and a reference among them finds its variable only
    // once the path to the ancestors exists.
    Node* attached = setReferent(children().last(), this);
    attached->setColine(engine_, true);
    return *this;
}

const QList<Node*>& Node::children() const
{
    resolveDeferredCopy();
    return children_;
}

QList<Node*>& Node::children()
{
    resolveDeferredCopy();
    return children_;
}

const Node* Node::find(const QString& wanted, QList<const Node*>& visited) const
{
    if (visited.contains(this)) return nullptr;
    visited.append(this);
    if (name == wanted) return this;
    for (const Node* child : children())
        if (const Node* hit = child->find(wanted, visited)) return hit;
    return parent_ ? static_cast<const Node*>(parent_)->find(wanted, visited) : nullptr;
}

Node* Node::find(const QString& wanted, QList<Node*>& visited)
{
    QList<const Node*> seen = constList(visited);
    const Node* hit = static_cast<const Node*>(this)->find(wanted, seen);
    visited = constCastList(seen);
    return const_cast<Node*>(hit);
}

QList<const Node*> Node::findAll(const QString& wanted, QList<const Node*>& visited) const
{
    QList<const Node*> found;
    if (visited.contains(this)) return found;
    visited.append(this);
    if (matches(wanted, true, nullptr)) found.append(this);
    for (const Node* child : children()) appendMissing(found, child->findAll(wanted, visited));
    if (parent_) appendMissing(found, static_cast<const Node*>(parent_)->findAll(wanted, visited));
    return found;
}

QList<Node*> Node::findAll(const QString& wanted, QList<Node*>& visited)
{
    QList<const Node*> seen = constList(visited);
    const QList<const Node*> found = static_cast<const Node*>(this)->findAll(wanted, seen);
    visited = constCastList(seen);
    return constCastList(found);
}

const Node* Node::findFullName(const QString& fullName, QList<const Node*>&) const
{
    const Node* hit = nullptr;
    forEach([&](const Node& node) {
        if (node.description(false) != fullName) return true;
        hit = &node;
        return false;
    });
    return hit;
}

Node* Node::findFullName(const QString& fullName, QList<Node*>& visited)
{
    QList<const Node*> seen = constList(visited);
    return const_cast<Node*>(static_cast<const Node*>(this)->findFullName(fullName, seen));
}

QList<Node*> Node::suggestions(int flags, const QString& input, const QStringList& tokens)
{
    return constCastList(static_cast<const Node*>(this)->suggestions(flags, input, tokens));
}

QList<const Node*> Node::suggestions(int flags, const QString& input, const QStringList& tokens) const
{
    QList<const Node*> candidates;
    for (const Node* child : children()) {
        if (child->isHidden()) continue;
        if (child->isCommand() || child->isVariable())
            candidates.append(child);
        else
            appendMissing(candidates, child->suggestions(flags, input, tokens));
    }
    return candidates;
}

Node* Node::setReferent(Node* node, Node* parent)
{
    node->parent_ = parent;
    if (!node->isReference()) return node;

    const QString wanted = withoutReferencePrefix(node->name);
    QList<Node*>& siblings = parent->children();
    const qsizetype position = siblings.indexOf(node);
    if (position < 0) return node;
    for (const Node* ancestor = parent; ancestor; ancestor = ancestor->parent_) {
        for (const Node* candidate : ancestor->children()) {
            if (!candidate->isVariable() || candidate->name != wanted) continue;
            Node* copy = candidate->clone();
            siblings[position] = copy;
            // Nothing refers to the reference once its variable stands in its place.
            delete node;
            return copy;
        }
    }
    return node;
}

bool Node::acceptsCopy(Node* node, QStringList tokens, Node** acceptedBy)
{
    return node->accepts(std::move(tokens), acceptedBy);
}

bool Node::acceptsWithPreparse(Node* node, QStringList& tokens, Node** found)
{
    QStringList copy = tokens;
    node->invokeTriggers<QStringList&, Node&>(QString::fromLatin1(kPreparseTrigger), copy, *node);
    if (!node->accepts(copy, found)) return false;
    tokens = std::move(copy);
    return true;
}

bool Node::acceptsText(Node* node, const QString& text, Node** found)
{
    QStringList tokens = tokenize(text, true);
    return acceptsWithPreparse(node, tokens, found);
}

bool Node::forEach(const Visitor& visitor, bool skipSelf) const
{
    if (!skipSelf && !visitor(*this)) return false;
    const QList<Node*>& list = children();
    for (const Node* child : list)
        if (!visitor(*child)) return false;
    for (const Node* child : list)
        if (!child->forEach(visitor, true)) return false;
    return true;
}

Node& Node::setCompactFormDisabled(bool disabled)
{
    compactFormDisabled_ = disabled;
    return *this;
}

Node& Node::addTrigger(const QString& key, std::unique_ptr<common::function::FunctorHandle> trigger)
{
    triggers_.emplace_back(key, std::move(trigger));
    return *this;
}

Node& Node::addPreparseTrigger(PreparseTrigger trigger)
{
    return addTrigger(QString::fromLatin1(kPreparseTrigger), makeTrigger(std::move(trigger)));
}

void Node::raiseTriggerInvokationFailed()
{
    throw common::exc::TriggerInvokationFailedError(common::exc::kNotAvailable, common::exc::kNotAvailable,
                                                    "Can't invoke trigger with given parameters!");
}

} // namespace coline2
