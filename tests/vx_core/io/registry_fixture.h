#pragma once

#include "io/sink.h"
#include "io/sink_manager.h"

#include <gtest/gtest.h>

#include <vector>

namespace vx::io::test {

// Starts every test on an empty registry and removes whatever sinks the test
// registered, so that the process-wide registry does not carry state across
// tests.
class RegistryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SinkManager::instance()->allSinks().empty())
            << "an earlier test left sinks registered";
    }

    void TearDown() override
    {
        auto registry = SinkManager::instance();
        for (Sink* sink : registry->allSinks())
            registry->removeSink(sink);
    }

    template <class T>
    static T* add(T* sink)
    {
        return static_cast<T*>(SinkManager::instance()->addSink(static_cast<Sink*>(sink)));
    }
};

// Counts the manager's announcements per sink while it lives.
class SignalLog
{
public:
    SignalLog()
    {
        auto* manager = SinkManager::instance().get();
        connections_ = {
            QObject::connect(manager, &SinkManager::invalidateSink,
                             [this](Sink* sink) { invalidated.push_back(sink); }),
            QObject::connect(manager, &SinkManager::sinkCategoryChanged,
                             [this](Sink* sink) { categoryChanged.push_back(sink); }),
        };
    }
    SignalLog(const SignalLog&) = delete;
    SignalLog& operator=(const SignalLog&) = delete;
    ~SignalLog()
    {
        for (const auto& connection : connections_)
            QObject::disconnect(connection);
    }

    std::vector<Sink*> invalidated;
    std::vector<Sink*> categoryChanged;

private:
    std::vector<QMetaObject::Connection> connections_;
};

} // namespace vx::io::test
