// vx_run: runs command-language script files with the engine library, the
// output on the standard streams.
//
// Messages, warnings and calculation warnings go to standard output; errors
// and calculation errors to standard error. Each stream keeps the order in
// which the engine printed; standard output is flushed before anything goes
// to standard error, so a run redirected into one file reads in order.
//
// The library is linked, not loaded with dlopen: a private (RTLD_LOCAL) load
// would hide its Python symbols from the interpreter's extension modules.
// No signal handler is installed here; the application object that the
// library's start-up creates brings the crash handler, which flushes the
// sinks (our callback receives a null text and flushes both streams). The
// working directory stays the caller's, so script names resolve as typed.

#include "vx_core.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#ifndef VX_RUN_VERSION
#define VX_RUN_VERSION "unknown"
#endif

namespace {

constexpr int kAllSucceeded = 0;
constexpr int kScriptFailed = 1;
constexpr int kUsageError = 2;
constexpr int kCalculationFailed = 3;

// The engine's categories (io/category.h).
constexpr int kMessage = 0x1;
constexpr int kWarning = 0x2;
constexpr int kCalcWarning = 0x4;
constexpr int kError = 0x8;
constexpr int kCalcError = 0x10;
constexpr int kShownCategories = kMessage | kWarning | kCalcWarning | kError | kCalcError;

constexpr const char* kUsage = "usage: vx_run [--app-dir DIR] [--quiet] SCRIPT...\n"
                               "       vx_run --help | --version\n";

constexpr const char* kHelp =
        "Runs command-language scripts (.vxs) of the Vantrel workbench without a window.\n"
        "\n"
        "Scripts run in the order given; a name without \".vxs\" gets it appended and is\n"
        "looked up in the current directory, then in the \"scripts\" folders of the user\n"
        "data directory and of the application directory.\n"
        "\n"
        "Options:\n"
        "  --app-dir DIR  application directory (preset and database folders); default:\n"
        "                 the folder of this program\n"
        "  --quiet        no start-up banners (versions, defaults file); warnings and\n"
        "                 errors of the scripts are always shown\n"
        "  --help         this text\n"
        "  --version      the version of vx_run\n"
        "\n"
        "Output: messages and warnings on standard output, errors on standard error.\n"
        "\n"
        "Exit status:\n"
        "  0  every script ran to its end and every calculation succeeded\n"
        "  1  a line failed and its script stopped (later scripts are not run)\n"
        "  2  usage error\n"
        "  3  the scripts ran to their end, but at least one calculation (equilibrium,\n"
        "     step, search, Scheil, export) reported an error\n";

struct Options
{
    std::string appDir;
    bool quiet = false;
    bool help = false;
    bool version = false;
    std::vector<std::string> scripts;
};

// What the sink callback needs to know; one per process.
struct Terminal
{
    bool quiet = false;
    bool startingUp = true;
    bool calculationFailed = false;
    bool outColoured = false;
    bool errColoured = false;
};

Terminal terminal;

constexpr const char* kYellow = "\x1b[33m";
constexpr const char* kRed = "\x1b[31m";
constexpr const char* kReset = "\x1b[0m";

void writeText(std::FILE* stream, const char* text, const char* colour)
{
    if (colour) std::fputs(colour, stream);
    std::fputs(text, stream);
    if (colour) std::fputs(kReset, stream);
}

void showOutput(int category, const char* text, void*)
{
    if (!text) {
        std::fflush(stdout);
        std::fflush(stderr);
        return;
    }
    const bool error = category == kError || category == kCalcError;
    if (category == kCalcError) terminal.calculationFailed = true;
    if (terminal.quiet && terminal.startingUp && !error) return;
    if (error) {
        std::fflush(stdout);
        writeText(stderr, text, terminal.errColoured && text[0] != '\n' ? kRed : nullptr);
    } else {
        const bool warning = category == kWarning || category == kCalcWarning;
        writeText(stdout, text, warning && terminal.outColoured && text[0] != '\n' ? kYellow : nullptr);
    }
}

// A line of vx_run itself on standard error.
void report(const std::string& text)
{
    std::fflush(stdout);
    std::fprintf(stderr, "vx_run: %s\n", text.c_str());
}

int usage(const std::string& problem)
{
    std::fprintf(stderr, "vx_run: %s\n%s", problem.c_str(), kUsage);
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
        } else if (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0) {
            options.help = true;
        } else if (std::strcmp(argument, "--version") == 0) {
            options.version = true;
        } else if (std::strncmp(argument, "-", 1) == 0 && argument[1] != '\0') {
            exitCode = usage(std::string("unknown option ") + argument);
            return false;
        } else {
            options.scripts.emplace_back(argument);
        }
    }
    if (options.help || options.version) return true;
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
    int exitCode = kAllSucceeded;
    if (!parseArguments(argc, argv, options, exitCode)) return exitCode;
    if (options.help) {
        std::printf("%s\n%s", kUsage, kHelp);
        return kAllSucceeded;
    }
    if (options.version) {
        std::printf("vx_run %s\n", VX_RUN_VERSION);
        return kAllSucceeded;
    }
    if (options.appDir.empty()) options.appDir = executableDirectory();

    terminal.quiet = options.quiet;
    terminal.outColoured = ::isatty(STDOUT_FILENO) == 1;
    terminal.errColoured = ::isatty(STDERR_FILENO) == 1;
    const int sink = VXC_ColineOutputSinkAddCallbackSink("vx_run", &showOutput, nullptr);
    if (sink >= 0) VXC_ColineOutputSinkSetCategory(sink, kShownCategories);
    VXC_InitializeExternalConstChar(options.appDir.c_str(), !options.quiet);
    // What start-up reported is not the scripts' failure.
    terminal.startingUp = false;
    terminal.calculationFailed = false;

    for (const std::string& script : options.scripts) {
        const int result = VXCOL_RunScriptFileChar(script.c_str());
        if (result != 0) {
            VXC_FlushStdOut();
            report("script '" + script + "' ended with code " + std::to_string(result));
            return kScriptFailed;
        }
    }
    VXC_FlushStdOut();
    if (terminal.calculationFailed) {
        report("the scripts ran to their end, but a calculation reported an error");
        return kCalculationFailed;
    }
    return kAllSucceeded;
}
