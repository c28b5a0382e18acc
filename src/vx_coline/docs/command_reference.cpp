#include "docs/command_reference.h"

#include "parser/Command.h"
#include "parser/Reference.h"
#include "parser/Variable.h"
#include "parser/container/IfContainer.h"
#include "parser/container/OneOfContainer.h"
#include "parser/container/OptionalSingleContainer.h"
#include "parser/container/SequentialContainer.h"
#include "parser/container/SetContainer.h"
#include "parser/register_commands.h"

#include <QStringList>

#include <map>
#include <memory>
#include <vector>

namespace coline2::docs {

namespace {

QString joined(const QStringList& parts, const QString& separator)
{
    QStringList kept;
    for (const QString& part : parts)
        if (!part.isEmpty()) kept << part;
    return kept.join(separator);
}

QString syntaxOf(const Node& node);

// The syntax of each child that shows any.
QStringList childSyntax(const Node& node)
{
    QStringList parts;
    for (const Node* child : node.children())
        if (const QString part = syntaxOf(*child); !part.isEmpty()) parts << part;
    return parts;
}

// The grammar below a node as one line: [x] may be left out, (a | b) one of
// them, {a b} any of them in any order.
QString syntaxOf(const Node& node)
{
    // A reference names a variable given elsewhere in the grammar.
    if (node.isHidden() || dynamic_cast<const Reference*>(&node)) return {};
    if (const auto* variable = dynamic_cast<const Variable*>(&node)) {
        if (variable->isHidden()) return {};
        if (variable->isImmediate()) return QStringLiteral("<%1>").arg(variable->name);
        return QStringLiteral("%1=<value>").arg(variable->name);
    }
    if (const auto* command = dynamic_cast<const Command*>(&node))
        return joined({command->name, joined(childSyntax(*command), QStringLiteral(" "))}, QStringLiteral(" "));
    if (dynamic_cast<const OptionalSingleContainer*>(&node)) {
        const QString inner = joined(childSyntax(node), QStringLiteral(" "));
        return inner.isEmpty() ? QString() : QStringLiteral("[%1]").arg(inner);
    }
    if (dynamic_cast<const OneOfContainer*>(&node)) {
        const QStringList parts = childSyntax(node);
        const QString inner = joined(parts, QStringLiteral(" | "));
        return parts.size() > 1 ? QStringLiteral("(%1)").arg(inner) : inner;
    }
    if (dynamic_cast<const SequentialContainer*>(&node)) return joined(childSyntax(node), QStringLiteral(" "));
    if (dynamic_cast<const SetContainer*>(&node)) {
        const QStringList parts = childSyntax(node);
        const QString inner = joined(parts, QStringLiteral(" "));
        return parts.size() > 1 ? QStringLiteral("{%1}").arg(inner) : inner;
    }
    return joined(childSyntax(node), QStringLiteral(" "));
}

// The values a variable offers when they do not depend on the system (a
// suggester that needs a line or a database gives none here).
QStringList offeredValues(const Variable& variable)
{
    try {
        QStringList values;
        for (const QString& value : variable.suggestValues(QString(), {})) {
            const QString word = value.section(QLatin1Char(' '), 0, 0).trimmed();
            if (!word.isEmpty() && !values.contains(word)) values << word;
        }
        return values;
    } catch (...) {
        return {};
    }
}

void describeArguments(const Node& node, QStringList& lines)
{
    for (const Node* child : node.children()) {
        if (child->isHidden() || dynamic_cast<const Reference*>(child)) continue;
        if (const auto* variable = dynamic_cast<const Variable*>(child)) {
            if (variable->isHidden()) continue;
            QString line = QStringLiteral("- `%1`").arg(variable->name);
            if (!variable->informationText.isEmpty()) line += QStringLiteral(": ") + variable->informationText;
            const QStringList values = offeredValues(*variable);
            // A single offered value is a default or an example, not a list.
            if (values.size() > 1) line += QStringLiteral("; values: `%1`").arg(values.join(QStringLiteral("`, `")));
            lines << line;
            continue;
        }
        if (const auto* command = dynamic_cast<const Command*>(child)) {
            QString line = QStringLiteral("- `%1`").arg(command->name);
            if (!command->aliases.isEmpty()) line += QStringLiteral(" (`%1`)").arg(command->aliases.join(QStringLiteral("`, `")));
            if (!command->informationText.isEmpty()) line += QStringLiteral(": ") + command->informationText;
            lines << line;
        }
        describeArguments(*child, lines);
    }
}

struct Entry
{
    QStringList modules;
    std::shared_ptr<Command> command;
};

} // namespace

QString commandReference()
{
    // One entry per command name; a command filed into several modules is
    // listed once with all of them.
    std::vector<QString> order;
    std::map<QString, Entry> entries;
    for (const CommandFiling& filing : commandFilings()) {
        if (!filing.factory) continue;
        const QString key = QString::fromLatin1(filing.nameText);
        auto found = entries.find(key);
        if (found == entries.end()) {
            order.push_back(key);
            found = entries.emplace(key, Entry{{}, filing.factory()}).first;
        }
        const QString module = QString::fromLatin1(filing.module);
        if (!found->second.modules.contains(module)) found->second.modules << module;
    }

    QString text = QStringLiteral(
            "# Commands\n"
            "\n"
            "Every command of the command language that is built, in the order the\n"
            "registry files them, with its syntax and arguments. This file is written\n"
            "by the build program `vx_command_reference` from the command registry;\n"
            "regenerate it with `cmake --build build --target update-commands-doc`\n"
            "after giving a command its body or changing a grammar.\n"
            "\n"
            "Syntax: `[x]` may be left out, `(a | b)` takes one of them, `{a b}` takes\n"
            "any of them in any order, `<name>` is a value given without its name and\n"
            "`name=<value>` a value given with it. Names may be abbreviated as long as\n"
            "they stay unique; `query` lists the commands of the running program.\n");
    for (const QString& key : order) {
        const Entry& entry = entries.at(key);
        const Command& command = *entry.command;
        text += QStringLiteral("\n## %1\n\n").arg(command.name);
        const QString description = commandDescription(command.name);
        text += (description.isEmpty() ? QStringLiteral("(no description yet)") : description) + QLatin1Char('\n');
        text += QLatin1Char('\n');
        QString facts = QStringLiteral("Module: %1").arg(entry.modules.join(QStringLiteral(", ")));
        if (!command.aliases.isEmpty())
            facts += QStringLiteral(". Also written: `%1`").arg(command.aliases.join(QStringLiteral("`, `")));
        text += facts + QStringLiteral(".\n\n");
        text += QStringLiteral("    %1\n").arg(syntaxOf(command));
        QStringList arguments;
        describeArguments(command, arguments);
        if (!arguments.isEmpty()) text += QLatin1Char('\n') + arguments.join(QLatin1Char('\n')) + QLatin1Char('\n');
    }
    return text;
}

} // namespace coline2::docs
