#include "parser/ColineCallDisplacer.h"

#include "engine_commands.h"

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
#include <functional>
#include <memory>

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

using test::engineRecord;

class DisplacerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        test::fileTestCommands();
        engineRecord() = test::EngineRecord();
        auto registry = vx::io::SinkManager::instance();
        errors_ = static_cast<vx::io::BufferSink*>(registry->addSink(new vx::io::BufferSink("displacer-errors")));
        registry->addCategory(errors_, vx::io::Error);
        // Lines write to the first sink that takes messages.
        output_ = registry->addSink(new vx::io::BufferSink("displacer-output"));
        registry->addCategory(output_, vx::io::Message);
    }

    void TearDown() override
    {
        Coline::instance()->clearContexts();
        auto registry = vx::io::SinkManager::instance();
        registry->removeSink(errors_);
        registry->removeSink(output_);
        if (vx::io::Sink* forwarder = registry->findSinkByName("TemporarySinkForColine"))
            registry->removeSink(forwarder);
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
    vx::io::Sink* output_ = nullptr;
};

TEST_F(DisplacerTest, CallerOnAnotherThreadGetsTheStoredResult)
{
    ParseResult seen;
    std::unique_ptr<QThread> caller(QThread::create([&] {
        displacer_.parse(QStringLiteral("needs-two first=a second=b"), 1);
        seen = displacer_.result();
    }));
    runCaller(caller.get());
    EXPECT_EQ(engineRecord().bodyThread, QThread::currentThread());
    EXPECT_EQ(engineRecord().twoValues, QStringList({"a", "b"}));
    EXPECT_EQ(seen.status, ParseResult::ParsingFinished);
    EXPECT_TRUE(seen.message.isEmpty());
    EXPECT_TRUE(errorText().isEmpty());
}

TEST_F(DisplacerTest, WakeUpWithoutTheLineRunDoesNotEndTheWait)
{
    std::atomic<bool> lineRan{false};
    std::atomic<bool> ranBeforeReturn{false};
    engineRecord().hook = [&] { lineRan = true; };
    std::unique_ptr<QThread> caller(QThread::create([&] {
        displacer_.parse(QStringLiteral("@hook"), 1);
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
        int status;          // the status of the stored result (-1: the line throws)
        const char* printed; // null: the result's message and a line end
    };
    const Case cases[] = {
        {"@needs-two first=1 second=2", ParseResult::ParsingFinished, ""},
        {"nosuch", ParseResult::NoMatch, nullptr},
        {"@needs-two first=1", ParseResult::Ok, nullptr}, // a waiting command counts as a failure
        {"@fail-common", -1, "Can not execute x, Gibbs system not linked\n"},
        {"@fail-std", -1, "bad state\n"},
    };
    int lastStored = -1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        errors_->clear();
        // On its own thread the displacer only queues the line.
        displacer_.parse(QString::fromLatin1(c.line), 1);
        EXPECT_TRUE(errorText().isEmpty());
        QCoreApplication::processEvents();
        // A line whose run threw keeps the result of the line before.
        if (c.status >= 0) lastStored = c.status;
        EXPECT_EQ(displacer_.result().status, lastStored);
        const QString printed =
            c.printed ? QString::fromLatin1(c.printed) : displacer_.result().message + QLatin1Char('\n');
        EXPECT_EQ(errorText(), printed);
    }
}

TEST_F(DisplacerTest, ResultBeforeTheFirstLineIsEmpty)
{
    const ParseResult& result = displacer_.result();
    EXPECT_EQ(result.status, ParseResult::Ok);
    EXPECT_EQ(result.node, nullptr);
    EXPECT_TRUE(result.message.isEmpty());
}

TEST_F(DisplacerTest, BodyThrowingAnythingStillReleasesTheCaller)
{
    engineRecord().hook = [] { throw 42; };
    std::atomic<bool> returned{false};
    std::unique_ptr<QThread> caller(QThread::create([&] {
        displacer_.parse(QStringLiteral("@hook"), 1);
        returned = true;
    }));
    runCaller(caller.get());
    EXPECT_TRUE(returned);
    EXPECT_EQ(errorText(), QStringLiteral("unknown exception\n"));
}

} // namespace
} // namespace coline2
