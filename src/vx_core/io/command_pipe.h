#pragma once

// The command pipe: a remote-control program of the same user sends command
// lines over a local socket; each runs on the engine's thread and the output
// printed meanwhile goes back Base64-encoded.
//
// One exchange, as the client sees it (no length prefixes, no terminators):
//   server: the current module name in UTF-8 and one zero byte (1024 bytes at most)
//   client: one command line in UTF-8, in one piece
//   server: Base64 of the collected output, or of "[No output]."
//   client: one acknowledgement byte of any value
// The line "exit" (blanks around it allowed) ends the program without a reply,
// unless a calculation is running.

#include <string>

class QLocalSocket;

namespace vx::io {

class Sink;

// Registers a buffer sink under the name and returns what the registry then
// holds under it: the new sink, or the one registered before (the new one is
// discarded). No categories are added.
Sink* addBufferSink(std::string name);

// Every wait of the pipe (a write, a line, an acknowledgement, the disconnect
// of a served socket) lasts at most this long; 30000 ms unless lowered.
int commandPipeWaitMs();
void setCommandPipeWaitMs(int milliseconds);

} // namespace vx::io

// Serves one connected socket until the client leaves, stays silent for a
// whole wait, or ends the program with "exit". The socket is closed on return.
void serveCommandPipe(QLocalSocket* socket);
