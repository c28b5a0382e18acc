// Every public test database opens, with the element and phase counts its
// statements declare (counted in the files, and for cost507r.TDB as its
// description gives them: 20 elements plus /- and VA, 191 phases).

#include "reader_support.h"

#include "database/CVXDataMgr.h"

#include <QDir>
#include <QString>

#include <gtest/gtest.h>

#include <string>

namespace {

using vx::test::PrintedText;

struct DatabaseCase
{
    const char* file;
    int elements; // VA appended where the file has none (sl_chen.tdb)
    int phases;
    bool alsoDiffusion;
};

const DatabaseCase kDatabases[] = {
    {"agcu.TDB", 4, 4, false},        {"cumg.tdb", 4, 5, false},        {"alzn_mey.tdb", 4, 3, false},
    {"pbsn.tdb", 4, 3, false},        {"crfe.TDB", 4, 4, false},        {"FENI.TDB", 4, 2, true},
    {"ccrfe.TDB", 5, 9, false},       {"alfe.tdb", 4, 9, false},        {"alni_dupin_2001.tdb", 4, 8, false},
    {"alcrni.tdb", 5, 5, false},      {"cuo.tdb", 4, 5, false},         {"femns.tdb", 5, 1, false},
    {"AlScZr.tdb", 5, 3, true},       {"AlMgSi.tdb", 4, 12, true},      {"cost507r.TDB", 22, 191, false},
    {"NiCrAl.tdb", 5, 25, true},      {"NICRAL_TDB.tdb", 5, 25, true},  {"diffusion.tdb", 25, 1, true},
    {"sl_chen.tdb", 4, 3, false},
};

class TestDatabase : public ::testing::TestWithParam<DatabaseCase>
{
protected:
    CVXDataMgr manager_;
    PrintedText printed_;
};

TEST_P(TestDatabase, OpensWithItsDeclaredCounts)
{
    VX_REQUIRE_TESTDATA(dir, "databases");
    const DatabaseCase& c = GetParam();
    const QString path = QDir(QString::fromStdString(dir)).filePath(c.file);

    ASSERT_TRUE(manager_.OpenDatabaseFile(path, CVXDataMgr::Thermodynamic)) << printed_.All();
    EXPECT_NE(printed_.All().find(" - OK -"), std::string::npos);
    EXPECT_EQ(printed_.In(vx::io::CalcError), "");
    EXPECT_EQ(manager_.GetNumElements(), c.elements);
    EXPECT_EQ(manager_.GetNumPhases(), c.phases);
    EXPECT_TRUE(manager_.IsStatusFlagSet(CVXDataMgr::ThermodynamicOpen));
    EXPECT_EQ(manager_.GetFileName(CVXDataMgr::Thermodynamic), path);

    if (!c.alsoDiffusion) return;
    printed_.Clear();
    ASSERT_TRUE(manager_.OpenDatabaseFile(path, CVXDataMgr::Diffusion)) << printed_.All();
    EXPECT_EQ(printed_.In(vx::io::CalcError), "");
    EXPECT_TRUE(manager_.IsStatusFlagSet(CVXDataMgr::DiffusionOpen));
    // The diffusion file leaves the thermodynamic records alone.
    EXPECT_EQ(manager_.GetNumElements(), c.elements);
    EXPECT_EQ(manager_.GetNumPhases(), c.phases);
    EXPECT_FALSE(manager_.GetParameterPhases(CVXDataMgr::Diffusion).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Public, TestDatabase, ::testing::ValuesIn(kDatabases),
                         [](const auto& info) {
                             std::string name = info.param.file;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

class TestDatabaseFile : public ::testing::Test
{
protected:
    bool Open(const char* file, int kind = CVXDataMgr::Thermodynamic)
    {
        const auto dir = vx::test::testDataSubDir("databases");
        if (!dir) return false;
        return manager_.OpenDatabaseFile(QDir(QString::fromStdString(*dir)).filePath(file), kind);
    }

    void SelectElements(std::initializer_list<const char*> names)
    {
        for (const char* name : names) ASSERT_TRUE(manager_.SelectElement(manager_.GetElementIndex(name), true)) << name;
    }

    CVXDataMgr manager_;
    PrintedText printed_;
};

TEST_F(TestDatabaseFile, IonicLiquidIsKeptOutOfSelection)
{
    VX_REQUIRE_TESTDATA(dir, "databases");
    for (const char* file : {"cuo.tdb", "femns.tdb"}) {
        printed_.Clear();
        ASSERT_TRUE(Open(file)) << printed_.All();
        const std::string warnings = printed_.In(vx::io::CalcWarning);
        EXPECT_NE(warnings.find("*** warning *** phase 'IONIC_LIQ' (file '"), std::string::npos) << warnings;
        EXPECT_NE(warnings.find("uses the ionic two-sublattice liquid model, which is not supported; phase ignored"),
                  std::string::npos);
    }

    ASSERT_TRUE(Open("cuo.tdb"));
    SelectElements({"CU", "O", "VA"});
    for (const char* phase : {"FCC_A1", "CU2O", "CUO"}) EXPECT_TRUE(manager_.IsPhasePossible(phase)) << phase;
    CVXString reason;
    EXPECT_FALSE(manager_.IsPhasePossible("IONIC_LIQ", nullptr, &reason));
    EXPECT_NE(std::string(reason.GetString()).find("ionic"), std::string::npos);
    // The gas holds only the species O2, which no selection of elements gives.
    EXPECT_FALSE(manager_.IsPhasePossible("GAS", nullptr, &reason));
    EXPECT_NE(std::string(reason.GetString()).find("O2"), std::string::npos);
}

TEST_F(TestDatabaseFile, OdditiesOfRealFilesAreReported)
{
    VX_REQUIRE_TESTDATA(dir, "databases");
    // FENI.TDB keeps the parameters of a BCC_A2 whose PHASE line is commented out.
    ASSERT_TRUE(Open("FENI.TDB"));
    const std::string feni = printed_.In(vx::io::Message);
    const auto note = feni.find("*** info *** parameters of undeclared phases skipped: BCC_A2");
    ASSERT_NE(note, std::string::npos) << feni;
    EXPECT_LT(note, feni.find(" - OK -"));

    // AlMgSi.tdb refers to LDF* functions it never defines: they count as 0,
    // visibly.
    printed_.Clear();
    ASSERT_TRUE(Open("AlMgSi.tdb"));
    const std::string warnings = printed_.In(vx::io::CalcWarning);
    EXPECT_NE(warnings.find("LDF0ALMG"), std::string::npos) << warnings;
}

} // namespace
