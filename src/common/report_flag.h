#pragma once

#include <atomic>

namespace common::report {

// Set while the windowed program shows an unpacked problem report; the
// directory look-ups then answer from the report's marker folders. It lives
// apart from the crash handler so that reading it never installs the
// handler: a host that never builds the application object keeps its own
// signal handling.
std::atomic<bool>& reportFlag();

} // namespace common::report
