#include "shared_memory.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QStringList>

#include <algorithm>
#include <cstring>

namespace {

// Collects the critical log lines while it lives.
class CriticalLog
{
public:
    CriticalLog() { previous_ = qInstallMessageHandler(&CriticalLog::handle); }
    CriticalLog(const CriticalLog&) = delete;
    CriticalLog& operator=(const CriticalLog&) = delete;
    ~CriticalLog()
    {
        qInstallMessageHandler(previous_);
        lines().clear();
    }

    static QStringList& lines()
    {
        static QStringList collected;
        return collected;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext&, const QString& text)
    {
        if (type == QtCriticalMsg) lines().append(text);
    }

    QtMessageHandler previous_ = nullptr;
};

// Blocks outlive a crashed test run only until the system is restarted; a
// per-process name keeps runs apart.
QByteArray uniqueName(const char* tag)
{
    const qint64 pid = QCoreApplication::applicationPid();
    return QByteArray("vx-test-") + tag + '-' + QByteArray::number(pid);
}

bool allZero(const void* data, int size)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    return std::all_of(bytes, bytes + size, [](unsigned char b) { return b == 0; });
}

TEST(SharedMemory, SecondOpenSeesTheSameZeroedBlock)
{
    const QByteArray name = uniqueName("shared");
    const common::SharedMemoryView first = common::openSharedMemory(name.constData(), 16);
    ASSERT_NE(first.data, nullptr);
    ASSERT_NE(first.handle, nullptr);
    EXPECT_TRUE(allZero(first.data, 16));
    std::memcpy(first.data, "port", 4);

    const common::SharedMemoryView second = common::openSharedMemory(name.constData(), 8);
    ASSERT_NE(second.data, nullptr);
    EXPECT_EQ(std::memcmp(second.data, "port", 4), 0);
    const common::SharedMemoryView same = common::openSharedMemory(name.constData(), 16);
    ASSERT_NE(same.data, nullptr);

    common::releaseSharedMemory(second.data, second.handle);
    common::releaseSharedMemory(same.data, same.handle);
    common::releaseSharedMemory(first.data, first.handle);

    // Gone with its last holder: opening again creates a fresh, zeroed block.
    const common::SharedMemoryView fresh = common::openSharedMemory(name.constData(), 16);
    ASSERT_NE(fresh.data, nullptr);
    EXPECT_TRUE(allZero(fresh.data, 16));
    common::releaseSharedMemory(fresh.data, fresh.handle);
}

TEST(SharedMemory, FailuresAreLoggedAndGiveNullViews)
{
    const QByteArray name = uniqueName("small");
    const common::SharedMemoryView block = common::openSharedMemory(name.constData(), 16);
    ASSERT_NE(block.data, nullptr);

    CriticalLog log;
    const common::SharedMemoryView larger = common::openSharedMemory(name.constData(), 32);
    EXPECT_EQ(larger.data, nullptr);
    EXPECT_EQ(larger.handle, nullptr);
    const common::SharedMemoryView unnamed = common::openSharedMemory("", 16);
    EXPECT_EQ(unnamed.data, nullptr);
    EXPECT_EQ(unnamed.handle, nullptr);
    ASSERT_EQ(CriticalLog::lines().size(), 2);
    EXPECT_EQ(CriticalLog::lines().at(0), "Cannot map shared memory " + QString::fromLatin1(name));
    EXPECT_EQ(CriticalLog::lines().at(1).trimmed(), "Cannot open/create shared memory");

    // A null view only gives the handle back; nothing at all is safe too.
    common::releaseSharedMemory(nullptr, block.handle);
    common::releaseSharedMemory(nullptr, nullptr);
}

} // namespace
