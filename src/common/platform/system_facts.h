#pragma once

#include <QString>

#include <cstdint>

namespace common::platform {

// The numbers behind the system-information text; all sizes in bytes.
struct SystemFacts
{
    QString architecture;            // "x86_64", "x86" or "unknown"
    int logicalProcessors = 0;
    std::uint64_t totalMemory = 0;
    std::uint64_t availableMemory = 0;
    std::uint64_t residentMemory = 0; // of this process
};

// Reads the facts of this machine and process; a figure that cannot be read stays 0.
SystemFacts readSystemFacts();

} // namespace common::platform
