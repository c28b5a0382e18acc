#pragma once

#include <QRecursiveMutex>

namespace vx::io {

// Serialises the texts of all standard-output sinks, so that a coloured text
// is never interleaved with another. Usable from static initialisation on and
// never destroyed.
QRecursiveMutex& consoleMutex();

} // namespace vx::io
