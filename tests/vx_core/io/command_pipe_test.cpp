#include "io/command_pipe.h"

#include "common/exceptions.h"
#include "app/CVX_coreApp.h"
#include "io/buffer_sink.h"
#include "io/category.h"
#include "io/function_sink.h"
#include "io/local_server.h"
#include "io/pipe_buffer_sink.h"
#include "io/print.h"
#include "io/sink_manager.h"
#include "parser/Coline.h"
#include "parser/ParseResult.h"
#include "parser/container/ModuleContainer.h"
#include "parser/register_commands.h"

#include "registry_fixture.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLocalSocket>
#include <QMetaObject>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>

#include <climits>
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

// What "query filter=query" lists: the count of all commands, then the one
// command whose description holds the word.
QByteArray queryListing()
{
    qsizetype count = 0;
    for (const coline2::ModuleContainer* module : std::as_const(*coline2::Coline::instance()).modules(INT_MAX))
        count += module->children().size();
    return QByteArray::number(count) + " commands available: \n\t[Module: core]::query\n";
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
        coline2::registerCommands();
        ASSERT_TRUE(startLocalServer(serverName_, serveCommandPipe));
    }

    void TearDown() override
    {
        coline2::Coline::instance()->clearContexts();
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
    const QByteArray listing = queryListing();
    struct Case
    {
        QByteArray line;
        QByteArray text;
        bool prefixOnly = false;
    };
    const Case cases[] = {
        {"@query filter=query", listing},                           // "@": no echo
        {"  @query  filter=query \n", listing},                     // handed over unsimplified
        {"@query filter=nothing-matches", listing.left(listing.indexOf('\t'))},
        {"Exit", "\nunknown command 'Exit'", true},                 // case counts: an ordinary line
        {"exit now", "\nunknown command 'exit'", true},             // further words: an ordinary line
        // The echo of the line, then its output: UTF-8 both ways.
        {"query filter=gr\xc3\xbc\xc3\x9f", "query filter=gr\xc3\xbc\xc3\x9f\n" + listing.left(listing.indexOf('\t'))},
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
        EXPECT_EQ(replies[i]->base64, replies[i]->text.toBase64());
        if (cases[i].prefixOnly)
            EXPECT_TRUE(replies[i]->text.startsWith(cases[i].text)) << replies[i]->text.toStdString();
        else
            EXPECT_EQ(replies[i]->text, cases[i].text);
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
    std::optional<PipeClient::Reply> failed, collected;
    const int code = runClient([&] {
        PipeClient client(serverName_);
        failed = client.exchange("nosuch");
        {
            // Named as the windowed program's console, so that the line
            // writes its listing there and the reply holds only the errors.
            auto registry = SinkManager::instance();
            registry->addCategory(registry->addSink(new ThrowingSink("GuiDefaultSink")), Message);
        }
        collected = client.exchange("@query filter=query");
    });
    EXPECT_EQ(code, kClientDone);
    ASSERT_TRUE(failed && collected);
    // An empty message: its Error line from the engine's thread, then what
    // failed, in a user's words, from the reply step.
    EXPECT_TRUE(failed->text.startsWith("\nunknown command 'nosuch'")) << failed->text.toStdString();
    EXPECT_FALSE(failed->text.contains("loc(")) << failed->text.toStdString();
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
        after = client.exchange("@query filter=query");
    });
    EXPECT_EQ(busyCode, kClientDone) << "a busy engine must not quit";
    ASSERT_TRUE(refused && after);
    EXPECT_EQ(refused->text,
              "*** error *** cannot close application while calculation is in progress\n");
    EXPECT_EQ(after->text, queryListing());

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
        // Printed by another thread while the reply is on its way; runs of
        // line feeds reach the client as one.
        first = client.exchange("@query filter=query", [] { print(Message, "between\n\n\n"); });
        second = client.exchange("@query filter=query");
        // With no line asked for, the output outgrows the cap.
        const QString line = QString(99, QLatin1Char('y')) + QLatin1Char('\n');
        for (int i = 0; i < 12000; ++i) print(Message, line);
        capped = client.exchange("@query filter=query");
    });
    EXPECT_EQ(code, kClientDone);
    ASSERT_TRUE(first && second && capped);
    EXPECT_EQ(first->text, queryListing());
    EXPECT_EQ(second->text, "between\n" + queryListing());
    EXPECT_TRUE(capped->text.startsWith("[... earlier output dropped ...]\nyyy"));
    EXPECT_TRUE(capped->text.endsWith("y\n" + queryListing()));
    EXPECT_LE(capped->text.size(), PipeBufferSink::kDefaultLimit + 100);
    EXPECT_GE(capped->text.size(), PipeBufferSink::kDefaultLimit / 2);
}

TEST_F(CommandPipeTest, TwoClientsShareTheOutput)
{
    std::optional<PipeClient::Reply> first, second;
    const int code = runClient([&] {
        PipeClient one(serverName_);
        PipeClient two(serverName_);
        first = one.exchange("@query filter=query");
        print(Message, "shared\n");
        second = two.exchange("@query filter=query");
    });
    EXPECT_EQ(code, kClientDone);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->text, queryListing());
    EXPECT_EQ(second->text, "shared\n" + queryListing());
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
    std::string stdoutText;
    const int code = runClient([&] {
        PipeClient client(serverName_);
        before = client.exchange("@query filter=query");
        {
            auto registry = SinkManager::instance();
            registry->removeSink(registry->findSinkByName("PipeSink"));
        }
        // The output of this line has no pipe sink to go to until the reply
        // re-creates it; the engine writes it to standard output instead.
        testing::internal::CaptureStdout();
        after = client.exchange("@query filter=query");
        stdoutText = testing::internal::GetCapturedStdout();
        {
            auto registry = SinkManager::instance();
            registry->removeSink(registry->findSinkByName("FallbackStdOut"));
        }
        again = client.exchange("@query filter=query");
    });
    EXPECT_EQ(code, kClientDone);
    ASSERT_TRUE(before && after && again);
    EXPECT_EQ(after->text, "[No output].");
    EXPECT_EQ(after->base64, "W05vIG91dHB1dF0u");
    EXPECT_EQ(stdoutText, queryListing().toStdString());
    EXPECT_EQ(again->text, queryListing());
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
