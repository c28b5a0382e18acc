#include "platform/stack_frames.h"

#include <elfutils/libdwfl.h>

#include <cxxabi.h>
#include <cstdlib>
#include <memory>

#include <dlfcn.h>
#include <execinfo.h>
#include <unistd.h>

namespace common::platform {

namespace {

QString demangle(const char* name)
{
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> plain(
        abi::__cxa_demangle(name, nullptr, nullptr, &status), &std::free);
    return QString::fromUtf8(status == 0 && plain ? plain.get() : name);
}

// A session over the modules loaded into this process. The symbol tables it
// reads also hold the hidden symbols that dladdr cannot see.
class ProcessSymbols
{
public:
    ProcessSymbols()
    {
        dwfl_ = dwfl_begin(&callbacks_);
        if (!dwfl_) return;
        if (dwfl_linux_proc_report(dwfl_, getpid()) != 0 ||
            dwfl_report_end(dwfl_, nullptr, nullptr) != 0) {
            dwfl_end(dwfl_);
            dwfl_ = nullptr;
        }
    }
    ProcessSymbols(const ProcessSymbols&) = delete;
    ProcessSymbols& operator=(const ProcessSymbols&) = delete;
    ~ProcessSymbols()
    {
        if (dwfl_) dwfl_end(dwfl_);
    }

    // Fills name, start and line of the frame; false when no module symbol covers it.
    bool describe(Dwarf_Addr lookup, StackFrame& frame) const
    {
        if (!dwfl_) return false;
        Dwfl_Module* module = dwfl_addrmodule(dwfl_, lookup);
        if (!module) return false;
        GElf_Off offset = 0;
        GElf_Sym symbol;
        const char* name =
            dwfl_module_addrinfo(module, lookup, &offset, &symbol, nullptr, nullptr, nullptr);
        if (!name) return false;
        frame.function = demangle(name);
        frame.start = std::uintptr_t(lookup - offset);
        if (Dwfl_Line* line = dwfl_module_getsrc(module, lookup)) {
            int number = 0;
            if (const char* file =
                    dwfl_lineinfo(line, nullptr, &number, nullptr, nullptr, nullptr)) {
                frame.sourceFile = QString::fromUtf8(file);
                frame.line = number;
            }
        }
        return true;
    }

private:
    char* debugInfoPath_ = nullptr;
    Dwfl_Callbacks callbacks_{dwfl_linux_proc_find_elf, dwfl_standard_find_debuginfo, nullptr,
                              &debugInfoPath_};
    Dwfl* dwfl_ = nullptr;
};

// The exported symbol table only; used when the module's own tables are unreadable.
bool describeByDynamicSymbols(const void* lookup, StackFrame& frame)
{
    Dl_info info{};
    if (dladdr(lookup, &info) == 0 || !info.dli_sname) return false;
    frame.function = demangle(info.dli_sname);
    frame.start = reinterpret_cast<std::uintptr_t>(info.dli_saddr);
    return true;
}

} // namespace

std::vector<StackFrame> captureStackFrames(int maxFrames)
{
    if (maxFrames <= 0) return {};
    std::vector<void*> addresses(std::size_t(maxFrames), nullptr);
    const int count = ::backtrace(addresses.data(), maxFrames);

    const ProcessSymbols symbols;
    std::vector<StackFrame> frames(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        StackFrame& frame = frames[std::size_t(i)];
        frame.address = reinterpret_cast<std::uintptr_t>(addresses[std::size_t(i)]);
        // A return address may already belong to the next function or line;
        // the call instruction lies just before it.
        const std::uintptr_t lookup = i == 0 ? frame.address : frame.address - 1;
        if (!symbols.describe(lookup, frame)) {
            describeByDynamicSymbols(reinterpret_cast<const void*>(lookup), frame);
        }
    }
    return frames;
}

} // namespace common::platform
