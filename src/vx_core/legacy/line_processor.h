#pragma once

// The line processor behind VXCOL_ProcessCommandLineInputNewColineConst: the
// command interpreter installs it; batch runs and other engine code send one
// script line through it.
namespace vx::legacy {

// 0 when the line was processed, else the interpreter's result code.
using LineProcessor = int (*)(const char* line);

// Null uninstalls.
void SetLineProcessor(LineProcessor processor);
LineProcessor GetLineProcessor();

// Sends the line through the installed processor: 1 when none is installed
// or the line is null.
int ProcessLine(const char* line);

} // namespace vx::legacy
