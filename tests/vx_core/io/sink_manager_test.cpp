#include "io/buffer_sink.h"
#include "io/category.h"
#include "io/file_sink.h"
#include "io/forwarding_sink.h"
#include "io/function_sink.h"
#include "io/sink_manager.h"

#include "registry_fixture.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>
#include <thread>

namespace vx::io::test {
namespace {

// Tells when it is destroyed.
class WatchedSink : public BufferSink
{
public:
    WatchedSink(std::string name, bool* destroyed) : BufferSink(std::move(name)), destroyed_(destroyed) {}
    ~WatchedSink() override { *destroyed_ = true; }

private:
    bool* destroyed_;
};

int ignoreText(const char*)
{
    return 0;
}

using SinkManagerTest = RegistryTest;

TEST_F(SinkManagerTest, IdsAreTheSmallestFreeAtConstruction)
{
    auto* one = add(new BufferSink("one"));
    auto* two = add(new BufferSink("two"));
    auto* three = add(new BufferSink("three"));
    EXPECT_EQ(one->id(), 1u);
    EXPECT_EQ(two->id(), 2u);
    EXPECT_EQ(three->id(), 3u);

    auto registry = SinkManager::instance();
    registry->removeSink(one);
    auto* reused = add(new BufferSink("reused"));
    EXPECT_EQ(reused->id(), 1u);

    registry->removeSink(two);
    auto* gap = add(new BufferSink("gap"));
    EXPECT_EQ(gap->id(), 2u);

    // A given id is used as it is, even a taken one.
    EXPECT_EQ(ForwardingSink("given", nullptr, 2).id(), 2u);
    EXPECT_EQ(BufferSink("probe").id(), 4u);
}

TEST_F(SinkManagerTest, SinksBuiltBeforeRegistrationShareAnId)
{
    auto* first = new BufferSink("first");
    auto* second = new BufferSink("second");
    ASSERT_EQ(first->id(), second->id());
    add(first);
    add(second);
    auto registry = SinkManager::instance();
    EXPECT_EQ(registry->findSinkById(first->id()), registry->allSinks().front());
    EXPECT_EQ(registry->findSinkById(99), nullptr);
}

TEST_F(SinkManagerTest, DuplicateNameReturnsTheRegisteredSinkAndDestroysTheNewOne)
{
    auto* registered = add(new BufferSink("log"));
    auto registry = SinkManager::instance();
    registry->addCategory(registered, Message);

    bool destroyed = false;
    Sink* result = registry->addSink(new WatchedSink("log", &destroyed));
    EXPECT_EQ(result, registered);
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(registry->allSinks().size(), 1u);
    EXPECT_EQ(registry->categoryOf(registered), Message);

    // Adding a registered sink again is no duplicate of itself.
    EXPECT_EQ(registry->addSink(registered), registered);
    EXPECT_EQ(registry->findSinkByName("log"), registered);
    EXPECT_EQ(registry->findSinkByName("LOG"), nullptr);
    EXPECT_EQ(registry->findSinkByName("lo"), nullptr);
}

TEST_F(SinkManagerTest, NewSinkIsRoutedNothing)
{
    auto* sink = add(new BufferSink("fresh"));
    auto registry = SinkManager::instance();
    EXPECT_EQ(registry->categoryOf(sink), 0u);
    EXPECT_EQ(sink->category(), 0u);
    EXPECT_TRUE(registry->sinksForCategory(AllCategories, false).empty());
}

TEST_F(SinkManagerTest, AddCategorySetsBothMasksRemoveCategoryOnlyTheRouting)
{
    auto* sink = add(new BufferSink("routed"));
    auto registry = SinkManager::instance();

    ASSERT_TRUE(registry->addCategory(sink, Message | Warning));
    EXPECT_EQ(registry->categoryOf(sink), Message | Warning);
    EXPECT_EQ(sink->category(), Message | Warning);

    ASSERT_TRUE(registry->removeCategory(sink, Warning));
    EXPECT_EQ(registry->categoryOf(sink), Message);
    EXPECT_EQ(sink->category(), Message | Warning);
    EXPECT_TRUE(registry->sinksForCategory(Warning, false).empty());
    EXPECT_EQ(registry->sinksForCategory(Message | Error, false), std::vector<Sink*>{sink});

    ASSERT_TRUE(registry->addCategory(sink, Error));
    EXPECT_EQ(registry->categoryOf(sink), Message | Error);
    EXPECT_EQ(sink->category(), Message | Error);

    ASSERT_TRUE(registry->removeAllCategories(sink));
    EXPECT_EQ(registry->categoryOf(sink), 0u);
    EXPECT_EQ(sink->category(), Message | Error);
}

TEST_F(SinkManagerTest, OperationsOnAnUnregisteredSinkFailSilently)
{
    BufferSink stranger("stranger");
    SignalLog log;
    auto registry = SinkManager::instance();
    EXPECT_FALSE(registry->addCategory(&stranger, Message));
    EXPECT_FALSE(registry->removeCategory(&stranger, Message));
    EXPECT_FALSE(registry->removeAllCategories(&stranger));
    EXPECT_FALSE(registry->removeSink(&stranger));
    EXPECT_FALSE(registry->removeSink(nullptr));
    EXPECT_EQ(registry->addSink(nullptr), nullptr);
    EXPECT_EQ(registry->categoryOf(&stranger), 0u);
    EXPECT_EQ(stranger.category(), 0u);
    EXPECT_TRUE(log.invalidated.empty());
    EXPECT_TRUE(log.categoryChanged.empty());
}

TEST_F(SinkManagerTest, SignalsNameTheSinkConcerned)
{
    auto* a = add(new BufferSink("a"));
    auto* b = add(new BufferSink("b"));
    SignalLog log;
    auto registry = SinkManager::instance();

    registry->addCategory(a, Message);
    registry->removeCategory(b, Message);
    EXPECT_EQ(log.categoryChanged, (std::vector<Sink*>{a, b}));

    // Mask 0 changes nothing, yet every sink is announced once.
    log.categoryChanged.clear();
    registry->removeCategoryFromAll(0);
    std::sort(log.categoryChanged.begin(), log.categoryChanged.end());
    std::vector<Sink*> both{a, b};
    std::sort(both.begin(), both.end());
    EXPECT_EQ(log.categoryChanged, both);
    EXPECT_EQ(registry->categoryOf(a), Message);

    ASSERT_TRUE(registry->removeSink(a));
    EXPECT_EQ(log.invalidated, std::vector<Sink*>{a});
    EXPECT_EQ(registry->allSinks(), std::vector<Sink*>{b});
}

TEST_F(SinkManagerTest, SelectionSkipsReservedOnRequest)
{
    auto* plain = add(new BufferSink("plain"));
    auto* reserved = add(new BufferSink("reserved"));
    reserved->setReserved(true);
    auto registry = SinkManager::instance();
    registry->addCategory(plain, Message);
    registry->addCategory(reserved, Message);

    EXPECT_EQ(registry->sinksForCategory(Message, true), std::vector<Sink*>{plain});
    EXPECT_EQ(registry->sinksForCategory(Message, false).size(), 2u);
}

TEST_F(SinkManagerTest, ValidSinkForAMaskNeedsRoutingAndValidity)
{
    auto* buffer = add(new BufferSink("buffer"));
    auto* function = add(new FunctionSink("function", &ignoreText));
    auto registry = SinkManager::instance();
    registry->addCategory(buffer, Message);
    EXPECT_FALSE(registry->hasValidSinkFor(Message)); // a buffer delivers nothing by itself
    registry->addCategory(function, Warning);
    EXPECT_FALSE(registry->hasValidSinkFor(Message));
    EXPECT_TRUE(registry->hasValidSinkFor(Message | Warning));
}

TEST_F(SinkManagerTest, DisabledSinkStaysSelectedButReceivesNothing)
{
    auto* sink = add(new BufferSink("quiet"));
    auto registry = SinkManager::instance();
    registry->addCategory(sink, Message);
    sink->setEnabled(false);

    EXPECT_EQ(registry->sinksForCategory(Message, false), std::vector<Sink*>{sink});
    sink->lockedWrite(Message, QStringLiteral("text")).lockedNewLine(Message).lockedFlush(Message);
    EXPECT_TRUE(sink->lines().empty());

    sink->setEnabled(true);
    sink->lockedWrite(Message, QStringLiteral("text"));
    EXPECT_EQ(sink->texts(), std::vector<QString>{QStringLiteral("text")});
}

TEST_F(SinkManagerTest, HandleLocksOnlyOnFirstAccessAndNests)
{
    auto idle = SinkManager::instance();
    // Not accessed yet: another thread gets through.
    bool reached = false;
    std::thread([&] { reached = SinkManager::instance().get() != nullptr; }).join();
    EXPECT_TRUE(reached);

    SinkManager* manager = idle.get();
    // Recursive: nested handles on one thread, and a sink choosing its id inside.
    auto nested = SinkManager::instance();
    EXPECT_EQ(nested.get(), manager);
    EXPECT_EQ(BufferSink("inside").id(), 1u);

    // A moved handle unlocks once.
    LockedSinkManager moved(std::move(nested));
    EXPECT_EQ(moved.get(), manager);
}

TEST_F(SinkManagerTest, ExitDestroysTheRegisteredSinks)
{
    // Forked as it is, so that the child writes into this test's folder.
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "fast");
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("exit.log"));
    EXPECT_EXIT(
        {
            add(new FileSink("at exit", file));
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, style);
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray text = written.readAll();
    EXPECT_TRUE(text.startsWith("; touched @")) << text.toStdString();
    EXPECT_TRUE(text.contains("\n; closed @")) << text.toStdString();
}

TEST(LockedSinkManager, WithoutAMutexUsesItsOwn)
{
    LockedSinkManager handle(nullptr, nullptr);
    EXPECT_EQ(handle.get(), nullptr);
    EXPECT_EQ(handle.get(), nullptr); // a second access does not lock again
}

} // namespace
} // namespace vx::io::test
