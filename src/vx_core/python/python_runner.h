#pragma once

// The engine's embedded Python interpreter. This build carries none: running
// a file reports that and fails, and there are no callbacks to release.

namespace core::python {

// Result of runFile when the code could not be run.
constexpr int kPythonError = 10000;

// Forgets the callbacks that Python code registered with the engine.
void releaseCallbacks();

// Runs the Python file (UTF-8 name). Results: 0 success, 51 the file cannot
// be opened, 100 stopped, 10000 any other failure.
int runFile(const char* fileName);

} // namespace core::python
