#pragma once

#include <QString>

#include <cstdint>
#include <vector>

namespace common::platform {

// One frame of a captured stack, innermost first.
struct StackFrame
{
    std::uintptr_t address = 0;  // the return (or, for the first, current) address
    QString function;            // demangled; empty when no symbol covers the address
    std::uintptr_t start = 0;    // the function's first address; 0 when unknown
    QString sourceFile;          // empty when no line information was found
    int line = 0;
};

// The calling thread's stack, at most `maxFrames` frames; the first frame is
// this function's own. Not for signal handlers: it allocates and reads files.
std::vector<StackFrame> captureStackFrames(int maxFrames);

} // namespace common::platform
