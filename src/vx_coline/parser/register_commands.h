#pragma once

#include <memory>
#include <span>

namespace coline2 {

class Command;

// Builds one new, complete command (name text, grammar and body).
using CommandFactory = std::shared_ptr<Command> (*)();

// One row of the filing list: the module a command goes into, the command's
// name text as its factory spells it, and the factory. A row whose command
// has not been written yet has no factory and is passed over.
struct CommandFiling
{
    const char* module;
    const char* nameText;
    CommandFactory factory;
};

// The filing list in filing order. It decides the order of the modules under
// the engine's root (each is created by its first filing) and the order of
// the commands within each module, which listings and completions show.
std::span<const CommandFiling> commandFilings();

// Files every command of the list into the process-wide engine, once per
// process: later calls return at once. A factory that throws stops the run;
// what was filed stays filed, and the next call starts over.
void registerCommands();

} // namespace coline2
