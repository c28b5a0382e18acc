// vx_run: runs command-language script files with the engine library, the
// output on the standard streams.
//
//   vx_run [--app-dir DIR] [--quiet] SCRIPT...
//
// Exit status: 0 when every script ran to its end, 1 when one ended with a
// non-zero result (later scripts are not run), 2 for a usage error.
//
// The library is linked, not loaded with dlopen: a private (RTLD_LOCAL) load
// would hide its Python symbols from the interpreter's extension modules.
// No signal handler is installed here; the application object that the
// library's start-up creates brings the crash handler. The working directory
// stays the caller's, so script names resolve as typed.

#include "vx_core.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace {

constexpr int kUsageError = 2;
constexpr int kScriptFailed = 1;
// Message, Warning, CalcWarning, Error and CalcError: a script run without
// anyone watching must show the warnings and failures of its calculations.
constexpr int kOutputCategories = 31;

struct Options
{
    std::string appDir;
    bool quiet = false;
    std::vector<std::string> scripts;
};

int usage(const char* problem)
{
    std::fprintf(stderr, "vx_run: %s\nusage: vx_run [--app-dir DIR] [--quiet] SCRIPT...\n", problem);
    return kUsageError;
}

// False (after a usage message) when the arguments cannot be used.
bool parseArguments(int argc, char** argv, Options& options, int& exitCode)
{
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (std::strcmp(argument, "--app-dir") == 0) {
            if (i + 1 >= argc) {
                exitCode = usage("--app-dir needs a directory");
                return false;
            }
            options.appDir = argv[++i];
        } else if (std::strcmp(argument, "--quiet") == 0) {
            options.quiet = true;
        } else if (std::strncmp(argument, "--", 2) == 0) {
            exitCode = usage((std::string("unknown option ") + argument).c_str());
            return false;
        } else {
            options.scripts.emplace_back(argument);
        }
    }
    if (options.scripts.empty()) {
        exitCode = usage("no script given");
        return false;
    }
    return true;
}

// The folder of this executable; empty when the system cannot tell.
std::string executableDirectory()
{
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : executable.parent_path().string();
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    int exitCode = 0;
    if (!parseArguments(argc, argv, options, exitCode)) return exitCode;
    if (options.appDir.empty()) options.appDir = executableDirectory();

    const int sink = VXC_ColineOutputSinkAddStdOutSink("vx_run");
    if (sink >= 0) VXC_ColineOutputSinkSetCategory(sink, kOutputCategories);
    VXC_InitializeExternalConstChar(options.appDir.c_str(), !options.quiet);

    for (const std::string& script : options.scripts) {
        const int result = VXCOL_RunScriptFileChar(script.c_str());
        if (result != 0) {
            VXC_FlushStdOut();
            std::fprintf(stderr, "vx_run: script '%s' ended with code %d\n", script.c_str(), result);
            return kScriptFailed;
        }
    }
    VXC_FlushStdOut();
    return 0;
}
