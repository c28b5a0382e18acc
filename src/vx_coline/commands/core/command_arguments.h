#pragma once

#include <QString>

namespace coline2 {
class Command;
class Variable;
} // namespace coline2

namespace coline2::command {

// The command's own argument of that name, or null. Only the command's
// grammar is searched: a name lookup through the node tree could answer
// another command's argument of the same name.
const Variable* commandArgument(const Command& command, const char* name);
// Its value text; empty when the command has no such argument.
QString argumentText(const Command& command, const char* name);

} // namespace coline2::command
