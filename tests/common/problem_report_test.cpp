// Problem-report files: the byte layout, the writer's switches and names, and
// unpacking that stays inside its folder and never overwrites.
#include "environment_guards.h"

#include "problem_report.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtEndian>

#include <functional>

namespace report = common::report;

namespace {

using vx::test::writeFile;

// A report file built by hand: header, version and the compressed records.
QByteArray reportBytes(const std::function<void(QDataStream&)>& records, qint32 version = 1)
{
    QByteArray body;
    {
        QDataStream out(&body, QIODevice::WriteOnly);
        records(out);
    }
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.writeRawData("_VXR_\0", 6);
    out << version << qCompress(body);
    return bytes;
}

// What one unpacking gave back.
struct Unpacked
{
    bool ok = false;
    QString version, system, message, name;
    QStringList backtrace, written;
};

Unpacked unpack(const QString& reportPath, const QString& name = QString())
{
    Unpacked u;
    u.name = name;
    u.ok = report::readProblemReport(reportPath, u.version, u.system, u.backtrace, u.message, u.name, u.written);
    return u;
}

// Every path below the folder, relative to it, sorted.
QStringList tree(const QString& folder)
{
    QStringList paths;
    const QDir dir(folder);
    std::function<void(const QString&)> walk = [&](const QString& sub) {
        for (const QFileInfo& info : QDir(sub).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)) {
            paths << dir.relativeFilePath(info.filePath());
            if (info.isDir() && !info.isSymLink()) walk(info.filePath());
        }
    };
    walk(folder);
    paths.sort();
    return paths;
}

class Reports : public ::testing::Test
{
protected:
    void SetUp() override
    {
        report::setReportWriterEnabled(true);
        ASSERT_TRUE(QDir().mkpath(dir("in")));
    }
    void TearDown() override
    {
        report::setReportWriterEnabled(false);
        report::setSaveAsHook(nullptr);
    }

    QString dir(const char* relative) const { return temp.path() + QLatin1Char('/') + QLatin1String(relative); }

    QString writeReport(const char* name, const QByteArray& bytes) const
    {
        const QString path = dir(name);
        writeFile(path, bytes);
        return path;
    }

    bool write(QString& target, bool& temporary, const QString& script = QString(), const QStringList& files = {},
               const QString& dump = QString()) const
    {
        return report::writeProblemReport(QStringLiteral("/opt/app"), QStringLiteral("6.11.0"),
                                          QStringLiteral("Linux x86_64"), {QStringLiteral("f1"), QStringLiteral("f2")},
                                          script, dump, QStringLiteral("It broke."), files, target, temporary);
    }

    QTemporaryDir temp;
    // The writer's folder is the log folder of the user data directory.
    vx::test::UserDataSetting user{temp.path() + QStringLiteral("/user")};
};

TEST_F(Reports, WriterLaysOutTheRecordsAndTheReaderGetsThemBack)
{
    const QString script = dir("in/run.vxs"), file = dir("in/notes.txt"), dump = dir("in/crash.bin");
    writeFile(script, "set-temperature 1000\n");
    writeFile(file, "see /opt/app/preset\n");
    writeFile(dump, QByteArray("\x00\x01\xff dump", 8));

    QString target = dir("out");
    bool temporary = true;
    ASSERT_TRUE(write(target, temporary, script, {file, dir("in/missing.txt")}, dump)) << target.toStdString();
    EXPECT_EQ(target, dir("out.vxr"));
    EXPECT_FALSE(temporary);

    // Header: magic, version 1, the block length; the block is qCompress's form.
    const QByteArray bytes = vx::test::readFile(target);
    ASSERT_GE(bytes.size(), 14);
    EXPECT_EQ(bytes.left(10), QByteArray("_VXR_\0\0\0\0\1", 10));
    const quint32 length = qFromBigEndian<quint32>(bytes.constData() + 10);
    ASSERT_EQ(length, quint32(bytes.size() - 14));
    const QByteArray body = qUncompress(bytes.mid(14));
    EXPECT_EQ(qFromBigEndian<quint32>(bytes.constData() + 14), quint32(body.size()));

    QDataStream records(body);
    QList<qint32> kinds;
    QString text, scriptName, markedPath;
    QStringList lines;
    QByteArray scriptContent, fileContent, dumpContent;
    while (!records.atEnd()) {
        qint32 kind = 0;
        records >> kind;
        kinds << kind;
        switch (kind) {
        case 3: records >> lines; break;
        case 4: records >> scriptName >> scriptContent; break;
        case 6: records >> markedPath >> fileContent; break;
        case 7: records >> dumpContent; break;
        default: records >> text; break;
        }
        ASSERT_EQ(records.status(), QDataStream::Ok);
    }
    EXPECT_EQ(kinds, (QList<qint32>{1, 2, 3, 5, 4, 6, 7}));
    EXPECT_EQ(scriptName, QStringLiteral("run.vxs"));
    EXPECT_EQ(scriptContent, "set-temperature 1000\n");
    EXPECT_EQ(fileContent, "see APP_DIR/preset\n");
    EXPECT_EQ(markedPath, QStringLiteral("TEMP_DIR") + file.mid(QDir::tempPath().size()));
    EXPECT_EQ(dumpContent, QByteArray("\x00\x01\xff dump", 8));

    const Unpacked u = unpack(target);
    ASSERT_TRUE(u.ok) << u.name.toStdString();
    EXPECT_EQ(u.version, QStringLiteral("6.11.0"));
    EXPECT_EQ(u.system, QStringLiteral("Linux x86_64"));
    EXPECT_EQ(u.backtrace, (QStringList{"f1", "f2"}));
    EXPECT_EQ(u.message, QStringLiteral("It broke."));
    EXPECT_EQ(u.name, dir("out/run.vxs"));
    EXPECT_EQ(vx::test::readFile(u.name), "set-temperature 1000\n");
    EXPECT_EQ(vx::test::readFile(dir("out/backtrace.txt")), "f1\nf2\n");
    EXPECT_EQ(vx::test::readFile(dir("out/message.txt")), "It broke.");
    const QString unpackedFile = dir("out/") + markedPath;
    EXPECT_EQ(u.written, (QStringList{unpackedFile, dir("out/vxg.dmp")}));
    EXPECT_EQ(vx::test::readFile(unpackedFile), "see APP_DIR/preset\n");
    EXPECT_EQ(vx::test::readFile(dir("out/vxg.dmp")), QByteArray("\x00\x01\xff dump", 8));
}

TEST_F(Reports, WriterPicksItsFileName)
{
    QString target;
    bool temporary = true;
    ASSERT_TRUE(write(target, temporary));
    EXPECT_FALSE(temporary);
    const QFileInfo written(target);
    EXPECT_EQ(written.absolutePath(), temp.path() + QStringLiteral("/user/log"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^report-\\d\\d-\\d\\d-\\d{4}-\\d\\d-\\d\\d\\.vxr$"))
                    .match(written.fileName())
                    .hasMatch())
        << written.fileName().toStdString();

    // No log folder can be made under a file: a new temporary folder takes the report.
    writeFile(dir("blocker"), "x");
    const vx::test::UserDataSetting blocked(dir("blocker"));
    target.clear();
    ASSERT_TRUE(write(target, temporary));
    EXPECT_TRUE(temporary);
    EXPECT_TRUE(QFileInfo::exists(target));
    EXPECT_TRUE(target.startsWith(QDir::tempPath() + QLatin1Char('/')));
    QDir(QFileInfo(target).absolutePath()).removeRecursively();
}

TEST_F(Reports, WithoutALogFolderTheUserIsAskedForTheName)
{
    writeFile(dir("blocker"), "x");
    const vx::test::UserDataSetting blocked(dir("blocker"));
    QStringList asked;
    report::setSaveAsHook([&](const QString& title, const QString& filter, const QString&) {
        asked << title << filter;
        return dir("chosen");
    });
    QString target = QStringLiteral("given");
    bool temporary = true;
    ASSERT_TRUE(write(target, temporary));
    EXPECT_EQ(asked, (QStringList{"Save As", "Vantrel Report (*.vxr)"}));
    EXPECT_EQ(target, dir("chosen.vxr"));
    EXPECT_FALSE(temporary);
    EXPECT_TRUE(QFileInfo::exists(target));
}

TEST_F(Reports, AFailedWriteLeavesNoFile)
{
    bool temporary = false;
    QString target = dir("out.vxr");
    EXPECT_FALSE(write(target, temporary, dir("in/none.vxs")));
    EXPECT_EQ(target, QStringLiteral("could not open \"%1\"").arg(dir("in/none.vxs")));
    EXPECT_EQ(tree(temp.path()), (QStringList{"in", "user", "user/log"}));

    target = dir("no/such/folder/out.vxr");
    EXPECT_FALSE(write(target, temporary));
    EXPECT_EQ(target, QStringLiteral("could not open \"%1\"").arg(dir("no/such/folder/out.vxr")));

    // Switched off, as in the library: nothing is written, the name stays.
    report::setReportWriterEnabled(false);
    target = dir("out.vxr");
    EXPECT_FALSE(write(target, temporary));
    EXPECT_EQ(target, dir("out.vxr"));
    EXPECT_EQ(tree(temp.path()), (QStringList{"in", "user", "user/log"}));
}

TEST_F(Reports, ReaderNamesItsFolderAndChecksTheHeader)
{
    const QByteArray empty = reportBytes([](QDataStream&) {});

    Unpacked u = unpack(writeReport("report-01-02-2025.vxr", empty));
    EXPECT_TRUE(u.ok);
    EXPECT_TRUE(QFileInfo(dir("report-01-02-2025")).isDir());
    EXPECT_TRUE(u.name.isEmpty());

    u = unpack(writeReport("abc", empty));
    EXPECT_FALSE(u.ok);
    EXPECT_EQ(u.name, QStringLiteral("cannot create sub directory"));

    // The folder is made before the content is looked at.
    u = unpack(writeReport("plain.vxr", "just some text"));
    EXPECT_FALSE(u.ok);
    EXPECT_EQ(u.name, QStringLiteral("not a report file"));
    EXPECT_TRUE(QFileInfo(dir("plain")).isDir());

    u = unpack(writeReport("v2.vxr", reportBytes([](QDataStream&) {}, 2)));
    EXPECT_FALSE(u.ok);
    EXPECT_EQ(u.name, QStringLiteral("unknown version 2"));

    // A header without a block is an empty report.
    u = unpack(writeReport("bare.vxr", QByteArray("_VXR_\0\0\0\0\1", 10)));
    EXPECT_TRUE(u.ok);

    // A report that cannot be opened leaves the name alone.
    u = unpack(dir("missing.vxr"), QStringLiteral("keep"));
    EXPECT_FALSE(u.ok);
    EXPECT_EQ(u.name, QStringLiteral("keep"));
}

TEST_F(Reports, BrokenDataFails)
{
    QByteArray truncated = reportBytes([](QDataStream& r) { r << qint32(5) << QStringLiteral("message"); });
    truncated.chop(3);
    EXPECT_FALSE(unpack(writeReport("cut.vxr", truncated)).ok);

    QByteArray garbage("_VXR_\0\0\0\0\1", 10);
    garbage += QByteArray("\0\0\0\x08\0\0\0\x10garbage!", 16);
    EXPECT_FALSE(unpack(writeReport("garbage.vxr", garbage)).ok);

    // An unknown kind stops the reading; what came before stays.
    const Unpacked u = unpack(writeReport("kind.vxr", reportBytes([](QDataStream& r) {
        r << qint32(5) << QStringLiteral("first") << qint32(9) << QStringLiteral("x");
    })));
    EXPECT_FALSE(u.ok);
    EXPECT_EQ(vx::test::readFile(dir("kind/message.txt")), "first");
}

TEST_F(Reports, UnpackingNeverOverwrites)
{
    const QString path = writeReport("r.vxr", reportBytes([](QDataStream& r) {
        r << qint32(4) << QStringLiteral("s.vxs") << QByteArray("script") << qint32(5) << QStringLiteral("message")
          << qint32(6) << QStringLiteral("WORKING_DIR/a.txt") << QByteArray("report's a") << qint32(7)
          << QByteArray("dump");
    }));
    ASSERT_TRUE(QDir().mkpath(dir("r/WORKING_DIR")));
    writeFile(dir("r/WORKING_DIR/a.txt"), "mine");
    writeFile(dir("r/message.txt"), "my message");

    Unpacked u = unpack(path);
    ASSERT_TRUE(u.ok);
    EXPECT_EQ(vx::test::readFile(dir("r/WORKING_DIR/a.txt")), "mine");
    EXPECT_EQ(vx::test::readFile(dir("r/message.txt")), "my message");
    EXPECT_EQ(u.message, QStringLiteral("message"));
    EXPECT_EQ(u.written, QStringList{dir("r/vxg.dmp")});

    writeFile(dir("r/s.vxs"), "edited");
    u = unpack(path);
    ASSERT_TRUE(u.ok);
    EXPECT_EQ(u.name, dir("r/s.vxs"));
    EXPECT_EQ(vx::test::readFile(dir("r/s.vxs")), "edited");
    EXPECT_EQ(vx::test::readFile(dir("r/vxg.dmp")), "dump");
    EXPECT_TRUE(u.written.isEmpty());
}

TEST_F(Reports, MarkedPathsBecomeFoldersOfEitherSeparator)
{
    const Unpacked u = unpack(writeReport("m.vxr", reportBytes([](QDataStream& r) {
        r << qint32(6) << QStringLiteral("USER_DIRdatabase/x.tdb") << QByteArray("1");
        r << qint32(6) << QStringLiteral("USER_DIR\\BACK\\data\\x.txt\\") << QByteArray("2");
        r << qint32(6) << QStringLiteral("APP_DIR//BACK/other/a.txt/") << QByteArray("3");
    })));
    ASSERT_TRUE(u.ok);
    EXPECT_EQ(vx::test::readFile(dir("m/USER_DIR/database/x.tdb")), "1");
    EXPECT_EQ(vx::test::readFile(dir("m/USER_DIR/BACK/data/x.txt")), "2");
    EXPECT_EQ(vx::test::readFile(dir("m/APP_DIR/BACK/other/a.txt")), "3");
    EXPECT_EQ(u.written.size(), 3);
}

TEST_F(Reports, EntriesNeverLeaveTheirFolder)
{
    // A folder and a file planted as links inside the unpack folder.
    ASSERT_TRUE(QDir().mkpath(dir("outside")));
    ASSERT_TRUE(QDir().mkpath(dir("evil")));
    ASSERT_TRUE(QFile::link(dir("outside"), dir("evil/linked")));
    ASSERT_TRUE(QFile::link(dir("outside/target.txt"), dir("evil/dangling.txt")));

    const QStringList names{"../x", "..\\..\\x", "a/../../x", "/etc/x", "\\x", "C:\\x", "c:x", "//server/x",
                            "linked/x.txt", "dangling.txt"};
    const Unpacked u = unpack(writeReport("evil.vxr", reportBytes([&](QDataStream& r) {
        r << qint32(4) << QStringLiteral("../s.vxs") << QByteArray("script");
        for (const QString& name : names) r << qint32(6) << name << QByteArray("payload");
        r << qint32(6) << QStringLiteral("inside/ok.txt") << QByteArray("fine");
    })));
    ASSERT_TRUE(u.ok);
    EXPECT_TRUE(u.name.isEmpty());
    EXPECT_EQ(u.written, QStringList{dir("evil/inside/ok.txt")});
    EXPECT_EQ(tree(temp.path()), (QStringList{"evil", "evil.vxr", "evil/dangling.txt", "evil/inside",
                                              "evil/inside/ok.txt", "evil/linked", "in", "outside"}));
}

TEST_F(Reports, ALinkedUnpackFolderIsNotEntered)
{
    ASSERT_TRUE(QDir().mkpath(dir("outside")));
    ASSERT_TRUE(QFile::link(dir("outside"), dir("l")));
    const Unpacked u = unpack(writeReport("l.vxr", reportBytes([](QDataStream& r) {
        r << qint32(5) << QStringLiteral("m");
    })));
    EXPECT_FALSE(u.ok);
    EXPECT_EQ(u.name, QStringLiteral("cannot change into sub directory"));
    EXPECT_TRUE(QDir(dir("outside")).isEmpty());
}

} // namespace
