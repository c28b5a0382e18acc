#include "RememberedQFile.h"
#include "ThreadPool.h"
#include "remembered_files.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// The list is process-wide; each test looks only at names under its own folder.
QStringList recordedUnder(const QString& folder)
{
    QStringList names = rememberedFiles();
    names.removeIf([&](const QString& name) { return !name.startsWith(folder); });
    return names;
}

TEST(RememberedFiles, WorkspaceScriptsAreNeverRecordedByTheirEnding)
{
    const struct { const char* name; bool recorded; } cases[] = {
        {"/w1/autoopen.vxs", false},
        {"/w1/autonew.vxs", false},
        {"/w1/myautoopen.vxs", false}, // only the end of the name counts
        {"/w1/AUTOOPEN.VXS", true},    // the patterns are case-sensitive
        {"/w1/autoopen.vxs.bak", true},
        {"/w1/autoopenXvxs", false},   // "." stands for any character
    };
    for (const auto& c : cases) {
        const RememberedQFile file(QString::fromLatin1(c.name));
        EXPECT_EQ(file.fileName(), c.name);
        EXPECT_EQ(rememberedFiles().contains(c.name), c.recorded) << c.name;
    }
}

TEST(RememberedFiles, NamesAreKeptOnceAndForgettingRemovesThemAll)
{
    rememberFile("/w2/a.tdb");
    rememberFile("/w2/b.tdb");
    { const RememberedQFile again("/w2/a.tdb"); }
    rememberFile("/w2/A.tdb");
    EXPECT_EQ(recordedUnder("/w2/"), (QStringList{"/w2/a.tdb", "/w2/b.tdb", "/w2/A.tdb"}));

    forgetRememberedFile("/w2/a.tdb");
    EXPECT_EQ(recordedUnder("/w2/"), (QStringList{"/w2/b.tdb", "/w2/A.tdb"}));
    forgetRememberedFile("/w2/not-there.tdb");
    EXPECT_EQ(recordedUnder("/w2/").size(), 2);
}

TEST(RememberedFiles, ClosingAWorkspaceKeepsLogsAndDefaultsInOrder)
{
    for (const char* name : {"/w3/work.vxs", "/w3/log/vx_log_240101_1200.txt", "/w3/x.tdb",
                             "/w3/app/preset/defaults.txt", "/w3/vx_log.csv",
                             "/w3/user/preset/user_defaults.txt", "/w3/defaults.txt.old"}) {
        rememberFile(name);
    }
    pruneRememberedFilesOnWorkspaceClose();
    EXPECT_EQ(recordedUnder("/w3/"),
              (QStringList{"/w3/log/vx_log_240101_1200.txt", "/w3/app/preset/defaults.txt",
                           "/w3/user/preset/user_defaults.txt"}));
}

TEST(ThreadPool, IsOnePoolOfAtMost128Threads)
{
    EXPECT_EQ(&ThreadPool::instance(), &ThreadPool::instance());
    EXPECT_EQ(ThreadPool::instance().maxThreadCount(), 128);
    EXPECT_TRUE(ThreadPool::instance().waitForDone(0));
}

} // namespace
