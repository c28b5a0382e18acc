#include "io/local_server.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QThreadPool>

#include <atomic>
#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Leaves a socket file behind with nobody listening, as a killed process does.
bool plantStaleSocket(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (static_cast<std::size_t>(native.size()) >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, native.constData(), static_cast<std::size_t>(native.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0) return false;
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound && QFile::exists(path);
}

class LocalServerTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    void TearDown() override { QThreadPool::globalInstance()->waitForDone(); }

    QString name(const char* leaf) const { return dir_.filePath(QString::fromLatin1(leaf)); }

    QTemporaryDir dir_;
};

TEST_F(LocalServerTest, ServesEachConnectionWithTheHandler)
{
    std::atomic<int> served{0};
    const auto handler = [&served](QLocalSocket* socket) {
        socket->write("hello");
        socket->waitForBytesWritten(5000);
        ++served;
    };
    const QString server = name("serve");
    ASSERT_TRUE(startLocalServer(server, handler));
    // A second start under the name finds the running server.
    EXPECT_TRUE(startLocalServer(server, handler));

    QLocalSocket client;
    client.connectToServer(server);
    ASSERT_TRUE(client.waitForConnected(5000));
    // The server accepts on this thread's event loop, the handler writes from the pool.
    QByteArray received;
    const QDeadlineTimer deadline(10000);
    while (received.size() < 5 && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        client.waitForReadyRead(50);
        received += client.readAll();
    }
    EXPECT_EQ(received, "hello");
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_EQ(served.load(), 1);
}

TEST_F(LocalServerTest, StaleSocketFileIsReplaced)
{
    const QString server = name("stale");
    ASSERT_TRUE(plantStaleSocket(server));
    EXPECT_TRUE(startLocalServer(server, [](QLocalSocket*) {}));
}

TEST_F(LocalServerTest, NameOfALiveServerIsNotTaken)
{
    const QString path = name("live");
    QLocalServer other;
    ASSERT_TRUE(other.listen(path));
    EXPECT_FALSE(startLocalServer(path, [](QLocalSocket*) {}));
    EXPECT_TRUE(other.isListening());
    EXPECT_TRUE(QFile::exists(path));
}

} // namespace
