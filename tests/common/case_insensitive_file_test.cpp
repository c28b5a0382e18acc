#include "CaseInsensitiveDir.h"
#include "CaseInsensitiveFile.h"
#include "error_capture.h"
#include "file_helpers.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

using common::CaseInsensitiveDir;
using common::CaseInsensitiveFile;

using vx::test::readFile;
using vx::test::writeFile;

// Runs each test inside a fresh folder that is also the current directory,
// so relative paths can be checked to stay relative.
class CaseInsensitiveFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        previous_ = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(dir_.path()));
        ASSERT_TRUE(QDir().mkpath(QStringLiteral("data/Sub")));
        writeFile(QStringLiteral("data/File.txt"), "content");
    }
    void TearDown() override { QDir::setCurrent(previous_); }

    QString root() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
    QString previous_;
};

TEST_F(CaseInsensitiveFileTest, ResolvesEachPartToItsOnDiskSpelling)
{
    EXPECT_EQ(CaseInsensitiveFile::resolvePath("DATA/file.TXT", ""), "data/File.txt");
    EXPECT_EQ(CaseInsensitiveFile::resolvePath("Data/SUB", ""), "data/Sub");
    EXPECT_EQ(CaseInsensitiveFile::resolvePath("data/file.txt", root()), root() + "/data/File.txt");
    EXPECT_EQ(CaseInsensitiveFile::resolvePath(root() + "/DATA/FILE.txt", ""),
              root() + "/data/File.txt");
    EXPECT_EQ(CaseInsensitiveFile::resolvePath("", ""), "");
}

TEST_F(CaseInsensitiveFileTest, PathWithoutMatchComesBackAsGiven)
{
    for (const char* path : {"DATA/missing.txt", "DATA//file.txt", "DATA/../data/file.txt",
                             "DATA\\file.txt", "DATA/file.txt/deeper"}) {
        EXPECT_EQ(CaseInsensitiveFile::resolvePath(path, ""), path) << path;
    }
}

TEST_F(CaseInsensitiveFileTest, BackslashIsAnOrdinaryNameCharacter)
{
    writeFile(QStringLiteral("data/a\\b.txt"), "x");
    EXPECT_EQ(CaseInsensitiveFile::resolvePath("DATA/A\\B.TXT", ""), "data/a\\b.txt");
}

TEST_F(CaseInsensitiveFileTest, ResolvedDirectoriesAreCached)
{
    ASSERT_TRUE(QDir().mkpath(QStringLiteral("cached")));
    EXPECT_EQ(CaseInsensitiveFile::resolvePath("CACHED", ""), "cached");
    // A twin would make a fresh walk ambiguous; the stored directory answers first.
    ASSERT_TRUE(QDir().mkpath(QStringLiteral("Cached")));
    EXPECT_EQ(CaseInsensitiveFile::resolvePath("CACHED", ""), "cached");
    EXPECT_THROW(CaseInsensitiveFile::resolvePath("cACHED", ""),
                 common::exc::AmbiguousPathException);
}

TEST_F(CaseInsensitiveFileTest, CaseTwinsResolveExactlyAndRefuseAmbiguousSpellings)
{
    ASSERT_TRUE(QDir().mkpath(QStringLiteral("Foo")));
    ASSERT_TRUE(QDir().mkpath(QStringLiteral("foo")));
    writeFile(QStringLiteral("Foo/x.txt"), "upper");
    writeFile(QStringLiteral("foo/x.txt"), "lower");

    EXPECT_EQ(CaseInsensitiveFile::resolvePath("Foo/X.TXT", ""), "Foo/x.txt");
    EXPECT_EQ(CaseInsensitiveFile::resolvePath("foo/X.txt", ""), "foo/x.txt");
    try {
        CaseInsensitiveFile::resolvePath("FOO/x.txt", "");
        FAIL() << "an ambiguous spelling must be refused";
    } catch (const common::exc::Exception& e) {
        EXPECT_STREQ(e.what(), "ambiguous path on case-sensitive filesystem");
    }

    vx::test::ErrorCapture errors;
    CaseInsensitiveFile file(QStringLiteral("FOO/x.txt"));
    EXPECT_FALSE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(errors.texts(),
              std::vector<QString>{"ambiguous path on case-sensitive filesystem\n"});

    CaseInsensitiveFile exact(QStringLiteral("foo/X.TXT"));
    ASSERT_TRUE(exact.open(QIODevice::ReadOnly));
    EXPECT_EQ(exact.readAll(), "lower");
}

TEST_F(CaseInsensitiveFileTest, OpeningANameThatDiffersOnlyInCaseOpensTheExistingFile)
{
    CaseInsensitiveFile file(QStringLiteral("data/FILE.TXT"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Append));
    EXPECT_EQ(file.fileName(), "data/File.txt");
    file.write("+more");
    file.close();
    EXPECT_EQ(readFile(QStringLiteral("data/File.txt")), "content+more");
    EXPECT_FALSE(QFile::exists(QStringLiteral("data/FILE.TXT")));
}

TEST_F(CaseInsensitiveFileTest, OperationsOnAnOpenFileKeepItOpen)
{
    CaseInsensitiveFile file(QStringLiteral("Data/File.TXT"));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    EXPECT_TRUE(file.resize(3));
    EXPECT_TRUE(file.isOpen());
    EXPECT_TRUE(file.permissions().testFlag(QFileDevice::ReadOwner));
    file.close();
    EXPECT_EQ(readFile(QStringLiteral("data/File.txt")), "con");
}

TEST_F(CaseInsensitiveFileTest, StaticFormsResolveOnlyTheExistingName)
{
    EXPECT_TRUE(CaseInsensitiveFile::exists(QStringLiteral("DATA/FILE.TXT")));
    EXPECT_FALSE(CaseInsensitiveFile::exists(QStringLiteral("DATA/NONE.TXT")));
    EXPECT_TRUE(CaseInsensitiveFile::copy("DATA/FILE.TXT", "Copy.TXT"));
    EXPECT_EQ(readFile(QStringLiteral("Copy.TXT")), "content");
    EXPECT_TRUE(CaseInsensitiveFile::rename("copy.txt", "Renamed.txt"));
    EXPECT_TRUE(QFile::exists(QStringLiteral("Renamed.txt")));
    EXPECT_TRUE(CaseInsensitiveFile::remove(QStringLiteral("RENAMED.TXT")));
    EXPECT_FALSE(QFile::exists(QStringLiteral("Renamed.txt")));
}

TEST_F(CaseInsensitiveFileTest, DirectoryResolvesItsPathAndNamesInside)
{
    // A relative directory: the resolved names must not be read below it twice.
    CaseInsensitiveDir dir(QStringLiteral("DATA"));
    EXPECT_TRUE(dir.exists());
    EXPECT_EQ(dir.path(), "data");
    EXPECT_TRUE(dir.exists(QStringLiteral("FILE.TXT")));
    EXPECT_FALSE(dir.exists(QStringLiteral("none.txt")));
    EXPECT_EQ(dir.entryList(QDir::Files), QStringList{"File.txt"});

    EXPECT_TRUE(dir.rename(QStringLiteral("file.TXT"), QStringLiteral("New.TXT")));
    EXPECT_TRUE(QFile::exists(QStringLiteral("data/New.TXT")));
    EXPECT_TRUE(dir.remove(QStringLiteral("NEW.txt")));
    EXPECT_TRUE(dir.rmdir(QStringLiteral("sub")));
    EXPECT_TRUE(dir.isEmpty());
    EXPECT_EQ(dir[5], QString());
}

TEST_F(CaseInsensitiveFileTest, ProbeFindsThisFileSystemCaseSensitiveAndCleansUp)
{
    EXPECT_TRUE(common::isCaseSensitiveDirectory(root()));
    EXPECT_FALSE(QFile::exists(root() + "/.vx_cins"));
    EXPECT_FALSE(QFile::exists(root() + "/.Vx_cins"));
    try {
        common::isCaseSensitiveDirectory(root() + "/no/such/folder");
        FAIL() << "a folder that cannot take the probe file must be refused";
    } catch (const common::exc::CaseProbeException& e) {
        EXPECT_STREQ(e.what(), "cannot create temporary lower case file");
    }
}

TEST(JoinPath, JoinsWithOneSlashUnlessAPartIsEmpty)
{
    const struct { const char* first; const char* second; const char* joined; } cases[] = {
        {"", "b", "b"}, {"a", "", "a"}, {"", "", ""}, {"a", "b", "a/b"},
        {"/x/y", "z.txt", "/x/y/z.txt"}, {"a/", "b", "a//b"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(common::joinPath(c.first, c.second), c.joined) << c.first << " + " << c.second;
    }
}

TEST(AbbreviatePath, KeepsShortTextsAndShortensLongOnes)
{
    const struct { const char* text; int maxLength; const char* shown; } cases[] = {
        {"abcde", 10, "abcde"},
        {"abcd/efgh/ijkl/mnopq", 10, "mnopq"},                 // 20 characters, three "/"
        {"abcdefghijklmnopqrst", 10, "... efghijklmnopqrst"}, // 20 characters, no "/"
        {"abcdefghij", 10, "... abcdefghij"},                 // not shorter than the maximum
        {"abcdefghi/", 10, ""},                               // the last part is empty
        {"abcdefghi", 10, "abcdefghi"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(common::abbreviatePath(c.text, c.maxLength), c.shown) << c.text;
    }
}

// The marker, placed so that it ends `end` bytes after the search start
// (position 7), with a false start before it when there is room.
QByteArray streamWithMarkerEndingAt(int end)
{
    const QByteArray marker(common::kStreamMarker.data(), qsizetype(common::kStreamMarker.size()));
    const QByteArray falseStart =
        end >= 2 * marker.size() ? marker.left(marker.size() - 1) : QByteArray();
    const QByteArray filler(end - marker.size() - falseStart.size(), 'x');
    return QByteArray(7, 'p') + falseStart + filler + marker + QByteArray(10, 'y');
}

TEST(FindStreamMarker, SearchesTheNext5000Bytes)
{
    for (const int end : {15, 100, 5000}) {
        QByteArray data = streamWithMarkerEndingAt(end);
        QBuffer buffer(&data);
        ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
        ASSERT_TRUE(buffer.seek(7));
        EXPECT_TRUE(common::findStreamMarker(buffer)) << end;
        EXPECT_EQ(buffer.pos(), 7 + end);
    }
}

TEST(FindStreamMarker, MarkerBeyondTheLimitIsNotFoundAndPositionIsRestored)
{
    QByteArray data = streamWithMarkerEndingAt(5001);
    QBuffer buffer(&data);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    ASSERT_TRUE(buffer.seek(7));
    EXPECT_FALSE(common::findStreamMarker(buffer));
    EXPECT_EQ(buffer.pos(), 7);

    QBuffer closed;
    EXPECT_FALSE(common::findStreamMarker(closed));
}

TEST(StreamMarker, HasFifteenBytesOfZeroToFifteen)
{
    ASSERT_EQ(common::kStreamMarker.size(), 15u);
    for (const char byte : common::kStreamMarker) {
        EXPECT_GE(byte, 0);
        EXPECT_LE(byte, 15);
    }
}

} // namespace
