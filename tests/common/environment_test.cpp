// The settings store and the catalogue of well-known folders.
#include "environment_guards.h"

#include "CSettings.h"
#include "environment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

namespace env = common::environment;

namespace {

TEST(SettingsStore, IsOneIniFileUnderTheHome)
{
    CSettings* store = CSettings::instance();
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store, CSettings::instance());
    EXPECT_EQ(store->format(), QSettings::NativeFormat);
    EXPECT_EQ(store->organizationName(), QStringLiteral("Vantrel"));
    EXPECT_EQ(store->applicationName(), QStringLiteral("vx_gui.60"));

    const vx::test::UserDataSetting setting(QStringLiteral("/srv/some/where"));
    const QString file = store->fileName();
    EXPECT_TRUE(file.startsWith(QDir::homePath() + QLatin1Char('/'))) << file.toStdString();
    ASSERT_TRUE(QFileInfo::exists(file));
    // Another reader of the same INI file (the windowed program) sees the value.
    QSettings ini(file, QSettings::IniFormat);
    EXPECT_EQ(ini.value(QStringLiteral("UserDataDirectory")).toString(), QStringLiteral("/srv/some/where"));
}

class Folders : public ::testing::Test
{
protected:
    QTemporaryDir temp;
    const QString app = temp.path() + QStringLiteral("/app");
    const QString user = temp.path() + QStringLiteral("/user");
    vx::test::ApplicationDirectory appGuard{app};
    vx::test::UserDataSetting userGuard{user};
};

TEST_F(Folders, SinglePathsFollowTheCatalogue)
{
    struct Case
    {
        int kind;
        const char* application; // relative to the application directory, nullptr for none
        const char* userData;    // relative to the user data directory, nullptr for none
    };
    const Case cases[] = {
        {env::Root, "/", "/"},
        {env::Database, "/database", "/database"},
        {env::Thermodynamic, "/database/thermodynamic", "/database/thermodynamic"},
        {env::Diffusion, "/database/diffusion", "/database/diffusion"},
        {env::Physical, "/database/physical", "/database/physical"},
        {env::Include, "/include", nullptr},
        {env::Preset, "/preset", "/preset"},
        {env::Scripts, "/scripts", "/scripts"},
        {env::FrameScripts, "/scripts/frame_scripts", "/scripts/frame_scripts"},
        {env::ScriptMenu, "/scripts/script_menu", "/scripts/script_menu"},
        {env::Examples, "/scripts/script_menu/Examples", "/scripts/script_menu/Examples"},
        {env::Keys, "/keys", "/keys"},
        {env::Log, "/log", "/log"},
        {env::Projects, nullptr, "/projects"},
        {env::Modules, "/modules", "/modules"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(env::applicationSubDirectory(c.kind), c.application ? app + QLatin1String(c.application) : QString());
        EXPECT_EQ(env::userDataSubDirectory(c.kind), c.userData ? user + QLatin1String(c.userData) : QString());
        EXPECT_EQ(env::primarySubDirectory(c.kind), env::applicationSubDirectory(c.kind));
        EXPECT_TRUE(env::secondarySubDirectory(c.kind).isEmpty());
        const QString data = env::dataSubDirectory(c.kind);
        EXPECT_EQ(data, c.userData ? user + QLatin1String(c.userData) : app + QLatin1String(c.application));
    }
}

TEST_F(Folders, SeparatorRunsCollapseSoATrailingSlashChangesNothing)
{
    const QStringList plain = env::userDataSubDirectories();
    ASSERT_EQ(plain.size(), 14);
    for (const QString& spelling : {user + QStringLiteral("/"), user + QStringLiteral("//"),
                                    temp.path() + QStringLiteral("//user")}) {
        const vx::test::UserDataSetting trailing(spelling);
        EXPECT_EQ(env::userDataSubDirectories(), plain) << spelling.toStdString();
        EXPECT_EQ(env::userDataSubDirectory(env::Root), user + QStringLiteral("/"));
    }
}

TEST_F(Folders, UnlistedKindsHaveNoEntryAnywhere)
{
    for (const int kind : {-1, 11, 16, 99}) {
        SCOPED_TRACE(kind);
        for (const int location : {env::AppDir, env::UserDataDir, env::AppDirMarker, env::WorkingDirMarker,
                                   env::UserDirMarker})
            EXPECT_EQ(&env::Directory::lookup(kind, location), &env::Directory::none());
        EXPECT_TRUE(env::applicationSubDirectory(kind).isEmpty());
        EXPECT_TRUE(env::userDataSubDirectory(kind).isEmpty());
        EXPECT_TRUE(env::dataSubDirectory(kind).isEmpty());
        EXPECT_EQ(env::allSubDirectories(kind), QStringList{QString()});
    }
    const env::Directory& none = env::Directory::none();
    EXPECT_EQ(none.kind, -1);
    EXPECT_EQ(none.parent, &none);
    EXPECT_EQ(none.locations, 0);
}

TEST_F(Folders, EmptyUserDataFallsBackToTheApplication)
{
    const vx::test::UserDataSetting unset{QString()};
    EXPECT_TRUE(env::userDataSubDirectory(env::Preset).isEmpty());
    EXPECT_TRUE(env::userDataSubDirectories().isEmpty());
    EXPECT_EQ(env::dataSubDirectory(env::Preset), app + QStringLiteral("/preset"));
    EXPECT_EQ(env::dataSubDirectories(), env::applicationSubDirectories());
    EXPECT_EQ(env::allSubDirectories(), env::applicationSubDirectories());
}

TEST_F(Folders, RootsAreReadOnEveryCall)
{
    EXPECT_EQ(env::userDataSubDirectory(env::Log), user + QStringLiteral("/log"));
    const vx::test::UserDataSetting other(temp.path() + QStringLiteral("/other"));
    EXPECT_EQ(env::userDataSubDirectory(env::Log), temp.path() + QStringLiteral("/other/log"));
}

TEST_F(Folders, ListsKeepTheirOrderAndDropDuplicates)
{
    const QString appPreset = app + QStringLiteral("/preset");
    const QString userPreset = user + QStringLiteral("/preset");

    EXPECT_EQ(env::userDataSubDirectories({env::Include, env::Preset}), (QStringList{QString(), userPreset}));
    EXPECT_EQ(env::applicationSubDirectories({env::Preset, env::Projects, env::Preset, env::Include}),
              (QStringList{appPreset, QString(), app + QStringLiteral("/include")}));

    // Over a list of kinds the user's folders come first, for one kind the application's.
    EXPECT_EQ(env::allSubDirectories(env::DirectoryKinds{env::Preset}), (QStringList{userPreset, appPreset}));
    EXPECT_EQ(env::allSubDirectories(env::Preset), (QStringList{appPreset, userPreset}));
    EXPECT_EQ(env::applicationSubDirectories(env::Preset), QStringList{appPreset});
    EXPECT_EQ(env::userDataSubDirectories(env::Preset), QStringList{userPreset});

    const QStringList all = env::allSubDirectories();
    EXPECT_EQ(all, env::applicationSubDirectories() + env::userDataSubDirectories());
    EXPECT_EQ(all.size(), 28);
    EXPECT_EQ(all.first(), app + QStringLiteral("/"));
    EXPECT_EQ(all.last(), user + QStringLiteral("/modules"));
    EXPECT_TRUE(env::secondarySubDirectories().isEmpty());
    EXPECT_TRUE(env::secondarySubDirectories(env::Preset).isEmpty());
    EXPECT_TRUE(env::secondarySubDirectories({env::Preset, env::Log}).isEmpty());

    // One folder for both locations appears once.
    const vx::test::UserDataSetting same(app);
    EXPECT_EQ(env::allSubDirectories(env::Preset), QStringList{appPreset});
}

TEST_F(Folders, EntriesNameTheLocationsOfAKind)
{
    const std::vector<env::Directory> projects = env::directoryEntries(env::Projects);
    ASSERT_EQ(projects.size(), 2u);
    EXPECT_EQ(projects[0].kind, -1);
    EXPECT_EQ(projects[1].kind, env::Projects);
    EXPECT_EQ(projects[1].name, QStringLiteral("projects"));
    EXPECT_EQ(projects[1].parent, &env::Directory::lookup(env::Root, env::UserDataDir));

    const std::vector<env::Directory> examples = env::directoryEntries(env::Examples);
    ASSERT_EQ(examples.size(), 2u);
    EXPECT_EQ(examples[0].path(), QStringLiteral("//scripts/script_menu/Examples"));
    EXPECT_EQ(examples[1].kind, env::Examples);
}

TEST_F(Folders, AShownReportAnswersFromItsMarkerFolders)
{
    const QString work = temp.path() + QStringLiteral("/work");
    ASSERT_TRUE(QDir().mkpath(work));
    const vx::test::WorkingDirectory workGuard(work);
    const QString w = VXC_GetWorkingDirectory();
    const vx::test::ReportShown shown;

    const QString appMarker = w + QStringLiteral("/APP_DIR"), workMarker = w + QStringLiteral("/WORKING_DIR"),
                  userMarker = w + QStringLiteral("/USER_DIR");
    EXPECT_EQ(env::appDirMarkerRoot(), appMarker);
    EXPECT_EQ(env::dataSubDirectory(env::Preset), userMarker + QStringLiteral("/preset"));
    // Include exists only in the application directory, so no marker folder has it.
    EXPECT_TRUE(env::dataSubDirectory(env::Include).isEmpty());
    EXPECT_EQ(env::primarySubDirectory(env::Preset), user + QStringLiteral("/preset"));
    EXPECT_EQ(env::secondarySubDirectory(env::Preset), app + QStringLiteral("/preset"));

    const QStringList working = env::primarySubDirectories();
    ASSERT_EQ(working.size(), 13);
    EXPECT_EQ(working.first(), workMarker + QStringLiteral("/"));
    EXPECT_EQ(env::secondarySubDirectories().first(), appMarker + QStringLiteral("/"));
    EXPECT_EQ(env::dataSubDirectories().first(), userMarker + QStringLiteral("/"));
    const QStringList all = env::allSubDirectories();
    ASSERT_EQ(all.size(), 39);
    EXPECT_EQ(all[0], appMarker + QStringLiteral("/"));
    EXPECT_EQ(all[13], workMarker + QStringLiteral("/"));
    EXPECT_EQ(all[26], userMarker + QStringLiteral("/"));

    const QStringList presets{appMarker + QStringLiteral("/preset"), userMarker + QStringLiteral("/preset"),
                              workMarker + QStringLiteral("/preset")};
    EXPECT_EQ(env::allSubDirectories(env::DirectoryKinds{env::Preset, env::Preset}), presets);
    EXPECT_EQ(env::allSubDirectories(env::Preset), presets);

    const std::vector<env::Directory> entries = env::directoryEntries(env::Preset);
    ASSERT_EQ(entries.size(), 3u);
    for (const env::Directory& entry : entries) EXPECT_EQ(entry.kind, env::Preset);
    for (const env::Directory& entry : env::directoryEntries(env::Projects)) EXPECT_EQ(entry.kind, -1);
}

} // namespace
