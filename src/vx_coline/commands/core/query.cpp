#include "commands/core/query.h"

#include "io/category.h"
#include "io/sink.h"
#include "parser/Coline.h"
#include "parser/Command.h"
#include "parser/Context.h"
#include "parser/DefaultSuggester.h"
#include "parser/TypeVerifiers.h"
#include "parser/Variable.h"
#include "parser/container/OneOfContainer.h"
#include "parser/container/OptionalSingleContainer.h"
#include "parser/container/SetContainer.h"

#include <QRegExp>
#include <QStringList>

#include <vector>

namespace coline2::command {

namespace {

// The commands below the root, depth-first with every node's children taken
// from the last to the first; a command's own grammar is not entered.
std::vector<const Node*> allCommands(const Node& root)
{
    std::vector<const Node*> commands;
    std::vector<const Node*> pending{&root};
    while (!pending.empty()) {
        const Node* node = pending.back();
        pending.pop_back();
        if (node->isCommand()) {
            commands.push_back(node);
            continue;
        }
        for (const Node* child : node->children()) pending.push_back(child);
    }
    return commands;
}

void listCommands(Coline*, Command* command, QStringList&, Context& context)
{
    vx::io::Sink* sink = context.outputSink();
    if (!sink) return;
    const QList<const Variable*> variables = command->variables();
    const Variable& filter = *variables.at(0);
    const Variable& recurse = *variables.at(1);

    // Only these two words: the other words the verifier takes ("1", "Yes")
    // leave the listing flat.
    const QString recurseText = recurse.isSet() ? Variable::valueString(recurse) : QString();
    const bool recursive = recurseText == QLatin1String("true") || recurseText == QLatin1String("yes");
    // An invalid pattern matches nothing, so only the count line is written.
    const bool filtered = filter.isSet();
    const QRegExp pattern(filtered ? Variable::valueString(filter) : QString(), Qt::CaseSensitive, QRegExp::RegExp);

    const std::vector<const Node*> commands = allCommands(*Coline::instance()->root());
    if (commands.empty()) {
        sink->print(vx::io::Message, "No results.");
        return;
    }
    sink->print(vx::io::Message, static_cast<qsizetype>(commands.size()), " commands available: ", vx::io::endl);
    for (const Node* found : commands) {
        std::vector<const Node*> pending{found};
        while (!pending.empty()) {
            const Node* node = pending.back();
            pending.pop_back();
            const QString description = node->description(false);
            if (!filtered || (pattern.isValid() && pattern.indexIn(description) != -1))
                sink->print(vx::io::Message, "\t", description, vx::io::endl);
            if (recursive)
                for (const Node* child : node->children()) pending.push_back(child);
        }
    }
}

} // namespace

std::shared_ptr<Command> query()
{
    SetContainer parameters;
    parameters << Variable(QStringLiteral("filter")).setVerifier(QStringTypeVerifier()).setSuggester(DefaultSuggester())
               << Variable(QStringLiteral("recurse")).setVerifier(BoolTypeVerifier()).setSuggester(DefaultSuggester());
    OptionalSingleContainer optional;
    optional << parameters;
    Command command(QStringLiteral("query"));
    command << optional;
    command.setExecuteFunction(listCommands);
    return std::shared_ptr<Command>(command.clone());
}

} // namespace coline2::command
