#pragma once

#include "parser/CanProvideSuggestions.h"
#include "parser/NodeInformation.h"
#include "parser/NodeTrigger.h"
#include "parser/ParserClassType.h"
#include "parser/SearchAble.h"

#include "Functor.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace coline2 {

class Coline;
class Context;
class ParseResult;

// Abstract base of every grammar node. A node owns its children; attaching a
// node anywhere stores a clone of it, so factories build grammars from
// temporaries with operator<<.
//
// Copies made with deferred children take the children of their source only
// when something first asks for them: a copy of the whole registered grammar
// costs one node, and each level is copied when the parser walks into it. A
// deferred copy therefore shows its source's children as they are at that
// moment. A source destroyed before its copies hands them its children first.
//
// Grammar trees carry no locks and belong to the thread that owns the engine.
class Node : public ParserClassType, public SearchAble, public NodeInformation<Node>, public CanProvideSuggestions
{
public:
    using Visitor = std::function<bool(const Node&)>;

    // Reads the node text (names, aliases, information); no parent, engine or children.
    explicit Node(const QString& text);
    // Copies the node information, engine, flags and triggers, not the parent.
    // With `deferChildren` the children are taken on first access, otherwise at once.
    Node(const Node& other, bool deferChildren);
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
    ~Node() override;

    // "parent::name" (the parent's part left out when empty); containers of
    // the set family and modules change what they contribute.
    virtual QString description(bool qualified) const;
    // How many children accept the tokens; the child to continue with in `found`.
    virtual int findAccepting(const QStringList& tokens, Node** found) = 0;
    // The parsed flag; with `recursive` true also when some child is parsed.
    virtual bool isParsed(bool recursive) const;
    // The node has received all it needs.
    virtual bool isFinished() const = 0;
    virtual bool isUnfinished() const = 0;
    // Nothing more may be given to the node; by default the same as isFinished.
    virtual bool isFulfilled() const;
    virtual Node& setDryRun(bool dryRun);
    virtual bool isDryRun() const;
    // Stores the engine, with `recursive` also in every node below.
    virtual void setColine(Coline* engine, bool recursive) = 0;
    virtual Coline* coline() const;
    // A heap copy of the most-derived node, with deferred children.
    virtual Node* clone() const = 0;
    // The text of what was parsed into the node (echo and records).
    virtual QString commandString() const = 0;
    // Whether the first token names this node: by name or abbreviation when
    // the node is not hidden and the token has two characters or more,
    // otherwise only by an alias written exactly so. Never raises.
    virtual bool accepts(QStringList tokens, Node** acceptedBy);
    // One step of the parse; consumes the tokens it uses. `dryRun` comes from
    // the engine's run options; `flag` is handed on unchanged.
    virtual ParseResult parse(QStringList& tokens, Context& context, bool dryRun, bool flag) = 0;
    // operator<< calls add, which calls addChild: the node's clone is appended,
    // attached to this node (a reference may be replaced then) and given this
    // node's engine. All three return this node, so calls chain.
    virtual Node& operator<<(const Node& node);
    virtual Node& add(const Node& node);
    virtual Node& addChild(const Node& node);
    // Both forms first take the children of a deferred copy.
    virtual const QList<Node*>& children() const;
    virtual QList<Node*>& children();

    // Name searches, spreading outward from this node (nearest first).
    // Subclasses override the const two-argument forms; the non-const forms
    // run them.
    using SearchAble::find;
    using SearchAble::findAll;
    using SearchAble::findFullName;
    const Node* find(const QString& name, QList<const Node*>& visited) const override;
    Node* find(const QString& name, QList<Node*>& visited) override;
    QList<const Node*> findAll(const QString& name, QList<const Node*>& visited) const override;
    QList<Node*> findAll(const QString& name, QList<Node*>& visited) override;
    // The first node, from this one on (forEach order), whose unqualified
    // description is `fullName`; `visited` is not used.
    const Node* findFullName(const QString& fullName, QList<const Node*>& visited) const override;
    Node* findFullName(const QString& fullName, QList<Node*>& visited) override;

    // The commands and variables reachable through the children, hidden
    // children left out. Subclasses override the const form; the non-const
    // form runs it.
    QList<Node*> suggestions(int flags, const QString& input, const QStringList& tokens) override;
    QList<const Node*> suggestions(int flags, const QString& input, const QStringList& tokens) const override;

    // Takes the source's children now when this node is a deferred copy.
    void resolveDeferredCopy() const;

    Node* parent() const { return parent_; }

    // Attaches `node` below `parent`. A reference node is then replaced, at its
    // position, by a clone of the variable it names when an ancestor holds one
    // among its children; the clone has no parent and the reference is
    // destroyed. Returns the node now standing in that place.
    static Node* setReferent(Node* node, Node* parent);

    // Acceptance asked on a copy of the tokens; the caller's list is not changed.
    static bool acceptsCopy(Node* node, QStringList tokens, Node** acceptedBy);
    // Runs the node's "PREPARSE" triggers on a copy of the tokens, then its
    // acceptance test; when accepted, the rewritten copy replaces `tokens`.
    // Raises TriggerInvokationFailedError for a trigger of another form.
    static bool acceptsWithPreparse(Node* node, QStringList& tokens, Node** found);
    // The text split as a command line, then acceptsWithPreparse.
    static bool acceptsText(Node* node, const QString& text, Node** found);

    // Visits this node (unless `skipSelf`), then all its children, then each
    // child's subtree in turn. Returns false as soon as a visit does.
    bool forEach(const Visitor& visitor, bool skipSelf = false) const;

    bool isHidden() const { return hidden_; }
    void setHiddenFlag(bool hidden) { hidden_ = hidden; }
    bool isCompactFormDisabled() const { return compactFormDisabled_; }
    Node& setCompactFormDisabled(bool disabled);
    // Set by commands and variables when they consume a token.
    void setParsed(bool parsed) { parsed_ = parsed; }

    // Named triggers; copies of the node get clones of them.
    Node& addTrigger(const QString& key, std::unique_ptr<common::function::FunctorHandle> trigger);
    Node& addPreparseTrigger(PreparseTrigger trigger);
    // Calls every trigger filed under `key`, in the order added, as a functor
    // taking `Params`. Raises TriggerInvokationFailedError ("Can't invoke
    // trigger with given parameters!") at a trigger of another form.
    template <class... Params, class... Args>
    void invokeTriggers(const QString& key, Args&&... args);

protected:
    void storeColine(Coline* engine) { engine_ = engine; }
    // The stored list as it is, without taking the children of a deferred copy.
    QList<Node*>& storedChildren() { return children_; }

private:
    [[noreturn]] static void raiseTriggerInvokationFailed();

    mutable const Node* copySource_ = nullptr;
    mutable QList<Node*> deferredCopies_;
    Coline* engine_ = nullptr;
    Node* parent_ = nullptr;
    mutable QList<Node*> children_;
    bool dryRun_ = false;
    bool hidden_ = false;
    bool compactFormDisabled_ = false;
    bool parsed_ = false;
    std::vector<std::pair<QString, std::unique_ptr<common::function::FunctorHandle>>> triggers_;
};

template <class... Params, class... Args>
void Node::invokeTriggers(const QString& key, Args&&... args)
{
    // By index: a trigger may add triggers of its own.
    for (std::size_t i = 0; i < triggers_.size(); ++i) {
        if (triggers_[i].first != key) continue;
        auto* trigger = dynamic_cast<common::function::Functor<void, Params...>*>(triggers_[i].second.get());
        if (!trigger) raiseTriggerInvokationFailed();
        (*trigger)(std::forward<Args>(args)...);
    }
}

} // namespace coline2
