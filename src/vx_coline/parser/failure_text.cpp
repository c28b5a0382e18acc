#include "parser/failure_text.h"

#include "parser/Coline.h"
#include "parser/Command.h"
#include "parser/Node.h"
#include "parser/ParseResult.h"
#include "parser/Reference.h"
#include "parser/Variable.h"
#include "parser/container/ModuleContainer.h"

#include "exceptions.h"

#include <algorithm>
#include <climits>
#include <utility>
#include <vector>

namespace coline2 {

namespace {

// The commands below a node, the node's own grammar not entered.
void collectCommands(const Node& node, QList<const Node*>& commands)
{
    for (const Node* child : node.children()) {
        if (child->isCommand())
            commands.append(child);
        else
            collectCommands(*child, commands);
    }
}

QString joined(const QStringList& names)
{
    return names.join(QStringLiteral(", "));
}

bool isRootOrModule(const Node* node)
{
    return !node || !node->parent() || node->isModule();
}

// The first variable below the node (in grammar order) that has no value.
const Variable* firstUnsetVariable(const Node& node)
{
    for (const Node* child : node.children()) {
        if (child->isHidden()) continue;
        if (child->isVariable()) {
            const auto* variable = static_cast<const Variable*>(child);
            if (!variable->isSet()) return variable;
            continue;
        }
        if (child->isCommand()) continue;
        if (const Variable* found = firstUnsetVariable(*child)) return found;
    }
    return nullptr;
}

// The nearest command or variable at or above the node: the thing a user
// knows by name.
const Node* namedOwner(const Node* node)
{
    while (node && !node->isCommand() && !node->isVariable()) node = node->parent();
    return node;
}

// The words the node would have taken: the names of its candidate commands
// and options, each once, in grammar order.
QStringList acceptedNames(const Node& node)
{
    QStringList names;
    for (const Node* candidate : node.suggestions(0, QString(), QStringList())) {
        if (candidate->isHidden() || candidate->isCompactFormDisabled()) continue;
        if (candidate->isVariable() && static_cast<const Variable*>(candidate)->isImmediate()) continue;
        // A reference is offered under the name of the option it stands for.
        const auto* reference = dynamic_cast<const Reference*>(candidate);
        const QString name = reference ? reference->localName() : candidate->name;
        if (!names.contains(name)) names.append(name);
    }
    return names;
}

QString missingValue(const Node* node)
{
    if (node && node->isVariable()) return QStringLiteral("missing value for ") + node->name;
    if (node)
        if (const Variable* variable = firstUnsetVariable(*node))
            return QStringLiteral("missing value for ") + variable->name;
    const Node* owner = namedOwner(node);
    return owner ? QStringLiteral("missing value for ") + owner->name : QStringLiteral("missing value");
}

// The values a variable's suggester offers; nothing when it cannot be asked.
QStringList offeredValues(const Variable& variable)
{
    try {
        return variable.suggestValues(QString(), QStringList());
    } catch (const common::exc::Exception&) {
        return {};
    }
}

// The registered command of the active modules named by the word.
const Node* commandNamed(const QString& word)
{
    QList<const Node*> commands;
    for (const ModuleContainer* module : std::as_const(*Coline::instance()).modules(INT_MAX))
        if (module->isActive()) collectCommands(*module, commands);
    for (const Node* command : commands)
        if (command->name.compare(word, Qt::CaseInsensitive) == 0 ||
            command->aliases.contains(word, Qt::CaseInsensitive))
            return command;
    return nullptr;
}

// "name = value" whose value the variable did not take: the words after the
// line's command that name one of its variables. A command that ran before
// the refused words is found by the line's first word.
QString refusedValue(const Node* node, const QStringList& rest, const QString& line)
{
    const Node* command = node;
    while (command && !command->isCommand()) command = command->parent();
    if (!command) command = commandNamed(line.trimmed().section(QLatin1Char(' '), 0, 0));
    if (!command || rest.size() < 3 || rest[1] != QLatin1String("=")) return {};
    for (const Variable* variable : static_cast<const Command*>(command)->variables()) {
        if (variable->name.compare(rest[0], Qt::CaseInsensitive) != 0) continue;
        const QStringList allowed = offeredValues(*variable);
        if (!allowed.isEmpty()) return QStringLiteral("'%1' is not one of: %2").arg(rest[2], joined(allowed));
        return QStringLiteral("'%1' is no valid value for %2").arg(rest[2], variable->name);
    }
    return {};
}

QString unknownCommand(const QString& word)
{
    QString text = QStringLiteral("unknown command '%1'").arg(word);
    const QStringList near = nearestCommandNames(word);
    if (!near.isEmpty()) text += QStringLiteral("; did you mean: ") + joined(near) + QLatin1Char('?');
    return text + QStringLiteral(" (\"query\" lists every command)");
}

} // namespace

int editDistance(const QString& a, const QString& b)
{
    const QString x = a.toLower();
    const QString y = b.toLower();
    std::vector<int> row(static_cast<std::size_t>(y.size()) + 1);
    for (std::size_t j = 0; j < row.size(); ++j) row[j] = static_cast<int>(j);
    for (qsizetype i = 1; i <= x.size(); ++i) {
        int diagonal = row[0];
        row[0] = static_cast<int>(i);
        for (qsizetype j = 1; j <= y.size(); ++j) {
            const int above = row[static_cast<std::size_t>(j)];
            const int cost = x[i - 1] == y[j - 1] ? 0 : 1;
            row[static_cast<std::size_t>(j)] =
                    std::min({above + 1, row[static_cast<std::size_t>(j - 1)] + 1, diagonal + cost});
            diagonal = above;
        }
    }
    return row.back();
}

QStringList nearestCommandNames(const QString& word, int count)
{
    QList<const Node*> commands;
    for (const ModuleContainer* module : std::as_const(*Coline::instance()).modules(INT_MAX))
        if (module->isActive()) collectCommands(*module, commands);

    const int limit = std::max(2, static_cast<int>(word.size()) / 3);
    std::vector<std::pair<int, QString>> ranked;
    for (const Node* command : commands) {
        if (command->isHidden()) continue;
        for (const QString& name : QStringList{command->name} + command->aliases) {
            const int distance = editDistance(word, name);
            if (distance > limit) continue;
            const auto known = std::find_if(ranked.begin(), ranked.end(), [&](const auto& r) { return r.second == name; });
            if (known == ranked.end()) ranked.emplace_back(distance, name);
        }
    }
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& l, const auto& r) { return l.first < r.first; });
    QStringList names;
    for (const auto& [distance, name] : ranked) {
        if (names.size() >= count) break;
        names.append(name);
    }
    return names;
}

QString failureText(const ParseResult& result, const QString& line)
{
    const QStringList& rest = result.unparsed;
    const QString word = rest.isEmpty() ? QString() : rest.first();
    const Node* node = result.node;

    switch (result.status) {
    case ParseResult::NoFurtherInput:
    case ParseResult::VariableValueMissing:
        return missingValue(node);
    case ParseResult::VariableAssignmentMissing:
        return QStringLiteral("'=' expected after %1").arg(node ? node->name : word);
    case ParseResult::SecondaryParseInSingleParseContainer: {
        const QString refused = refusedValue(node, rest, line);
        if (!refused.isEmpty()) return refused;
        return QStringLiteral("unexpected '%1' after the command is complete").arg(word);
    }
    case ParseResult::VariableValueVerificationFailed: {
        const auto* variable = node && node->isVariable() ? static_cast<const Variable*>(node) : nullptr;
        const QStringList allowed = variable ? offeredValues(*variable) : QStringList();
        const QString value = word.isEmpty() && variable ? variable->value().toQString() : word;
        if (!allowed.isEmpty()) return QStringLiteral("'%1' is not one of: %2").arg(value, joined(allowed));
        return QStringLiteral("'%1' is no valid value for %2").arg(value, variable ? variable->name : QString());
    }
    case ParseResult::MultipleMatches:
        if (node && !isRootOrModule(node))
            return QStringLiteral("'%1' is ambiguous; one of: %2").arg(word, joined(acceptedNames(*node)));
        return QStringLiteral("'%1' is ambiguous (\"query\" lists every command)").arg(word);
    default:
        break;
    }
    if (word.isEmpty()) return QStringLiteral("cannot read '%1'").arg(line.trimmed());
    if (isRootOrModule(node)) return unknownCommand(word);
    if (const QString refused = refusedValue(node, rest, line); !refused.isEmpty()) return refused;
    const QStringList allowed = acceptedNames(*node);
    if (!allowed.isEmpty()) return QStringLiteral("'%1' is not one of: %2").arg(word, joined(allowed));
    const Node* owner = namedOwner(node);
    return QStringLiteral("unexpected '%1'%2").arg(word, owner ? QStringLiteral(" in ") + owner->name : QString());
}

} // namespace coline2
