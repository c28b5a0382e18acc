#include "parser/ColineCallDisplacer.h"

#include "common/exceptions.h"
#include "io/buffer_sink.h"
#include "io/category.h"
#include "io/sink_manager.h"
#include "parser/Coline.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QMutexLocker>
#include <QThread>

#include <atomic>
#include <memory>
#include <stdexcept>

namespace coline2 {

// Reaches into the hand-over to fake a spurious wake-up.
class DisplacerTestAccess
{
public:
    // Wakes the waiters once a caller has handed its line over and is waiting
    // (it holds the mutex from the hand-over until the wait releases it).
    static void wakeWaitingCaller(ColineCallDisplacer& displacer)
    {
        for (;;) {
            {
                QMutexLocker lock(&displacer.mutex_);
                if (displacer.handedOver_ > 0) {
                    displacer.finished_.wakeAll();
                    return;
                }
            }
            QThread::yieldCurrentThread();
        }
    }
};

namespace {

class DisplacerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto registry = vx::io::SinkManager::instance();
        errors_ = static_cast<vx::io::BufferSink*>(registry->addSink(new vx::io::BufferSink("displacer-errors")));
        registry->addCategory(errors_, vx::io::Error);
    }

    void TearDown() override
    {
        Coline::instance()->setExecutor({});
        vx::io::SinkManager::instance()->removeSink(errors_);
    }

    QString errorText() const
    {
        QString text;
        for (const QString& part : errors_->texts()) text += part;
        return text;
    }

    // Runs the caller on a thread of its own while this thread, the
    // displacer's, serves its event loop until the caller is done.
    static void runCaller(QThread* caller, const std::function<void()>& beforeLoop = {})
    {
        QEventLoop loop;
        QObject::connect(caller, &QThread::finished, &loop, &QEventLoop::quit);
        caller->start();
        if (beforeLoop) beforeLoop();
        if (!caller->isFinished()) loop.exec();
        caller->wait();
    }

    ColineCallDisplacer displacer_{Coline::instance()};
    vx::io::BufferSink* errors_ = nullptr;
};

TEST_F(DisplacerTest, CallerOnAnotherThreadGetsTheStoredResult)
{
    QThread* engineThread = nullptr;
    QString received;
    int receivedMode = -1;
    Coline::instance()->setExecutor([&](const QString& line, int mode, vx::io::Sink* sink) {
        engineThread = QThread::currentThread();
        received = line;
        receivedMode = mode;
        EXPECT_EQ(sink, nullptr);
        return ParseResult(ParseResult::ParsingFinished, QStringLiteral("done"));
    });
    ParseResult seen;
    std::unique_ptr<QThread> caller(QThread::create([&] {
        displacer_.parse(QStringLiteral("line"), 1);
        seen = displacer_.result();
    }));
    runCaller(caller.get());
    EXPECT_EQ(engineThread, QThread::currentThread());
    EXPECT_EQ(received, QStringLiteral("line"));
    EXPECT_EQ(receivedMode, 1);
    EXPECT_EQ(seen.status, ParseResult::ParsingFinished);
    EXPECT_EQ(seen.message, QStringLiteral("done"));
    EXPECT_TRUE(errorText().isEmpty());
}

TEST_F(DisplacerTest, WakeUpWithoutTheLineRunDoesNotEndTheWait)
{
    std::atomic<bool> lineRan{false};
    std::atomic<bool> ranBeforeReturn{false};
    Coline::instance()->setExecutor([&](const QString&, int, vx::io::Sink*) {
        lineRan = true;
        return ParseResult(ParseResult::ParsingFinished, QString());
    });
    std::unique_ptr<QThread> caller(QThread::create([&] {
        displacer_.parse(QStringLiteral("line"), 1);
        ranBeforeReturn = lineRan.load();
    }));
    runCaller(caller.get(), [&] {
        // The event loop has not run yet, so the line cannot have run.
        DisplacerTestAccess::wakeWaitingCaller(displacer_);
        EXPECT_FALSE(caller->wait(QDeadlineTimer(200))) << "the caller returned before its line ran";
    });
    EXPECT_TRUE(ranBeforeReturn);
}

TEST_F(DisplacerTest, UnfinishedOrFailedLinesPrintTheirError)
{
    struct Case
    {
        const char* line;
        int status;      // the status the engine answers (-1: it throws)
        const char* printed;
    };
    const Case cases[] = {
        {"done", ParseResult::ParsingFinished, ""},
        {"local", ParseResult::LocalParsingFinished, ""},
        {"unknown", ParseResult::NoMatch, "no such command\n"},
        {"waiting", ParseResult::ParsingContinues, "more input expected\n"},
        {"common", -1, "engine failure\n"},
        {"std", -2, "bad state\n"},
    };
    Coline::instance()->setExecutor([](const QString& line, int, vx::io::Sink*) {
        if (line == QLatin1String("common"))
            throw common::exc::GeneralException("N/A", "N/A", "engine failure");
        if (line == QLatin1String("std")) throw std::runtime_error("bad state");
        if (line == QLatin1String("unknown"))
            return ParseResult(ParseResult::NoMatch, QStringLiteral("no such command"));
        if (line == QLatin1String("waiting"))
            return ParseResult(ParseResult::ParsingContinues, QStringLiteral("more input expected"));
        return ParseResult(line == QLatin1String("done") ? ParseResult::ParsingFinished
                                                         : ParseResult::LocalParsingFinished,
                           QString());
    });
    int lastStored = -1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        errors_->clear();
        // On its own thread the displacer only queues the line.
        displacer_.parse(QString::fromLatin1(c.line), 1);
        EXPECT_TRUE(errorText().isEmpty());
        QCoreApplication::processEvents();
        EXPECT_EQ(errorText(), QString::fromLatin1(c.printed));
        // A line whose run threw keeps the result of the line before.
        if (c.status >= 0) lastStored = c.status;
        EXPECT_EQ(displacer_.result().status, lastStored);
    }
}

TEST_F(DisplacerTest, NoResultBeforeTheFirstLine)
{
    EXPECT_THROW(displacer_.result(), common::exc::OptionalNotSetException);
}

} // namespace
} // namespace coline2
