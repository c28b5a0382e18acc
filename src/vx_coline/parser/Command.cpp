#include "parser/Command.h"

#include "parser/Context.h"
#include "parser/ParseResult.h"
#include "parser/Variable.h"

#include <utility>

namespace coline2 {

namespace {

// The command a node belongs to: the first command met walking up.
const Node* nearestCommand(const Node& node)
{
    const Node* scope = node.parent();
    while (scope && !scope->isCommand()) scope = scope->parent();
    return scope;
}

} // namespace

Command::Command(const QString& text) : SingleContainer(text) {}

Command::Command(const Command& other, bool deferChildren)
    : SingleContainer(other, deferChildren),
      CanProvideTextSuggestions(other),
      body_(other.body_),
      executeIncomplete_(other.executeIncomplete_),
      executeOnParse_(other.executeOnParse_),
      nameParsed_(other.nameParsed_),
      printName_(other.printName_)
{
}

Command::~Command() = default;

int Command::findAccepting(const QStringList& tokens, Node** found)
{
    if (!acceptsCopy(this, tokens, nullptr)) return 0;
    if (found) *found = this;
    return 1;
}

bool Command::isFinished() const
{
    const Node* grammar = child();
    return nameParsed_ && (!grammar || grammar->isFinished());
}

bool Command::isFulfilled() const
{
    const Node* grammar = child();
    return isFinished() && grammar && grammar->isFulfilled();
}

void Command::setColine(Coline* engine, bool recursive)
{
    storeColine(engine);
    if (Node* grammar = child(); recursive && grammar) grammar->setColine(engine, true);
}

Command* Command::clone() const
{
    return new Command(*this, true);
}

bool Command::accepts(QStringList tokens, Node** acceptedBy)
{
    return Node::accepts(std::move(tokens), acceptedBy);
}

ParseResult Command::parse(QStringList& tokens, Context& context, bool dryRun, bool flag)
{
    ParseResult result(nullptr, ParseResult::Ok, QString(), context.outputSink());
    setDryRun(dryRun);

    if (executeOnParse_ && (!dryRun || executeIncomplete_) && !flag && body_) {
        ranOnParse_ = true;
        argumentsOnParse_ = argumentState();
        body_(coline(), this, tokens, context);
    }

    if (!nameParsed_) {
        if (!acceptsCopy(this, tokens, nullptr)) {
            result.status = ParseResult::CommandNameWrong;
            return result;
        }
        tokens.removeFirst();
        nameParsed_ = true;
        setParsed(true);
    }
    result.node = this;

    Node* grammar = child();
    if (!grammar) {
        result.status = ParseResult::LocalParsingFinished;
    } else if (!tokens.isEmpty()) {
        if (acceptsCopy(grammar, tokens, nullptr)) {
            result.status = ParseResult::ParsingContinues;
            result.node = grammar;
        } else {
            result.status = ParseResult::NoMatch;
        }
    } else if (isFulfilled()) {
        result.status = ParseResult::ParsingFinished;
    } else if (isFinished()) {
        result.status = ParseResult::LocalParsingFinished;
    } else {
        result.status = ParseResult::NoFurtherInput;
    }
    return result;
}

Command& Command::add(const Node& node)
{
    return addChild(node);
}

Command& Command::addChild(const Node& node)
{
    SingleContainer::addChild(node);
    Node* attached = setReferent(child(), this);
    attached->setColine(coline(), true);
    return *this;
}

Command& Command::setExecuteFunction(Body body)
{
    body_ = std::move(body);
    return *this;
}

Command& Command::setExecuteIncomplete(bool executeIncomplete)
{
    executeIncomplete_ = executeIncomplete;
    return *this;
}

Command& Command::setExecuteOnParse(bool executeOnParse)
{
    executeOnParse_ = executeOnParse;
    return *this;
}

Command& Command::setPrintName(bool printName)
{
    printName_ = printName;
    return *this;
}

void Command::execute(QStringList tokens, Context& context)
{
    const bool ranOnParse = std::exchange(ranOnParse_, false);
    if (isDryRun()) return;
    const bool finished = isFinished();
    if (!finished && !executeIncomplete_) return;
    if (finished) context.echo();
    // The parse run is the line's run unless the line has since given the
    // body other arguments.
    if (ranOnParse && argumentState() == argumentsOnParse_) return;
    if (body_) body_(coline(), this, tokens, context);
}

QStringList Command::argumentState() const
{
    QStringList state;
    const auto walk = [&state](const auto& self, const Node& node) -> void {
        for (const Node* inner : node.children()) {
            if (inner->isCommand()) continue;
            if (inner->isVariable()) {
                if (inner->isReference()) continue;
                const auto& variable = static_cast<const Variable&>(*inner);
                state << (variable.isSet() ? QStringLiteral("1") : QStringLiteral("0")) + variable.value().toQString();
            } else {
                self(self, *inner);
            }
        }
    };
    walk(walk, *this);
    return state;
}

QList<const Variable*> Command::variables() const
{
    QList<const Variable*> result;
    const Node* grammar = child();
    if (!grammar) return result;
    if (grammar->isVariable()) {
        if (!grammar->isReference()) result.append(static_cast<const Variable*>(grammar));
        return result;
    }
    // Last in, first out; each container's children are visited in order.
    QList<const Node*> pending{grammar};
    while (!pending.isEmpty()) {
        const Node* container = pending.takeLast();
        for (const Node* node : container->children()) {
            if (node->isVariable()) {
                if (!node->isReference()) result.append(static_cast<const Variable*>(node));
            } else if (node->isCommand()) {
                result += static_cast<const Command*>(node)->variables();
            } else {
                pending.append(node);
            }
        }
    }
    return result;
}

bool Command::isNested() const
{
    for (const Node* scope = parent(); scope; scope = scope->parent()) {
        if (scope->isCommand()) return true;
        if (scope->isModule()) return false;
    }
    return false;
}

const Command* Command::outermostCommand() const
{
    const Command* outermost = this;
    for (const Node* scope = parent(); scope && !scope->isModule(); scope = scope->parent())
        if (scope->isCommand()) outermost = static_cast<const Command*>(scope);
    return outermost;
}

QString Command::compactForm() const
{
    const QList<Node*>& list = children();
    if (list.size() != 1 || !isNested() || !list.first()->isVariable()) return {};
    const auto* variable = static_cast<const Variable*>(list.first());
    if (!variable->isImmediate() || !variable->isSet() || variable->isCompactFormDisabled()) return {};
    QString text = variable->commandString().trimmed();
    const QString prefix = variable->name + QLatin1Char('=');
    if (text.startsWith(prefix)) text.remove(0, prefix.size());
    return text.isEmpty() ? QString() : text;
}

QString Command::commandString() const
{
    if (!nameParsed_) return {};
    QString own;
    if (printName_) {
        own = QLatin1Char(' ') + name;
        const QString compact = compactForm();
        if (!compact.isEmpty()) return own + QLatin1Char('=') + compact;
    }
    QString arguments;
    for (const Node* node : children()) arguments += node->commandString();
    if (!arguments.trimmed().isEmpty() && mayBeLeftOut()) return arguments;
    return own + arguments;
}

bool Command::mayBeLeftOut() const
{
    if (body_ || !isNested()) return false;
    const Command* outermost = outermostCommand();
    for (const Node* node : children()) {
        if (node->commandString().trimmed().isEmpty()) continue;
        if (!passesLeaveOutTest(*node, *outermost)) return false;
    }
    return true;
}

bool Command::passesLeaveOutTest(const Node& node, const Command& outermost) const
{
    if (node.isCommand()) return static_cast<const Command&>(node).mayBeLeftOut();
    if (!node.isVariable()) {
        for (const Node* inner : node.children())
            if (!passesLeaveOutTest(*inner, outermost)) return false;
        return true;
    }
    // The outermost command must hold a variable of its own that acts alike:
    // same name, and a trigger holding the same kind of callable.
    const auto& variable = static_cast<const Variable&>(node);
    bool twin = false;
    outermost.forEach([&](const Node& candidate) {
        if (!candidate.isVariable() || candidate.isReference() || &candidate == &node ||
            candidate.name != variable.name || nearestCommand(candidate) != &outermost)
            return true;
        twin = static_cast<const Variable&>(candidate).triggerTargetType() == variable.triggerTargetType();
        return !twin;
    });
    return twin;
}

const Node* Command::find(const QString& wanted, QList<const Node*>& visited) const
{
    if (visited.contains(this)) return nullptr;
    visited.append(this);
    if (name == wanted) return this;
    if (const Node* grammar = child())
        if (const Node* hit = grammar->find(wanted, visited)) return hit;
    const Node* scope = parent();
    return scope ? scope->find(wanted, visited) : nullptr;
}

QList<const Node*> Command::findAll(const QString& wanted, QList<const Node*>& visited) const
{
    QList<const Node*> found;
    if (visited.contains(this)) return found;
    visited.append(this);
    const auto merge = [&found](const QList<const Node*>& more) {
        for (const Node* node : more)
            if (!found.contains(node)) found.append(node);
    };
    if (const Node* grammar = child()) merge(grammar->findAll(wanted, visited));
    if (matches(wanted, true, nullptr) && !found.contains(this)) found.append(this);
    if (const Node* scope = parent()) merge(scope->findAll(wanted, visited));
    return found;
}

QList<const Node*> Command::suggestions(int flags, const QString& input, const QStringList& tokens) const
{
    if (!nameParsed_ && !(flags & 2)) return {this};
    const Node* grammar = child();
    return grammar ? grammar->suggestions(1, input, tokens) : QList<const Node*>();
}

QStringList Command::textSuggestions(int flags, const QString& input, const QStringList& tokens)
{
    if (!(flags & 2) && !nameParsed_) return isCompactFormDisabled() ? QStringList() : QStringList{name};
    QStringList texts;
    for (Node* node : suggestions(flags, input, tokens)) {
        if (node->isCompactFormDisabled() || !(node->isCommand() || node->isVariable())) continue;
        auto* source = dynamic_cast<CanProvideTextSuggestions*>(node);
        if (!source) continue;
        for (const QString& text : source->textSuggestions(flags, input, tokens))
            if (!texts.contains(text)) texts.append(text);
    }
    return texts;
}

} // namespace coline2
