#pragma once

#include <memory>

namespace coline2 {
class Command;
}

namespace coline2::command {

// "query [filter=<regular expression>] [recurse=<bool>]": lists every command
// of every module, optionally with the nodes of its grammar, and optionally
// only the nodes whose description matches the filter.
std::shared_ptr<Command> query();

} // namespace coline2::command
