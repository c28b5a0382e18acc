// What the final pass of an open makes of the statements: type definitions,
// default selections, phase possibility and look-ups.

#include "reader_support.h"

#include "database/CVXDataMgr.h"

#include <QDir>

#include <gtest/gtest.h>

#include <string>

namespace {

using vx::test::kSmallDatabase;

class DatabaseStructure : public vx::test::ReaderTest
{
protected:
    bool OpenPublic(const char* file)
    {
        const auto dir = vx::test::testDataSubDir("databases");
        return dir && manager_.OpenDatabaseFile(QDir(QString::fromStdString(*dir)).filePath(file),
                                                CVXDataMgr::Thermodynamic);
    }

    const CVXDBPhase& Phase(const char* name)
    {
        const int index = manager_.FindDBPhase(name, false);
        EXPECT_GE(index, 0) << name;
        static const CVXDBPhase none;
        return index >= 0 ? *manager_.GetPhase(index) : none;
    }

    void Select(std::initializer_list<const char*> elements)
    {
        for (const char* e : elements) ASSERT_TRUE(manager_.SelectElement(manager_.GetElementIndex(e), true)) << e;
    }
};

TEST_F(DatabaseStructure, OrderDisorderAndMagneticDefinitions)
{
    VX_REQUIRE_TESTDATA(dir, "databases");
    ASSERT_TRUE(OpenPublic("alni_dupin_2001.tdb")) << printed_.All();
    EXPECT_EQ(Phase("BCC_B2").DisorderedIndex, manager_.FindDBPhase("BCC_A2", false));
    EXPECT_EQ(Phase("BCC_B2").Model, CVXDBPhase::OrderDisorder);
    EXPECT_EQ(Phase("FCC_L12").DisorderedIndex, manager_.FindDBPhase("FCC_A1", false));
    EXPECT_EQ(Phase("FCC_L12").Model, CVXDBPhase::OrderDisorder);
    EXPECT_EQ(Phase("FCC_A1").DisorderedIndex, -1);
    EXPECT_EQ(Phase("FCC_A1").Model, CVXDBPhase::NoModel);

    EXPECT_DOUBLE_EQ(Phase("BCC_A2").StructureFactor, 0.4);
    EXPECT_DOUBLE_EQ(Phase("BCC_B2").StructureFactor, 0.4);
    EXPECT_DOUBLE_EQ(Phase("FCC_A1").StructureFactor, 0.28);
    EXPECT_DOUBLE_EQ(Phase("FCC_L12").StructureFactor, 0.28);
    EXPECT_DOUBLE_EQ(Phase("LIQUID").StructureFactor, 0.0);
    EXPECT_DOUBLE_EQ(manager_.GetAntiFerromagneticFactor("FCC_L12"), -3.0);
    EXPECT_DOUBLE_EQ(manager_.GetAntiFerromagneticFactor("BCC_B2"), -1.0);
    EXPECT_DOUBLE_EQ(manager_.GetAntiFerromagneticFactor("LIQUID"), 0.0);
}

TEST_F(DatabaseStructure, DefinitionActsOnEveryPhaseListingItsCode)
{
    VX_REQUIRE_TESTDATA(dir, "databases");
    ASSERT_TRUE(OpenPublic("NiCrAl.tdb")) << printed_.All();
    // HCP_A3 lists "A", which the file defines for FCC_L12.
    EXPECT_DOUBLE_EQ(Phase("HCP_A3").StructureFactor, 0.28);
    EXPECT_DOUBLE_EQ(manager_.GetAntiFerromagneticFactor("HCP_A3"), -3.0);

    // L(AL3NI2,AL:AL,NI:*;0): the third sublattice holds NI and VA.
    const TThermFktMgr* parameters = manager_.GetParameterManager(CVXDataMgr::Thermodynamic, "AL3NI2");
    ASSERT_TRUE(parameters);
    int expanded = 0;
    for (int i = 0; i < parameters->GetSize(); ++i) {
        const TThermFkt* f = parameters->At(i);
        EXPECT_FALSE(f->HasWildcard());
        expanded += f->Matches("L", "AL:AL,NI:NI", 0, -1) + f->Matches("L", "AL:AL,NI:VA", 0, -1);
    }
    EXPECT_EQ(expanded, 2);
}

TEST_F(DatabaseStructure, PhaseTextsAfterTheName)
{
    VX_REQUIRE_TESTDATA(dir, "databases");
    ASSERT_TRUE(OpenPublic("AlMgSi.tdb")) << printed_.All();
    EXPECT_STREQ(Phase("FCC_A1").Comment, "Al-Matrix phase, face-centered cubic");
    EXPECT_EQ(Phase("FCC_A1").Number, 6);
    EXPECT_STREQ(Phase("FCC_A1").Description, "AL%,MG,SI:VA");
    // A comment on its own lines, then the number.
    EXPECT_STREQ(Phase("LIQUID").Comment, "Random substitutional model.");
    EXPECT_EQ(Phase("LIQUID").Number, 6);
}

TEST_F(DatabaseStructure, SelectionAndPossibility)
{
    ASSERT_TRUE(OpenText(QByteArray(kSmallDatabase) + "ELEMENT O GAS 16 0 0 !\n"
                                                      "SPECIES O2 O2 !\n"
                                                      "PHASE GAS:G % 1 1 !\n"
                                                      "CONSTITUENT GAS:G :O2: !\n"
                                                      "PHASE CORUNDUM % 2 2 3 !\n"
                                                      "CONSTITUENT CORUNDUM :AL:O: !\n"
                                                      "DEFAULT_COMMAND DEF_SYS_EL VA !\n"
                                                      "DEFAULT_COMMAND REJECT_PHASE CORUNDUM !\n"))
        << printed_.All();
    // Nothing starts selected, whatever the default commands say; the
    // rejected phase can still be chosen.
    EXPECT_EQ(manager_.GetNumElements(true), 0);
    EXPECT_EQ(manager_.GetNumPhases(true), 0);
    EXPECT_TRUE(manager_.SetPhaseSelected("CORUNDUM", true));

    // The vacancy counts as selected; the other sublattice needs AL or NI.
    EXPECT_FALSE(manager_.IsPhasePossible("FCC_A1"));
    Select({"AL", "NI"});
    EXPECT_TRUE(manager_.IsPhasePossible("FCC_A1"));
    EXPECT_EQ(Phase("FCC_A1").Possible, 1);
    // An explicit text is tested without touching the record.
    EXPECT_FALSE(manager_.IsPhasePossible("FCC_A1", ":AL:O:"));
    EXPECT_EQ(Phase("FCC_A1").Possible, 1);

    Select({"O"});
    CVXString reason;
    EXPECT_FALSE(manager_.IsPhasePossible("GAS", nullptr, &reason));
    EXPECT_STREQ(reason.GetString(), "constituent 'O2' is no element");
    EXPECT_NE(printed_.In(vx::io::Message).find("*** info *** phases with species constituents (never possible): GAS (O2)"),
              std::string::npos);
    EXPECT_STREQ(Phase("GAS").Options, "G");
}

TEST_F(DatabaseStructure, FindingPhasesByName)
{
    ASSERT_TRUE(OpenText(QByteArray(kSmallDatabase) + "PHASE FCC_L12 % 1 1 !\nCONSTITUENT FCC_L12 :AL: !\n"
                                                      "PHASE BCC_A2 % 1 1 !\nCONSTITUENT BCC_A2 :AL: !\n"));
    const int fcc = manager_.FindDBPhase("FCC_A1", false);
    ASSERT_GE(fcc, 0);
    EXPECT_EQ(manager_.FindDBPhase("fcc_a1", false), fcc);             // exact, any case
    EXPECT_EQ(manager_.FindDBPhase("FCC", false), -1);                 // two phases begin so
    EXPECT_EQ(manager_.FindDBPhase("BCC", false), manager_.FindDBPhase("BCC_A2", false)); // a unique prefix
    EXPECT_EQ(manager_.FindDBPhase("HCP", false), -1);
    EXPECT_EQ(manager_.FindDBPhase("FCC_A1", true), -1); // nothing is selected at open
    ASSERT_TRUE(manager_.SetPhaseSelected("fcc_a1", true));
    EXPECT_EQ(manager_.FindDBPhase("FCC", true), fcc); // only selected phases count
    EXPECT_EQ(manager_.FindDBPhase("FCC_L12", true), -1);
    EXPECT_FALSE(manager_.SetPhaseSelected("FCC", true)); // exact names only
}

TEST_F(DatabaseStructure, MajorConstituentsBySublattice)
{
    ASSERT_TRUE(OpenText(kSmallDatabase));
    const int fcc = manager_.FindDBPhase("FCC_A1", false);
    struct Case
    {
        int sublattice;
        const char* element;
        const char* text;
        int mode;
        int expected;
    };
    const Case cases[] = {
        {0, "NI", nullptr, 1, 1}, {0, "AL", nullptr, 1, 0}, {0, "AL", nullptr, 0, 1}, {1, "va", nullptr, 0, 1},
        {1, "NI", nullptr, 0, 0}, {2, "VA", nullptr, 0, 0}, {1, "C", ":FE%,CR:C%,VA:", 1, 1},
        {0, "CR", ":FE%,CR:C%,VA:", 1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(manager_.IsMajorConstituent(fcc, c.sublattice, c.element, c.text, c.mode), c.expected)
            << c.sublattice << " " << c.element << " " << c.mode;
}

TEST_F(DatabaseStructure, CompositionSetDefinitions)
{
    ASSERT_TRUE(OpenText(QByteArray(kSmallDatabase) + "TYPE_DEFINITION G GES A_P_D FCC_A1 C_S 3 NI:VA !\n"
                                                      "TYPE_DEFINITION H GES A_P_D FCC_A1 MAJ 3 AL:VA !\n"
                                                      "TYPE_DEFINITION K GES A_P_D NOPHASE C_S 2 !\n"))
        << printed_.All();
    const auto& sets = manager_.GetCompositionSetDefs();
    ASSERT_EQ(sets.size(), 2u); // sets 2 and 3 of FCC_A1
    EXPECT_STREQ(sets[0].Phase, "FCC_A1");
    EXPECT_EQ(sets[0].MajorText, ":NI:VA:");
    EXPECT_EQ(sets[1].MajorText, ":AL:VA:");
    EXPECT_NE(printed_.In(vx::io::Message).find("'K' (undeclared phase)"), std::string::npos) << printed_.All();
}

} // namespace
