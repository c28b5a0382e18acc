#include "io/category.h"
#include "io/dir_sink.h"
#include "io/sink_exceptions.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace vx::io::test {
namespace {

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A clock the test moves by hand.
class DirSinkTest : public ::testing::Test
{
protected:
    DirSink::Clock clock()
    {
        return [this] { return now; };
    }

    QStringList files() const { return QDir(root.path()).entryList(QDir::Files, QDir::Name); }
    QByteArray read(const QString& name) const { return contents(root.filePath(name)); }

    QTemporaryDir root;
    QDateTime now{QDate(2025, 1, 2), QTime(13, 5, 9, 42)};
};

TEST_F(DirSinkTest, FileIsNamedAfterItsStartWithoutPointsAndColons)
{
    {
        DirSink sink("dir", root.path(), clock());
        sink.setCategory(Message);
        sink.lockedWrite(Message, QStringLiteral("hello"));
        sink.lockedNewLine(Message);
        sink.lockedWrite(Warning, QStringLiteral("not in the mask"));
    }
    ASSERT_EQ(files(), QStringList{QStringLiteral("2025-01-02T13_05_09-042")});
    const QByteArray text = read(files().front());
    EXPECT_TRUE(text.startsWith("; touched @")) << text.toStdString();
    EXPECT_TRUE(text.contains("\nhello\n; closed @")) << text.toStdString();
    EXPECT_FALSE(text.contains("mask"));
}

TEST_F(DirSinkTest, MidnightStartsANewFileAtTheNextNewLine)
{
    now = QDateTime(QDate(2025, 1, 2), QTime(23, 59));
    DirSink sink("dir", root.path(), clock());
    sink.setCategory(Message);
    sink.lockedWrite(Message, QStringLiteral("late"));

    now = QDateTime(QDate(2025, 1, 3), QTime(0, 1));
    sink.lockedWrite(Message, QStringLiteral(" still today's")); // write never switches
    sink.lockedNewLine(Message);
    sink.lockedWrite(Message, QStringLiteral("early"));
    sink.lockedNewLine(Message);

    ASSERT_EQ(files(), (QStringList{QStringLiteral("2025-01-02T23_59_00-000"),
                                    QStringLiteral("2025-01-03T00_01_00-000")}));
    const QByteArray first = read(files()[0]);
    const QByteArray second = read(files()[1]);
    EXPECT_TRUE(first.contains("\nlate still today's; closed @")) << first.toStdString();
    EXPECT_TRUE(second.startsWith("; touched @")) << second.toStdString();
    EXPECT_TRUE(second.endsWith("\n\nearly\n")) << second.toStdString();
}

TEST_F(DirSinkTest, UnopenableDayFileKeepsTheOldOneAndRetries)
{
    DirSink sink("dir", root.path(), clock());
    sink.setCategory(Message);
    now = now.addDays(1);
    // A directory in the way of the new day's file.
    const QString blocked = QStringLiteral("2025-01-03T13_05_09-042");
    ASSERT_TRUE(QDir(root.path()).mkdir(blocked));

    sink.lockedWrite(Message, QStringLiteral("kept"));
    sink.lockedNewLine(Message);
    EXPECT_TRUE(read(QStringLiteral("2025-01-02T13_05_09-042")).endsWith("kept\n"));

    ASSERT_TRUE(QDir(root.path()).rmdir(blocked));
    sink.lockedFlush(Message);
    sink.lockedWrite(Message, QStringLiteral("moved on"));
    sink.lockedNewLine(Message);
    EXPECT_TRUE(read(blocked).endsWith("moved on\n"));
}

TEST_F(DirSinkTest, MissingParentsAreCreated)
{
    const QString nested = root.filePath(QStringLiteral("a/b/c"));
    DirSink sink("dir", QDir(nested), clock());
    EXPECT_TRUE(QFile::exists(nested + QStringLiteral("/2025-01-02T13_05_09-042")));
}

TEST_F(DirSinkTest, UncreatableDirectoryRaisesWithItsAbsolutePath)
{
    QFile plain(root.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    const QString below = root.filePath(QStringLiteral("plain/sub"));
    try {
        DirSink sink("dir", below, clock());
        FAIL() << "no exception";
    } catch (const common::exc::DirSinkOpenDirError& e) {
        EXPECT_EQ(std::string(e.what()), "Can not open or create directory '" + below.toStdString() + "'.");
    }
}

} // namespace
} // namespace vx::io::test
