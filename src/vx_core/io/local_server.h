#pragma once

#include <QString>

#include <functional>

class QLocalSocket;

// Listens under `name` for local connections of the user who runs the program
// and hands each one, on a thread of the global pool, to `handler`. True when
// a server listens under the name afterwards (also when one already did).
// A socket file left behind by an ended process is replaced; a name in use by
// a live server fails. Servers live until the process ends.
bool startLocalServer(const QString& name, std::function<void(QLocalSocket*)> handler);
