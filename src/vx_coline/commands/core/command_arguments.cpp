#include "commands/core/command_arguments.h"

#include "parser/Command.h"
#include "parser/Variable.h"

namespace coline2::command {

const Variable* commandArgument(const Command& command, const char* name)
{
    const QString wanted = QString::fromLatin1(name);
    for (const Variable* variable : command.variables())
        if (variable->name == wanted) return variable;
    return nullptr;
}

QString argumentText(const Command& command, const char* name)
{
    const Variable* variable = commandArgument(command, name);
    return variable ? variable->value().toQString() : QString();
}

} // namespace coline2::command
