#include "processes.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdlib>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using common::environment::isOtherProcessRunning;
using common::environment::isProcessRunning;

TEST(IsProcessRunning, OnlyLiveProcessesOfThisUserCount)
{
    EXPECT_TRUE(isProcessRunning(int(QCoreApplication::applicationPid())));
    // 0 and -1 would address process groups, never one process.
    EXPECT_FALSE(isProcessRunning(0));
    EXPECT_FALSE(isProcessRunning(-1));

    QProcess child;
    child.start(QStringLiteral("true"), {});
    ASSERT_TRUE(child.waitForStarted());
    const int pid = int(child.processId());
    ASSERT_TRUE(child.waitForFinished());
    EXPECT_FALSE(isProcessRunning(pid));
}

TEST(IsProcessRunning, AZombieHasEnded)
{
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) _exit(0);
    // Not reaped yet: the child stays a zombie until waitpid below.
    for (int i = 0; i < 200; ++i) {
        siginfo_t info{};
        if (waitid(P_PID, id_t(pid), &info, WEXITED | WNOWAIT) == 0) break;
    }
    EXPECT_FALSE(isProcessRunning(pid));
    waitpid(pid, nullptr, 0);
}

TEST(IsProcessRunning, AnotherUsersProcessDoesNotCount)
{
    if (geteuid() == 0) GTEST_SKIP() << "root may signal every process";
    EXPECT_FALSE(isProcessRunning(1));
}

TEST(IsOtherProcessRunning, SeesAChildCopyByItsExactFileName)
{
    const QString sleep = QStandardPaths::findExecutable(QStringLiteral("sleep"));
    if (sleep.isEmpty()) GTEST_SKIP() << "no sleep program";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A name longer than the 15 characters the kernel keeps as "comm".
    const QString name = QStringLiteral("vx-probe-copy-%1").arg(QCoreApplication::applicationPid());
    const QString copy = dir.filePath(name);
    ASSERT_TRUE(QFile::copy(sleep, copy));
    ASSERT_TRUE(QFile::setPermissions(copy, QFile::ReadOwner | QFile::ExeOwner));

    EXPECT_EQ(isOtherProcessRunning(name), false);
    QProcess child;
    child.start(copy, {QStringLiteral("30")});
    ASSERT_TRUE(child.waitForStarted());
    EXPECT_EQ(isOtherProcessRunning(name), true);
    EXPECT_EQ(isOtherProcessRunning(name.toUpper()), false);
    EXPECT_EQ(isOtherProcessRunning(name.left(15)), false);
    EXPECT_EQ(isOtherProcessRunning(QString()), false);
    child.kill();
    ASSERT_TRUE(child.waitForFinished());
    EXPECT_EQ(isOtherProcessRunning(name), false);
}

TEST(AppendToEnvironmentVariable, AppendsWithoutSeparator)
{
    const char* name = "VX_TEST_APPEND_VARIABLE";
    unsetenv(name);
    EXPECT_TRUE(common::environment::appendToEnvironmentVariable(name, " --first"));
    EXPECT_EQ(qgetenv(name), " --first");
    EXPECT_TRUE(common::environment::appendToEnvironmentVariable(name, "-second"));
    EXPECT_EQ(qgetenv(name), " --first-second");
    unsetenv(name);
    EXPECT_FALSE(common::environment::appendToEnvironmentVariable("", "x"));
    EXPECT_FALSE(common::environment::isHistoryWindowHidden());
}

} // namespace
