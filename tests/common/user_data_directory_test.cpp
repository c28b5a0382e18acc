// Creating and seeding the user data directory.
#include "environment_guards.h"

#include "environment.h"
#include "user_data_directory.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace env = common::environment;

namespace {

using vx::test::writeFile;

// Every path below the folder, relative to it, sorted.
QStringList tree(const QString& folder)
{
    QStringList paths;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) paths << QDir(folder).relativeFilePath(it.next());
    paths.sort();
    return paths;
}

class UserData : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(app + QStringLiteral("/preset")));
        writeFile(appTemplate, "template v1");
    }

    QString userFile(const char* name) const { return user + QStringLiteral("/preset/") + QLatin1String(name); }

    QTemporaryDir temp;
    const QString app = temp.path() + QStringLiteral("/app");
    const QString appTemplate = app + QStringLiteral("/preset/user_defaults_template.txt");
    const QString user = temp.path() + QStringLiteral("/home/") + env::defaultUserDataFolderName();
    vx::test::ApplicationDirectory appGuard{app};
    vx::test::UserDataSetting userGuard{user};
};

TEST_F(UserData, CreatesEveryFolderAndSeedsTheUserDefaults)
{
    EXPECT_EQ(env::defaultUserDataFolderName(), QStringLiteral("VantrelUserData"));
    EXPECT_FALSE(env::userDataDirectoryExists());
    ASSERT_TRUE(env::createUserDataDirectory(false));
    EXPECT_TRUE(env::userDataDirectoryExists());
    EXPECT_EQ(tree(user), (QStringList{"database", "database/diffusion", "database/physical",
                                       "database/thermodynamic", "keys", "log", "modules", "preset",
                                       "preset/user_defaults.txt", "projects", "scripts", "scripts/frame_scripts",
                                       "scripts/script_menu", "scripts/script_menu/Examples"}));
    EXPECT_EQ(vx::test::readFile(userFile("user_defaults.txt")), "template v1");
}

TEST_F(UserData, SeedingNeverTouchesTheUsersOwnDefaults)
{
    ASSERT_TRUE(env::createUserDataDirectory(false));
    writeFile(userFile("user_defaults.txt"), "mine");

    // The second call adds a template beside the user's file, the third changes nothing.
    ASSERT_TRUE(env::createUserDataDirectory(false));
    EXPECT_EQ(vx::test::readFile(userFile("user_defaults_template.txt")), "template v1");
    writeFile(appTemplate, "template v2");
    ASSERT_TRUE(env::createUserDataDirectory(false));
    EXPECT_EQ(vx::test::readFile(userFile("user_defaults_template.txt")), "template v1");

    // Force renews the template copy only.
    ASSERT_TRUE(env::createUserDataDirectory(true));
    EXPECT_EQ(vx::test::readFile(userFile("user_defaults_template.txt")), "template v2");
    EXPECT_EQ(vx::test::readFile(userFile("user_defaults.txt")), "mine");
}

TEST_F(UserData, ForceWithoutUserDefaultsSeedsThemAndDropsTheTemplate)
{
    ASSERT_TRUE(QDir().mkpath(user + QStringLiteral("/preset")));
    writeFile(userFile("user_defaults_template.txt"), "old template");
    ASSERT_TRUE(env::createUserDataDirectory(true));
    EXPECT_EQ(vx::test::readFile(userFile("user_defaults.txt")), "template v1");
    EXPECT_FALSE(QFile::exists(userFile("user_defaults_template.txt")));
}

TEST_F(UserData, AMissingTemplateFailsAfterTheFolders)
{
    ASSERT_TRUE(QFile::remove(appTemplate));
    EXPECT_FALSE(env::createUserDataDirectory(false));
    EXPECT_TRUE(QDir(user + QStringLiteral("/scripts/script_menu/Examples")).exists());
    EXPECT_FALSE(QFile::exists(userFile("user_defaults.txt")));
}

TEST_F(UserData, AFileNamedByTheSettingIsNoDirectory)
{
    const QString file = temp.path() + QStringLiteral("/plain.txt");
    writeFile(file, "x");
    const vx::test::UserDataSetting setting(file);
    EXPECT_FALSE(env::userDataDirectoryExists());
    EXPECT_FALSE(env::createUserDataDirectory(false));
    EXPECT_EQ(vx::test::readFile(file), "x");
}

TEST_F(UserData, AnEmptySettingCreatesNothing)
{
    const vx::test::UserDataSetting setting{QString()};
    const QStringList before = tree(temp.path());
    // Composed from an empty root, the folders would land at the file-system root.
    const bool rootHadDatabase = QFileInfo::exists(QStringLiteral("/database"));
    EXPECT_FALSE(env::userDataDirectoryExists());
    EXPECT_FALSE(env::createUserDataDirectory(true));
    EXPECT_EQ(tree(temp.path()), before);
    EXPECT_EQ(QFileInfo::exists(QStringLiteral("/database")), rootHadDatabase);
}

TEST_F(UserData, SetUserDataDirectoryStoresTheSetting)
{
    env::setUserDataDirectory(QStringLiteral("/srv/elsewhere"));
    EXPECT_EQ(env::userDataDirectory(), QStringLiteral("/srv/elsewhere"));
    env::setUserDataDirectory(user);
    EXPECT_EQ(env::userDataDirectory(), user);
}

} // namespace
