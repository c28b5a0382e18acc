// Path markers. Their user data and working directories are fixed at first
// use, once per process, so these tests run in a program of their own: the
// user data directory is "/srv" from the start, no working directory is set.
#include "environment_guards.h"

#include "CSettings.h"
#include "path_markers.h"

#include <gtest/gtest.h>

#include <QDir>

namespace markers = common::markers;

namespace {

const QString kApp = QStringLiteral("/opt/app");

class Markers : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Left in place: the program's settings live in its temporary home.
        CSettings::instance()->setValue(QStringLiteral("UserDataDirectory"), QStringLiteral("/srv"));
        CSettings::instance()->sync();
        ASSERT_EQ(markers::cachedUserDataDirectory(), QStringLiteral("/srv"));
        ASSERT_TRUE(markers::cachedWorkingDirectory().isEmpty());
    }

    static QByteArray inContent(const QString& app, const QByteArray& content)
    {
        QByteArray shortened = content;
        markers::shortenPathsInContent(app, shortened);
        return shortened;
    }
};

TEST_F(Markers, APathIsShortenedAgainstTheBestDirectory)
{
    struct Case
    {
        QString app;
        QString path;
        QString expected;
    };
    const Case cases[] = {
        // Prefixes, case-sensitive; runs of "/" count as one.
        {kApp, "/opt/app/database/x.tdb", "APP_DIR/database/x.tdb"},
        {kApp, "/opt//app/database/x.tdb", "APP_DIR/database/x.tdb"},
        {kApp, "/srv/scripts/a.vxs", "USER_DIR/scripts/a.vxs"},
        // Shared leading parts, compared ignoring case, give a relative form.
        {kApp, "/opt/other/a.txt", "APP_DIR/BACK/other/a.txt/"},
        {kApp, "/OPT/APP/x.txt", "APP_DIR/x.txt/"},
        {kApp, "/home/me/f", "APP_DIR/BACK/BACK/home/me/f/"},
        // The score is the directory's part count: "/srv" (2) beats "/opt" (2)
        // on a tie and loses to "/opt/app" (3); a trailing "/" is one part more.
        {"/opt", "/home/f", "USER_DIR/BACK/home/f/"},
        {"/opt/app/", "/home/f", "APP_DIR/BACK/BACK/BACK/home/f/"},
        // Nothing shared: the path comes back exactly as passed.
        {kApp, "rel//a.txt", "rel//a.txt"},
        {QString(), "data\\x.txt", "data\\x.txt"},
        {kApp, QString(), QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(markers::shortenPath(c.app, c.path), c.expected)
            << c.app.toStdString() << " | " << c.path.toStdString();
}

TEST_F(Markers, TheTemporaryDirectoryComesBeforeUserAndWorkingDirectories)
{
    const QString temp = QDir::tempPath();
    EXPECT_EQ(markers::shortenPath(kApp, temp + QStringLiteral("/vx/run.log")), QStringLiteral("TEMP_DIR/vx/run.log"));
    // The application directory is tested first.
    EXPECT_EQ(markers::shortenPath(temp, temp + QStringLiteral("/a")), QStringLiteral("APP_DIR/a"));
}

TEST_F(Markers, ParentStepsScoreTheDirectorysParts)
{
    const QStringList parts = QStringLiteral("/data/x.txt").split(QLatin1Char('/'));
    const markers::ParentSteps steps = markers::shortenByParentSteps(parts, QStringLiteral("/programs/app"), "APP_DIR");
    EXPECT_EQ(steps.score, 3);
    EXPECT_EQ(steps.text, QStringLiteral("APP_DIR/BACK/BACK/data/x.txt/"));

    EXPECT_EQ(markers::shortenByParentSteps(parts, QString(), "APP_DIR").score, 0);
    const markers::ParentSteps unrelated =
        markers::shortenByParentSteps(QStringList{"data", "x.txt"}, QStringLiteral("/programs/app"), "APP_DIR");
    EXPECT_EQ(unrelated.score, 0);
    EXPECT_TRUE(unrelated.text.isEmpty());
}

TEST_F(Markers, ContentLosesWholeDirectoriesThenTheirAncestors)
{
    EXPECT_EQ(inContent(kApp, "load /opt/app/preset/a.txt\nread /opt/other/a.txt x/y\n"),
              "load APP_DIR/preset/a.txt\nread APP_DIR/BACK/other/a.txt x/y\n");
    EXPECT_EQ(inContent(kApp, "open /srv/projects/p.vxs"), "open USER_DIR/projects/p.vxs");
    // The ancestor steps of a deeper directory.
    EXPECT_EQ(inContent(QStringLiteral("/d/programs/app"), "/d/programs/other /d/data/b.txt"),
              "APP_DIR/BACK/other APP_DIR/BACK/BACK/data/b.txt");
    // Other letter case, separators on their own and the bare root stay.
    EXPECT_EQ(inContent(kApp, "/OPT/APP/x and a / b and /"), "/OPT/APP/x and a / b and /");
    EXPECT_EQ(inContent(QString(), "/opt/app/x"), "/opt/app/x");
}

TEST_F(Markers, LaterChangesOfTheUserDataDirectoryAreIgnored)
{
    const vx::test::UserDataSetting changed(QStringLiteral("/home/bob/data"));
    EXPECT_EQ(markers::cachedUserDataDirectory(), QStringLiteral("/srv"));
    EXPECT_EQ(markers::shortenPath(kApp, QStringLiteral("/home/bob/data/x")), QStringLiteral("APP_DIR/BACK/BACK/home/bob/data/x/"));
    EXPECT_EQ(inContent(kApp, "/home/bob/data/x /srv/y"), "/home/bob/data/x USER_DIR/y");
}

} // namespace
