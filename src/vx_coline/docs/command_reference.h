#pragma once

// The command reference (docs/commands.md) written from the command registry:
// every filed command that has a body, in filing order, with its syntax, its
// arguments and the values a closed list allows. The build's program
// vx_command_reference writes it; a test compares the committed file with it.

#include <QString>

namespace coline2::docs {

// The whole Markdown text.
QString commandReference();

// The one-line description of a command by its name (the first name of its
// name text); empty when none is written yet.
QString commandDescription(const QString& name);

} // namespace coline2::docs
