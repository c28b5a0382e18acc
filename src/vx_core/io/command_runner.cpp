#include "io/command_runner.h"

namespace vx::io {

namespace {

CommandRunner& installed()
{
    static CommandRunner runner;
    return runner;
}

} // namespace

void setCommandRunner(const CommandRunner& runner) { installed() = runner; }

const CommandRunner& commandRunner() { return installed(); }

} // namespace vx::io
