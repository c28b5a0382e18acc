// Where OpenDatabaseFile looks for a file the user names.

#include "reader_support.h"

#include "database/CVXDataMgr.h"
#include "database/database_search.h"
#include "app/CVX_coreApp.h"

#include "common/environment.h"
#include "common/user_data_directory.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace {

// An application and a user data directory of their own for each test.
class DatabaseSearch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        savedApp_ = CVX_coreApp::instance().GetApplicationDirectory();
        savedUser_ = common::environment::userDataDirectory();
        ASSERT_TRUE(CVX_coreApp::instance().SetApplicationDirectory(root_.filePath("app")));
        common::environment::setUserDataDirectory(root_.filePath("user"));
    }

    void TearDown() override
    {
        if (!savedApp_.isEmpty()) CVX_coreApp::instance().SetApplicationDirectory(savedApp_);
        common::environment::setUserDataDirectory(savedUser_);
    }

    // Creates an empty database file below the root ("app/..." or "user/...").
    QString Place(const QString& relative)
    {
        const QString path = root_.filePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        vx::test::writeFile(path, vx::test::kSmallDatabase);
        return path;
    }

    QString Found(const QString& name, int kind = CVXDataMgr::Thermodynamic)
    {
        const QString found = vx::database::findDatabaseFile(name, kind);
        return found.isEmpty() ? QString() : QDir(root_.path()).relativeFilePath(found);
    }

    QTemporaryDir root_;
    QString savedApp_;
    QString savedUser_;
};

TEST_F(DatabaseSearch, CandidatesInOrder)
{
    struct Case
    {
        const char* placed; // below the root
        const char* name;   // as typed
        int kind;
    };
    const Case cases[] = {
        {"user/database/thermodynamic/steel", "steel.tdb", 1},           // base
        {"user/database/thermodynamic/steel.tdb", "steel.tdb", 1},       // base + extension
        {"user/database/thermodynamic/examples/steel", "steel.tdb", 1},  // examples/base
        {"user/database/thermodynamic/examples/steel.tdb", "steel.tdb", 1},
        {"app/database/thermodynamic/steel.tdb", "steel.tdb", 1},
        {"app/database/thermodynamic/examples/steel.tdb", "steel.tdb", 1},
        {"app/database/diffusion/mob.ddb", "mob.ddb", 2},
        {"app/database/physical/phys.pdb", "phys.pdb", 3},
        {"app/database/thermodynamic/Mixed.TDB", "mixed.tdb", 1},          // any case
        {"app/database/thermodynamic/sub.dir/x.tdb", "sub.dir/x.tdb", 1},  // a "." in a folder is no extension
    };
    for (const Case& c : cases) {
        QTemporaryDir fresh;
        ASSERT_TRUE(CVX_coreApp::instance().SetApplicationDirectory(QDir(fresh.path()).filePath("app")));
        common::environment::setUserDataDirectory(QDir(fresh.path()).filePath("user"));
        const QString path = QDir(fresh.path()).filePath(c.placed);
        QDir().mkpath(QFileInfo(path).path());
        vx::test::writeFile(path, "");
        const QString found = vx::database::findDatabaseFile(c.name, c.kind);
        EXPECT_EQ(QDir(fresh.path()).relativeFilePath(found).toStdString(), std::string(c.placed)) << c.name;
    }
}

TEST_F(DatabaseSearch, UserFolderBeforeApplicationFolderAndBaseBeforeFullName)
{
    Place("app/database/thermodynamic/steel.tdb");
    EXPECT_EQ(Found("steel.tdb"), "app/database/thermodynamic/steel.tdb");
    Place("user/database/thermodynamic/examples/steel.tdb");
    EXPECT_EQ(Found("steel.tdb"), "user/database/thermodynamic/examples/steel.tdb");
    Place("user/database/thermodynamic/steel");
    EXPECT_EQ(Found("steel.tdb"), "user/database/thermodynamic/steel");
}

TEST_F(DatabaseSearch, NoExtensionIsAddedAndAnExistingPathIsKept)
{
    Place("app/database/thermodynamic/steel.tdb");
    EXPECT_EQ(Found("steel"), QString());
    const QString elsewhere = Place("elsewhere/steel.tdb");
    EXPECT_EQ(vx::database::findDatabaseFile(elsewhere, 1), elsewhere);
    EXPECT_EQ(Found(root_.filePath("nothing/steel.tdb")), QString()); // absolute names are not searched
}

TEST_F(DatabaseSearch, EmptyFoldersAreSkippedNeverTheRoot)
{
    common::environment::setUserDataDirectory(QString());
    const QStringList candidates = vx::database::databaseSearchCandidates("steel.tdb", 1);
    ASSERT_FALSE(candidates.isEmpty());
    for (const QString& c : candidates)
        EXPECT_TRUE(c.startsWith(root_.filePath("app") + "/")) << c.toStdString();
    EXPECT_EQ(candidates.size(), 4); // base, name, examples/base, examples/name
}

TEST_F(DatabaseSearch, NotFoundAndTestMode)
{
    CVXDataMgr manager;
    vx::test::PrintedText printed;
    EXPECT_FALSE(manager.OpenDatabaseFile("nowhere.tdb", 1));
    const std::string errors = printed.In(vx::io::CalcError);
    EXPECT_NE(errors.find("ERROR when opening database 'nowhere.tdb' ..."), std::string::npos) << errors;
    EXPECT_NE(errors.find("File 'nowhere.tdb' not found!"), std::string::npos) << errors;

    Place("app/database/thermodynamic/steel.tdb");
    ASSERT_TRUE(manager.OpenDatabaseFile("steel.tdb", 1)) << printed.All();
    EXPECT_EQ(manager.GetFileName(1), "steel.tdb"); // as typed
    printed.Clear();
    // Test mode only searches: the open database stays as it is.
    EXPECT_FALSE(manager.OpenDatabaseFile("nowhere.tdb", 1, true));
    EXPECT_TRUE(manager.OpenDatabaseFile("STEEL.TDB", 1, true));
    EXPECT_EQ(printed.All(), "");
    EXPECT_EQ(manager.GetFileName(1), "steel.tdb");
    EXPECT_EQ(manager.GetNumPhases(), 1);
    EXPECT_TRUE(manager.IsStatusFlagSet(CVXDataMgr::ThermodynamicOpen));
}

} // namespace
