#include "io/category.h"
#include "io/file_sink.h"
#include "io/sink_exceptions.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <memory>

namespace vx::io::test {
namespace {

// "; touched @2025-01-02T13:05:09.042\n": local time, milliseconds, no zone.
const QString kStamp = QStringLiteral(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}\n)");

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Asserts that `text` matches `pattern` as a whole.
void expectMatches(const QByteArray& text, const QString& pattern)
{
    const QRegularExpression re(QRegularExpression::anchoredPattern(pattern));
    EXPECT_TRUE(re.match(QString::fromUtf8(text)).hasMatch()) << text.toStdString();
}

class FileSinkTest : public ::testing::Test
{
protected:
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    QTemporaryDir dir;
};

TEST_F(FileSinkTest, AppendsBetweenTouchedAndClosedLines)
{
    const QString file = path("log.txt");
    {
        QFile existing(file);
        ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
        existing.write("old\n");
    }
    auto sink = std::make_unique<FileSink>("log", file);
    expectMatches(contents(file), "old\n; touched @" + kStamp);

    sink->setCategory(Message);
    sink->lockedWrite(Message, QStringLiteral("größe "));
    sink->lockedWrite(Message, QStringLiteral("1"));
    sink->lockedWrite(Warning, QStringLiteral("not in the mask"));
    sink->lockedNewLine(Warning);
    sink->lockedNewLine(Message); // flushes: no close needed to see the text
    expectMatches(contents(file), "old\n; touched @" + kStamp + "größe 1\n");

    sink.reset();
    expectMatches(contents(file), "old\n; touched @" + kStamp + "größe 1\n; closed @" + kStamp);
}

TEST_F(FileSinkTest, ForeignDeviceIsNeitherClosedNorStamped)
{
    const QString file = path("foreign.txt");
    QFile device(file);
    {
        FileSink sink("foreign", &device);
        EXPECT_TRUE(device.isOpen());
        EXPECT_EQ(sink.fileName(), file);
        sink.setCategory(AllCategories);
        sink.lockedWrite(Error, QStringLiteral("kept"));
        sink.lockedFlush(Error);
    }
    EXPECT_TRUE(device.isOpen());
    device.close();
    expectMatches(contents(file), "; touched @" + kStamp + "kept");

    // Once owned, the sink closes and deletes the device itself.
    auto* owned = new QFile(file);
    {
        FileSink sink("owned", owned);
        sink.takeOwnership();
    }
    expectMatches(contents(file), "; touched @" + kStamp + "kept; touched @" + kStamp + "; closed @" + kStamp);
}

TEST_F(FileSinkTest, UnopenableFileRaisesWithNameAndReason)
{
    const QString file = path("missing/log.txt");
    try {
        FileSink sink("bad", file);
        FAIL() << "no exception";
    } catch (const common::exc::FileSinkOpenFileError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Can not open file '" + file.toStdString() + "' for output (No such file or directory).");
    }
}

TEST_F(FileSinkTest, ReplacingTheFile)
{
    const QString first = path("first.txt");
    const QString second = path("second.txt");
    FileSink sink("switch", first);
    sink.setCategory(Message);

    EXPECT_TRUE(sink.setFile(second));
    expectMatches(contents(first), "; touched @" + kStamp + "; closed @" + kStamp);
    EXPECT_EQ(sink.fileName(), second);
    EXPECT_TRUE(sink.reopen()); // already open: one more touched line
    expectMatches(contents(second), "; touched @" + kStamp + "; touched @" + kStamp);

    EXPECT_FALSE(sink.setFile(path("missing/x.txt")));
    EXPECT_TRUE(sink.isValid()); // holds the unopened file
    EXPECT_FALSE(sink.reopen());
    sink.lockedWrite(Message, QStringLiteral("dropped"));
    sink.lockedNewLine(Message);

    ASSERT_TRUE(sink.setDevice(nullptr));
    EXPECT_FALSE(sink.isValid());
    EXPECT_FALSE(sink.reopen());
    EXPECT_TRUE(sink.fileName().isEmpty());
    EXPECT_TRUE(sink.close());
}

} // namespace
} // namespace vx::io::test
