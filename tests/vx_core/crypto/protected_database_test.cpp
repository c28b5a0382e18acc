#include "crypto_test_support.h"

#include "../database/reader_support.h"

#include "crypto/KeyStore.h"
#include "crypto/SingleKey.h"
#include "crypto/encipher.h"
#include "crypto/key_file.h"

#include "database/CVXDataMgr.h"
#include "database/TThermFkt.h"
#include "database/TThermFktMgr.h"

#include "environment_guards.h"
#include "test_support.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using crypto::SingleKey;
using vx::test::kSmallDatabase;
using vx::test::PrintedText;

constexpr int kThermo = CVXDataMgr::Thermodynamic;

// GHSERAL's first range as published (A.T. Dinsdale, Calphad 15 (1991) 317),
// the three terms the small database uses.
double ghserAl(double T) { return -7976.15 + 137.093038 * T - 24.3671976 * T * std::log(T); }

// Values of every function of the manager at T, after linking it to itself.
std::vector<double> functionValues(CVXDataMgr& manager, double T)
{
    TThermFktMgr& functions = manager.GetFunctionManager(kThermo);
    functions.Link(functions);
    functions.UpdateValues(T, 1.0e5, 0);
    std::vector<double> values;
    for (int i = 0; i < functions.GetSize(); ++i) values.push_back(functions.At(i)->Value());
    return values;
}

class ProtectedDatabase : public ::testing::Test
{
protected:
    ProtectedDatabase() { store_->add(key_); }

    // Writes the text enciphered under `key` (default: the stored key).
    QString WriteProtected(const QByteArray& text, const QString& name, const crypto::Key* key = nullptr) const
    {
        const QString path = dir_.filePath(name);
        vx::test::writeFile(path, crypto::encipher(text, key ? *key : key_));
        return path;
    }

    QTemporaryDir dir_;
    vx::test::FreshKeyStore store_;
    const SingleKey<2048> key_ = SingleKey<2048>::random();
    PrintedText printed_;
};

TEST_F(ProtectedDatabase, OpensLikeThePlainFileAndHidesItsFunctions)
{
    const QString plainPath = dir_.filePath("small.tdb");
    vx::test::writeFile(plainPath, kSmallDatabase);
    const QString path = WriteProtected(kSmallDatabase, "small_protected.tdb");
    CVXDataMgr plain;
    CVXDataMgr manager;
    ASSERT_TRUE(plain.OpenDatabaseFile(plainPath, kThermo));
    printed_.Clear();

    ASSERT_TRUE(manager.OpenDatabaseFile(path, kThermo)) << printed_.All();
    EXPECT_NE(printed_.All().find(" - OK -"), std::string::npos);
    EXPECT_EQ(printed_.In(vx::io::CalcError), "");
    EXPECT_TRUE(manager.IsProtected(kThermo));
    EXPECT_FALSE(plain.IsProtected(kThermo));
    EXPECT_EQ(manager.GetNumElements(), plain.GetNumElements());
    EXPECT_EQ(manager.GetNumPhases(), plain.GetNumPhases());
    EXPECT_EQ(manager.GetNumElements(), 3);
    EXPECT_EQ(manager.GetNumPhases(), 1);

    for (double T : {298.15, 400.0, 500.0, 600.0, 700.0}) {
        const TThermFkt* ghser = nullptr;
        functionValues(manager, T);
        ghser = manager.GetFunctionManager(kThermo).FindFunction("GHSERAL");
        ASSERT_NE(ghser, nullptr);
        EXPECT_NEAR(ghser->Value(), ghserAl(T), 1e-9 * std::abs(ghserAl(T))) << T;
    }

    CVXString listing;
    manager.GetFunctionManager(kThermo).List(listing, TThermFkt::ListName | TThermFkt::ListRanges);
    const std::string text = listing.GetString();
    EXPECT_NE(text.find("*** protected ***"), std::string::npos) << text;
    EXPECT_EQ(text.find("137.093038"), std::string::npos) << text;
}

TEST_F(ProtectedDatabase, PublicDatabaseGivesThePlainFilesValues)
{
    VX_REQUIRE_TESTDATA(dir, "databases");
    const QString plainPath = QDir(QString::fromStdString(dir)).filePath("alni_dupin_2001.tdb");
    const QString path = WriteProtected(vx::test::readFile(plainPath), "alni_protected.tdb");
    CVXDataMgr plain;
    CVXDataMgr manager;
    ASSERT_TRUE(plain.OpenDatabaseFile(plainPath, kThermo)) << printed_.All();
    printed_.Clear();

    ASSERT_TRUE(manager.OpenDatabaseFile(path, kThermo)) << printed_.All();
    EXPECT_NE(printed_.All().find(" - OK -"), std::string::npos);
    EXPECT_EQ(manager.GetNumElements(), plain.GetNumElements());
    EXPECT_EQ(manager.GetNumPhases(), plain.GetNumPhases());
    ASSERT_GT(manager.GetFunctionManager(kThermo).GetSize(), 0);
    for (double T : {300.0, 700.0, 1000.0, 1500.0, 2500.0}) {
        const std::vector<double> expected = functionValues(plain, T);
        const std::vector<double> values = functionValues(manager, T);
        ASSERT_EQ(values.size(), expected.size());
        for (size_t i = 0; i < values.size(); ++i) EXPECT_EQ(values[i], expected[i]) << T << " #" << i;
    }
}

TEST_F(ProtectedDatabase, MalformedStatementShowsFileAndLineOnly)
{
    // Each fault lies on line 2.
    const QByteArray faults[] = {
        // an unknown keyword
        "FUNCTION GHSERAL 298.15 -7976.15+137.093038*T; 700 N !\nSECRETWORD 24.3671976 !\n",
        // a bad number
        "$ AL\nELEMENT AL FCC_A1 26.9815386x 4577.3 28.3 !\nFUNCTION GHSERAL 298.15 -7976.15+137.093038*T; 700 N !\n",
        // a broken expression
        "$ GHSERAL\nFUNCTION GHSERAL 298.15 -7976.15+137.093038*T-24.3671976*T*LN(T; 700 N !\n",
    };
    for (const QByteArray& text : faults) {
        printed_.Clear();
        CVXDataMgr manager;
        const QString path = WriteProtected(text, "broken.tdb");
        EXPECT_FALSE(manager.OpenDatabaseFile(path, kThermo));
        const std::string out = printed_.All();
        EXPECT_NE(out.find("'" + path.toStdString() + "', line 2"), std::string::npos) << out;
        EXPECT_NE(out.find("line: 2"), std::string::npos) << out;
        for (const char* secret : {"137.093038", "24.3671976", "SECRETWORD", "26.9815386"})
            EXPECT_EQ(out.find(secret), std::string::npos) << secret << "\n" << out;
    }
}

TEST_F(ProtectedDatabase, FailedOpenReportsAndKeepsNothing)
{
    const auto absent = SingleKey<1024>::random();
    const SingleKey<2048> impostor(key_.id(), SingleKey<2048>::random().material());
    struct Case
    {
        const crypto::Key* key;
        std::string reason;
    };
    const Case cases[] = {
        {&absent, "No key for protected data (key " + std::to_string(absent.id()) + ")"},
        {&impostor, "Protected data cannot be deciphered: wrong key or damaged file"},
    };
    for (const Case& c : cases) {
        CVXDataMgr manager;
        const QString plainPath = dir_.filePath("small.tdb");
        vx::test::writeFile(plainPath, kSmallDatabase);
        ASSERT_TRUE(manager.OpenDatabaseFile(plainPath, kThermo));
        const QString path = WriteProtected(kSmallDatabase, "locked.tdb", c.key);
        printed_.Clear();

        EXPECT_FALSE(manager.OpenDatabaseFile(path, kThermo));
        EXPECT_EQ(printed_.In(vx::io::CalcError),
                  "*** error *** cannot read protected database '" + path.toStdString() + "': " + c.reason + "\n");
        EXPECT_EQ(printed_.All().find("opening database"), std::string::npos);
        EXPECT_EQ(manager.GetNumElements(), 0);
        EXPECT_EQ(manager.GetNumPhases(), 0);
        EXPECT_EQ(manager.GetFunctionManager(kThermo).GetSize(), 0);
        EXPECT_TRUE(manager.GetFileName(kThermo).isEmpty());
        EXPECT_FALSE(manager.IsProtected(kThermo));
        EXPECT_FALSE(manager.IsStatusFlagSet(CVXDataMgr::ThermodynamicOpen));
    }
}

TEST(ProtectedDatabaseKeys, FirstProtectedOpenLoadsTheUserKeysOnce)
{
    QTemporaryDir dir;
    vx::test::UserDataSetting setting{dir.filePath("user")};
    vx::test::FreshKeyStore store;
    const auto key = SingleKey<4096>::random();
    const QString keyFile = QDir(crypto::KeyStore::keyDirectory()).filePath("mine.vxk");
    ASSERT_TRUE(crypto::writeKeyFile(keyFile, {&key}));
    const QString path = dir.filePath("lazy.tdb");
    vx::test::writeFile(path, crypto::encipher(kSmallDatabase, key));
    PrintedText printed;
    CVXDataMgr manager;

    ASSERT_TRUE(manager.OpenDatabaseFile(path, kThermo)) << printed.All();
    EXPECT_NE(printed.In(vx::io::Message).find("Loading key file '" + keyFile.toStdString() + "': 1 key(s) loaded\n"),
              std::string::npos)
        << printed.All();
    printed.Clear();
    ASSERT_TRUE(manager.OpenDatabaseFile(path, kThermo)) << printed.All();
    EXPECT_EQ(printed.All().find("Loading key file"), std::string::npos) << printed.All();
}

} // namespace
