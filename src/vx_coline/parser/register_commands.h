#pragma once

#include <memory>
#include <span>

namespace coline2 {

class Command;

// Builds one new, complete command (name text, grammar and body).
using CommandFactory = std::shared_ptr<Command> (*)();

// One filing: the module a command goes into, the command's name text as its
// factory spells it, and the factory. A filing whose command has not been
// written yet has no factory and is passed over.
struct CommandFiling
{
    const char* module;
    const char* nameText;
    CommandFactory factory;
};

// The filing list in filing order, with the windowed program's filings when
// installed. It decides the order of the modules under the engine's root
// (each is created by its first filing) and the order of the commands within
// each module, which listings and completions show. The view is valid until
// the next setWindowedFilings.
std::span<const CommandFiling> commandFilings();

// Installs the windowed program's own filings, filed right after "query";
// an empty list removes them. Only filings made by a later registry run
// change, so the windowed program installs them before it runs the registry.
void setWindowedFilings(std::span<const CommandFiling> filings);

// Files the commands of the filings that have a factory into the
// process-wide engine, in order; each factory is called once per filing.
void fileCommands(std::span<const CommandFiling> filings);

// Files every command of the list into the process-wide engine, once per
// process: later calls return at once. A factory that throws stops the run;
// what was filed stays filed, and the next call starts over.
void registerCommands();

} // namespace coline2
