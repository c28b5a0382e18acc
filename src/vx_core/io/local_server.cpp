#include "io/local_server.h"

#include "io/command_pipe.h"
#include "platform/peer_credentials.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QMutex>
#include <QMutexLocker>
#include <QRunnable>
#include <QThreadPool>
#include <QtDebug>

#include <exception>
#include <map>
#include <memory>
#include <utility>

#include <unistd.h>

namespace {

using Handler = std::function<void(QLocalSocket*)>;

// Serves one accepted connection on a pool thread; the socket dies with it.
class ConnectionTask : public QRunnable
{
public:
    ConnectionTask(quintptr descriptor, Handler handler)
        : descriptor_(descriptor), handler_(std::move(handler))
    {
    }

    void run() override
    {
        QLocalSocket socket;
        socket.setSocketDescriptor(descriptor_, QLocalSocket::ConnectedState,
                                   QLocalSocket::ReadWrite);
        try {
            handler_(&socket);
        } catch (const std::exception& e) {
            // An error must not leave a pool thread, where it would end the process.
            qWarning() << "local connection ended by an error:" << e.what();
        }
        socket.disconnectFromServer();
        if (socket.state() != QLocalSocket::UnconnectedState)
            socket.waitForDisconnected(vx::io::commandPipeWaitMs());
    }

private:
    quintptr descriptor_;
    Handler handler_;
};

class LocalServer : public QLocalServer
{
public:
    LocalServer(QString name, Handler handler) : name_(std::move(name)), handler_(std::move(handler))
    {
        // The socket file is the owner's alone; the peer check below also
        // covers a file whose mode was changed afterwards.
        setSocketOptions(QLocalServer::UserAccessOption);
    }

    bool start()
    {
        // Probe before listening: with an access option the framework builds
        // its socket elsewhere and moves it over the path, which would take the
        // name from a live server without a word.
        if (isAnswered(name_)) return false;
        // Nobody answers: whatever file is left there belongs to a process
        // that ended.
        QLocalServer::removeServer(name_);
        return listen(name_);
    }

protected:
    void incomingConnection(quintptr descriptor) override
    {
        const int fd = static_cast<int>(descriptor);
        if (!common::platform::isPeerOwnUser(fd)) {
            // Lines can run system commands: only the owner may send them.
            ::close(fd);
            return;
        }
        auto* task = new ConnectionTask(descriptor, handler_);
        QThreadPool::globalInstance()->start(task, 0);
    }

private:
    static bool isAnswered(const QString& name)
    {
        QLocalSocket probe;
        probe.connectToServer(name);
        return probe.waitForConnected(1000);
    }

    QString name_;
    Handler handler_;
};

struct ServerRegistry
{
    QMutex mutex;
    std::map<QString, std::unique_ptr<LocalServer>> servers;
};

ServerRegistry& serverRegistry()
{
    static ServerRegistry registry;
    return registry;
}

} // namespace

bool startLocalServer(const QString& name, std::function<void(QLocalSocket*)> handler)
{
    ServerRegistry& registry = serverRegistry();
    QMutexLocker lock(&registry.mutex);
    if (const auto found = registry.servers.find(name);
        found != registry.servers.end() && found->second->isListening())
        return true;
    auto server = std::make_unique<LocalServer>(name, std::move(handler));
    if (!server->start()) return false;
    registry.servers[name] = std::move(server);
    return true;
}
