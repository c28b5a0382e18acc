#include "io/buffer_sink.h"
#include "io/category.h"
#include "io/forwarding_sink.h"
#include "io/function_sink.h"
#include "io/sink_manager.h"

#include "registry_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace vx::io::test {
namespace {

using ForwardingSinkTest = RegistryTest;

int ignoreText(const char*)
{
    return 0;
}

TEST_F(ForwardingSinkTest, PassesEverythingOnUnderTheTargetsOwnMask)
{
    auto* target = add(new BufferSink("target"));
    SinkManager::instance()->addCategory(target, Message);
    ForwardingSink forward("forward", target);
    ASSERT_EQ(forward.category(), 0u); // its own mask is not consulted

    forward.lockedWrite(Message, QStringLiteral("a"));
    forward.lockedWrite(Warning, QStringLiteral("filtered by the target"));
    forward.lockedNewLine(Message);
    forward.lockedFlush(Message);
    EXPECT_EQ(target->texts(), std::vector<QString>{QStringLiteral("a\n")});
    EXPECT_FALSE(forward.isValid()); // as valid as its target: a buffer is not

    target->setEnabled(false);
    forward.lockedWrite(Message, QStringLiteral("b"));
    EXPECT_EQ(target->texts().size(), 1u);
}

TEST_F(ForwardingSinkTest, WithoutTargetIsValidAndSilent)
{
    ForwardingSink forward("forward", nullptr);
    EXPECT_TRUE(forward.isValid());
    forward.lockedWrite(Message, QStringLiteral("nowhere"));
    forward.lockedNewLine(Message);
    forward.lockedFlush(Message);
}

TEST_F(ForwardingSinkTest, InvalidAsSoonAsTheTargetIsRemovedOnAnotherThread)
{
    auto* target = add(new FunctionSink("target", &ignoreText));
    ForwardingSink forward("forward", target);
    ASSERT_TRUE(forward.isValid());

    // Another sink leaving does not concern it.
    SinkManager::instance()->removeSink(add(new BufferSink("bystander")));
    EXPECT_TRUE(forward.isValid());

    // No event loop runs here: the announcement must arrive directly.
    std::thread([target] { SinkManager::instance()->removeSink(target); }).join();
    EXPECT_FALSE(forward.isValid());

    // A successor under the same name (perhaps at the same address) gets nothing.
    auto* successor = add(new BufferSink("target"));
    SinkManager::instance()->addCategory(successor, AllCategories);
    forward.lockedWrite(Message, QStringLiteral("lost"));
    forward.lockedNewLine(Message);
    EXPECT_TRUE(successor->lines().empty());
    EXPECT_FALSE(forward.isValid());
}

TEST_F(ForwardingSinkTest, RemovalRacingWithDeliveryNeverReachesTheFreedSink)
{
    // Delivery and removal both hold the registry, as the print layer and the
    // exported functions do; the forwarding sink must see the removal before
    // its next delivery.
    auto* target = add(new BufferSink("target"));
    SinkManager::instance()->addCategory(target, Message);
    ForwardingSink forward("forward", target);
    std::atomic<bool> started = false;
    std::thread writer([&] {
        for (int i = 0; i < 20000; ++i) {
            auto registry = SinkManager::instance();
            registry.get();
            forward.lockedWrite(Message, QStringLiteral("x"));
            started = true;
        }
    });
    while (!started) std::this_thread::yield();
    SinkManager::instance()->removeSink(target);
    writer.join();
    EXPECT_FALSE(forward.isValid());
}

} // namespace
} // namespace vx::io::test
