#include "io/command_pipe.h"

#include "common/exceptions.h"
#include "gibbs/CVX_coreApp.h"
#include "io/buffer_sink.h"
#include "io/category.h"
#include "io/function_sink.h"
#include "io/local_server.h"
#include "io/pipe_buffer_sink.h"
#include "io/print.h"
#include "io/sink_manager.h"
#include "parser/Coline.h"
#include "parser/ParseResult.h"

#include "registry_fixture.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLocalSocket>
#include <QMetaObject>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>

#include <functional>
#include <optional>
#include <string>
#include <thread>

namespace vx::io::test {
namespace {

constexpr int kClientWaitMs = 10000;
// Exit codes of the main event loop that tell who ended it.
constexpr int kClientDone = 7;
constexpr int kWatchdog = 99;

// A remote-control client on its own thread, using blocking socket calls.
class PipeClient
{
public:
    struct Reply
    {
        QByteArray base64;
        QByteArray text;
    };

    explicit PipeClient(const QString& serverName)
    {
        socket_.connectToServer(serverName);
        if (socket_.waitForConnected(kClientWaitMs) && readUntilZero())
            greeting_ = takeGreeting();
    }

    // The first message of the server, zero byte included; empty when none came.
    const QByteArray& greeting() const { return greeting_; }

    // Sends a line and reads the reply. The acknowledgement goes out as soon as
    // the reply starts to arrive (the server has then written all of it); the
    // reply ends where the next greeting, which ends in the only zero byte,
    // begins. `beforeAck` runs between the reply's arrival and the ack.
    std::optional<Reply> exchange(const QByteArray& line, const std::function<void()>& beforeAck = {})
    {
        socket_.write(line);
        if (!socket_.waitForBytesWritten(kClientWaitMs)) return std::nullopt;
        if (!socket_.waitForReadyRead(kClientWaitMs)) return std::nullopt;
        if (beforeAck) beforeAck();
        socket_.write("\x06");
        socket_.waitForBytesWritten(kClientWaitMs);
        if (!readUntilZero()) return std::nullopt;
        const QByteArray next = takeGreeting();
        if (!next.endsWith(greeting_)) return std::nullopt;
        Reply reply;
        reply.base64 = next.left(next.size() - greeting_.size());
        reply.text = QByteArray::fromBase64(reply.base64);
        return reply;
    }

    // Sends a line after which the server is expected to hang up without a word.
    bool sendAndExpectHangUp(const QByteArray& line)
    {
        socket_.write(line);
        socket_.waitForBytesWritten(kClientWaitMs);
        return waitForHangUp();
    }

    bool waitForHangUp()
    {
        if (socket_.state() != QLocalSocket::UnconnectedState &&
            !socket_.waitForDisconnected(kClientWaitMs))
            return false;
        return buffer_.isEmpty() && socket_.readAll().isEmpty();
    }

private:
    bool readUntilZero()
    {
        while (!buffer_.contains('\0')) {
            if (socket_.bytesAvailable() == 0 && !socket_.waitForReadyRead(kClientWaitMs))
                return false;
            buffer_ += socket_.readAll();
        }
        return true;
    }

    QByteArray takeGreeting()
    {
        const qsizetype end = buffer_.indexOf('\0') + 1;
        const QByteArray taken = buffer_.left(end);
        buffer_.remove(0, end);
        return taken;
    }

    QLocalSocket socket_;
    QByteArray buffer_;
    QByteArray greeting_;
};

// Prints the line it is given, so a reply shows what ran; "quiet" prints nothing.
coline2::ParseResult echoLine(const QString& line, int, Sink*)
{
    if (line != QLatin1String("quiet")) print(Message, line);
    return coline2::ParseResult(coline2::ParseResult::ParsingFinished, QString());
}

class CommandPipeTest : public RegistryTest
{
protected:
    void SetUp() override
    {
        RegistryTest::SetUp();
        ASSERT_TRUE(dir_.isValid());
        serverName_ = dir_.filePath(QStringLiteral("pipe"));
        setCommandPipeWaitMs(kClientWaitMs / 2);
        coline2::Coline::instance()->setExecutor(echoLine);
        ASSERT_TRUE(startLocalServer(serverName_, serveCommandPipe));
    }

    void TearDown() override
    {
        coline2::Coline::instance()->setExecutor({});
        CVX_coreApp::instance().SetBusy(0);
        setCommandPipeWaitMs(30000);
        RegistryTest::TearDown();
    }

    // Runs `client` on its own thread while this thread runs the engine's
    // event loop; answers the loop's exit code. With `endLoopWhenDone` the
    // client ends the loop when it is done (kClientDone); otherwise only the
    // pipe can end it.
    int runClient(const std::function<void()>& client, bool endLoopWhenDone = true)
    {
        std::thread thread([&] {
            client();
            if (endLoopWhenDone)
                QMetaObject::invokeMethod(
                    qApp, [] { QCoreApplication::exit(kClientDone); }, Qt::QueuedConnection);
        });
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(kWatchdog); });
        watchdog.start(4 * kClientWaitMs);
        const int code = QCoreApplication::exec();
        thread.join();
        QThreadPool::globalInstance()->waitForDone();
        // Lets nothing a client queued late end the next test's loop.
        QCoreApplication::processEvents();
        return code;
    }

    static QString pipeSinkText()
    {
        auto registry = SinkManager::instance();
        auto* sink = dynamic_cast<BufferSink*>(registry->findSinkByName("PipeSink"));
        QString text;
        if (sink)
            for (const QString& part : sink->texts()) text += part;
        return text;
    }

    QTemporaryDir dir_;
    QString serverName_;
};

TEST_F(CommandPipeTest, RepliesCarryTheOutputOfEachLine)
{
    struct Case
    {
        QByteArray line;
        QByteArray base64; // empty: not compared
        QByteArray text;
    };
    const Case cases[] = {
        {"x\n\n\n", "eAo=", "x\n"},                  // runs of line feeds become one
        {"quiet", "W05vIG91dHB1dF0u", "[No output]."},  // nothing printed
        {"a\r\n\r\n", {}, "a\r\n\r\n"},              // CR LF pairs are not merged
        {"Exit", {}, "Exit"},                        // case counts: an ordinary line
        {"exit now", {}, "exit now"},                // further words: an ordinary line
        {"  padded  ", {}, "  padded  "},            // handed over unsimplified
        {"gr\xc3\xbc\xc3\x9f", {}, "gr\xc3\xbc\xc3\x9f"},  // UTF-8 both ways
    };
    QByteArray greeting;
    std::vector<std::optional<PipeClient::Reply>> replies;
    const int code = runClient([&] {
        PipeClient client(serverName_);
        greeting = client.greeting();
        for (const Case& c : cases) replies.push_back(client.exchange(c.line));
    });
    EXPECT_EQ(code, kClientDone);
    EXPECT_EQ(greeting, QByteArray("core\0", 5));
    ASSERT_EQ(replies.size(), std::size(cases));
    for (std::size_t i = 0; i < replies.size(); ++i) {
        SCOPED_TRACE(cases[i].line.toStdString());
        ASSERT_TRUE(replies[i]);
        EXPECT_EQ(replies[i]->text, cases[i].text);
        if (!cases[i].base64.isEmpty()) EXPECT_EQ(replies[i]->base64, cases[i].base64);
    }
}

// Throws a collection once, at the first flush of a Message.
class ThrowingSink : public BufferSink
{
public:
    using BufferSink::BufferSink;
    void flush(std::uint64_t) override
    {
        if (thrown_) return;
        thrown_ = true;
        common::exc::ExceptionCollection collection(QStringLiteral("several"));
        collection.add(common::exc::GeneralException("N/A", "N/A", "first"));
        collection.add(common::exc::GeneralException("N/A", "N/A", "second\n"));
        throw collection;
    }

private:
    bool thrown_ = false;
};

TEST_F(CommandPipeTest, FailuresComeBackInTheReply)
{
    coline2::Coline::instance()->setExecutor([](const QString& line, int, Sink*) {
        if (line == QLatin1String("fail"))
            return coline2::ParseResult(coline2::ParseResult::NoMatch, QStringLiteral("no such command"));
        if (line == QLatin1String("bare"))
            return coline2::ParseResult(coline2::ParseResult::NoMatch, QString());
        return coline2::ParseResult(coline2::ParseResult::ParsingFinished, QString());
    });
    std::optional<PipeClient::Reply> failed, bare, collected;
    const int code = runClient([&] {
        PipeClient client(serverName_);
        failed = client.exchange("fail");
        bare = client.exchange("bare");
        {
            auto registry = SinkManager::instance();
            registry->addCategory(registry->addSink(new ThrowingSink("thrower")), Message);
        }
        collected = client.exchange("ok");
    });
    EXPECT_EQ(code, kClientDone);
    ASSERT_TRUE(failed && bare && collected);
    // Once from the engine's thread, once from the reply step.
    EXPECT_EQ(failed->text, "no such command\nno such command");
    EXPECT_TRUE(bare->text.contains("NO MATCH loc(null)")) << bare->text.toStdString();
    // Each collected error on a line of its own, the one with a line end kept as it is.
    EXPECT_EQ(collected->text, "first\nsecond\n");
}

TEST_F(CommandPipeTest, ExitQuitsWithoutReplyUnlessBusy)
{
    CVX_coreApp::instance().SetBusy(1);
    std::optional<PipeClient::Reply> refused, after;
    const int busyCode = runClient([&] {
        PipeClient client(serverName_);
        refused = client.exchange("exit");
        after = client.exchange("x");
    });
    EXPECT_EQ(busyCode, kClientDone) << "a busy engine must not quit";
    ASSERT_TRUE(refused && after);
    EXPECT_EQ(refused->text,
              "*** error *** cannot close application while calculation is in progress\n");
    EXPECT_EQ(after->text, "x");

    CVX_coreApp::instance().SetBusy(0);
    bool hungUp = false;
    const int code = runClient(
        [&] {
            PipeClient client(serverName_);
            hungUp = client.sendAndExpectHangUp("  exit \n");
        },
        false);
    EXPECT_EQ(code, 0) << "the pipe's exit must end the event loop";
    EXPECT_TRUE(hungUp);
}

TEST_F(CommandPipeTest, OutputBetweenRepliesIsKeptAndCapped)
{
    std::optional<PipeClient::Reply> first, second, capped;
    const int code = runClient([&] {
        PipeClient client(serverName_);
        // Printed by another thread while the reply is on its way.
        first = client.exchange("a", [] { print(Message, "between\n"); });
        second = client.exchange("b");
        // With no line asked for, the output outgrows the cap.
        const QString line = QString(99, QLatin1Char('y')) + QLatin1Char('\n');
        for (int i = 0; i < 12000; ++i) print(Message, line);
        capped = client.exchange("c");
    });
    EXPECT_EQ(code, kClientDone);
    ASSERT_TRUE(first && second && capped);
    EXPECT_EQ(first->text, "a");
    EXPECT_EQ(second->text, "between\nb");
    EXPECT_TRUE(capped->text.startsWith("[... earlier output dropped ...]\nyyy"));
    EXPECT_TRUE(capped->text.endsWith("y\nc"));
    EXPECT_LE(capped->text.size(), PipeBufferSink::kDefaultLimit + 100);
    EXPECT_GE(capped->text.size(), PipeBufferSink::kDefaultLimit / 2);
}

TEST_F(CommandPipeTest, TwoClientsShareTheOutput)
{
    std::optional<PipeClient::Reply> first, second;
    const int code = runClient([&] {
        PipeClient one(serverName_);
        PipeClient two(serverName_);
        first = one.exchange("a");
        print(Message, "shared\n");
        second = two.exchange("b");
    });
    EXPECT_EQ(code, kClientDone);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->text, "a");
    EXPECT_EQ(second->text, "shared\nb");
}

TEST_F(CommandPipeTest, SilentClientIsDropped)
{
    setCommandPipeWaitMs(200);
    QByteArray greeting;
    bool hungUp = false;
    const int code = runClient([&] {
        PipeClient client(serverName_);
        greeting = client.greeting();
        hungUp = client.waitForHangUp();
    });
    EXPECT_EQ(code, kClientDone);
    EXPECT_EQ(greeting, QByteArray("core\0", 5));
    EXPECT_TRUE(hungUp);
    EXPECT_TRUE(pipeSinkText().isEmpty());
}

TEST_F(CommandPipeTest, RemovedPipeSinkIsRecreated)
{
    std::optional<PipeClient::Reply> before, after, again;
    const int code = runClient([&] {
        PipeClient client(serverName_);
        before = client.exchange("a");
        {
            auto registry = SinkManager::instance();
            registry->removeSink(registry->findSinkByName("PipeSink"));
        }
        // The output of "b" has nowhere to go until the reply re-creates the sink.
        after = client.exchange("b");
        again = client.exchange("c");
    });
    EXPECT_EQ(code, kClientDone);
    ASSERT_TRUE(before && after && again);
    EXPECT_EQ(after->text, "[No output].");
    EXPECT_EQ(again->text, "c");
}

int ignoreText(const char*)
{
    return 0;
}

TEST_F(CommandPipeTest, PipeSinkNameHeldByAnotherKindClosesTheConnection)
{
    SinkManager::instance()->addSink(new FunctionSink("PipeSink", ignoreText));
    QByteArray greeting;
    bool hungUp = false;
    const int code = runClient([&] {
        PipeClient client(serverName_);
        greeting = client.greeting();
        hungUp = client.waitForHangUp();
    });
    EXPECT_EQ(code, kClientDone);
    EXPECT_TRUE(greeting.isEmpty());
    EXPECT_TRUE(hungUp);
}

TEST_F(CommandPipeTest, AddBufferSinkKeepsTheRegisteredOne)
{
    Sink* first = addBufferSink("buffer");
    ASSERT_NE(dynamic_cast<BufferSink*>(first), nullptr);
    EXPECT_EQ(addBufferSink("buffer"), first);
    EXPECT_EQ(SinkManager::instance()->categoryOf(first), 0u);
}

} // namespace
} // namespace vx::io::test
