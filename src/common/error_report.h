#pragma once

// Error lines of the lowest layers (the export guard, the case-insensitive
// files). The engine's print layer installs a reporter at load that prints in
// the Error category (io/print.cpp); without one a line goes to std::cerr.

namespace common {

// Gets one line without its newline; must not throw.
using ErrorReporter = void (*)(const char* text);
// Null restores the default.
void setErrorReporter(ErrorReporter reporter);
void reportError(const char* text) noexcept;

} // namespace common
