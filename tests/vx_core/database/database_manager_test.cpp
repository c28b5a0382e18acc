// The database manager's state across opens and resets of the three kinds.

#include "reader_support.h"

#include "database/CVXDataMgr.h"

#include <QtEndian>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using vx::test::kSmallDatabase;

class DatabaseManager : public vx::test::ReaderTest
{
};

// A mobility file for the small database; alpha and alpha2 as in the
// magnetic mobility correction of bcc iron alloys.
constexpr const char* kMobility = R"(
FUNCTION QALVA 298.15 -142000; 6000 N !
PARAMETER MQ(FCC_A1&AL,*:VA;0) 298.15 +QALVA+R*T*LN(1E-4); 6000 N !
PARAMETER MQ(BCC_A2&AL,AL:VA;0) 298.15 -1; 6000 N !
PARAMETER G(FCC_A1,AL:VA;0) 298.15 0; 6000 N !
DIFFUSION MAGNETIC FCC_A1 ALPHA=0.3 ALPHA2=0.1 ALPHA2(NI)=0.2 !
)";

constexpr const char* kPhysical = R"(
PHYSICAL_PARAMETER DP 'density in kg/m3' !
PHYSICAL_PARAMETER YM 'Young''s modulus' !
PARAMETER DP(FCC_A1,AL:VA;0) 298.15 2700; 6000 N !
)";

TEST_F(DatabaseManager, FlagWordOfTheOwner)
{
    std::uint32_t owner = 0x100;
    manager_.SetFlagWord(&owner);
    EXPECT_FALSE(manager_.IsStatusFlagSet(CVXDataMgr::ThermodynamicOpen));
    ASSERT_TRUE(OpenText(kSmallDatabase));
    EXPECT_EQ(owner, 0x102u);
    EXPECT_TRUE(manager_.IsStatusFlagSet(CVXDataMgr::ThermodynamicOpen | CVXDataMgr::DiffusionOpen));
    EXPECT_FALSE(manager_.IsStatusFlagSet(CVXDataMgr::DiffusionOpen));
    manager_.SetFlagWord(nullptr);
    EXPECT_FALSE(manager_.IsStatusFlagSet(CVXDataMgr::ThermodynamicOpen));
}

TEST_F(DatabaseManager, OpenMessagesAndHooks)
{
    std::vector<std::string> calls;
    manager_.SetGibbsHooks({[&] { calls.push_back("nodes"); }, [&] { calls.push_back("save"); },
                            [&] { calls.push_back("apply"); }, [&](int kind) { calls.push_back("reset" + std::to_string(kind)); }});
    const QString path = Path("small.tdb");
    vx::test::writeFile(path, kSmallDatabase);
    ASSERT_TRUE(manager_.OpenDatabaseFile(path, CVXDataMgr::Thermodynamic));
    EXPECT_EQ(printed_.In(vx::io::Message), "opening database '" + path.toStdString() + "' ...\n*** info *** type definitions "
                                            "without effect: '%' (SEQ)\n - OK -\n");
    EXPECT_EQ(calls, (std::vector<std::string>{"reset3", "reset2", "reset1", "nodes", "save", "apply"}));
}

TEST_F(DatabaseManager, ResetClearsTheKindAndKindOneAllKinds)
{
    ASSERT_TRUE(OpenText(kSmallDatabase, CVXDataMgr::Thermodynamic, "small.tdb"));
    ASSERT_TRUE(OpenText(kMobility, CVXDataMgr::Diffusion, "mob.ddb")) << printed_.All();
    ASSERT_TRUE(OpenText(kPhysical, CVXDataMgr::Physical, "phys.pdb")) << printed_.All();
    manager_.SetStatusFlag(CVXDataMgr::ThermodynamicRead | CVXDataMgr::DiffusionRead | CVXDataMgr::PhysicalRead
                               | CVXDataMgr::SystemLinked,
                           true);

    EXPECT_TRUE(manager_.Reset(CVXDataMgr::Diffusion));
    EXPECT_FALSE(manager_.IsStatusFlagSet(CVXDataMgr::DiffusionOpen | CVXDataMgr::DiffusionRead));
    EXPECT_TRUE(manager_.GetFileName(CVXDataMgr::Diffusion).isEmpty());
    EXPECT_TRUE(manager_.GetParameterPhases(CVXDataMgr::Diffusion).isEmpty());
    EXPECT_TRUE(manager_.IsStatusFlagSet(CVXDataMgr::PhysicalOpen));
    EXPECT_EQ(manager_.GetNumPhysicalParameters(), 2);

    EXPECT_TRUE(manager_.Reset(CVXDataMgr::Thermodynamic));
    EXPECT_FALSE(manager_.IsStatusFlagSet(0xFFFFFFFFu));
    for (int kind : {1, 2, 3}) EXPECT_TRUE(manager_.GetFileName(kind).isEmpty()) << kind;
    EXPECT_EQ(manager_.GetNumPhysicalParameters(), 0);
    EXPECT_EQ(manager_.GetNumElements(), 0);
    EXPECT_EQ(manager_.GetNumPhases(), 0);
    EXPECT_EQ(manager_.GetFunctionManager(CVXDataMgr::Thermodynamic).GetSize(), 0);
}

TEST_F(DatabaseManager, DiffusionFileKeepsOnlyMobilities)
{
    ASSERT_TRUE(OpenText(kSmallDatabase));
    ASSERT_TRUE(OpenText(kMobility, CVXDataMgr::Diffusion, "mob.ddb")) << printed_.All();
    // The thermodynamic records stay; BCC_A2 is declared nowhere.
    EXPECT_EQ(manager_.GetNumPhases(), 1);
    EXPECT_EQ(manager_.GetParameterPhases(CVXDataMgr::Diffusion), QList<QByteArray>{"FCC_A1"});
    EXPECT_NE(printed_.In(vx::io::Message).find("parameters of undeclared phases skipped: BCC_A2"), std::string::npos);
    const TThermFktMgr* mq = manager_.GetParameterManager(CVXDataMgr::Diffusion, "FCC_A1");
    ASSERT_TRUE(mq);
    // "*" on the first sublattice of FCC_A1 (AL, NI): one parameter each; G is no mobility.
    EXPECT_EQ(mq->GetSize(), 2);
    EXPECT_EQ(manager_.GetParameterManager(CVXDataMgr::Thermodynamic, "FCC_A1")->GetSize(), 1);

    double alpha = 0;
    ASSERT_TRUE(manager_.GetMagneticAlpha("fcc_a1", alpha));
    EXPECT_DOUBLE_EQ(alpha, 0.3);
    EXPECT_DOUBLE_EQ(manager_.GetMagneticAlpha2("FCC_A1", "NI"), 0.2);
    EXPECT_DOUBLE_EQ(manager_.GetMagneticAlpha2("FCC_A1", "AL"), 0.1);
    EXPECT_FALSE(manager_.GetMagneticAlpha("BCC_A2", alpha));
}

TEST_F(DatabaseManager, PhysicalParametersAreDeclaredTypes)
{
    ASSERT_TRUE(OpenText(kSmallDatabase));
    printed_.Clear();
    ASSERT_TRUE(OpenText(kPhysical, CVXDataMgr::Physical, "phys.pdb")) << printed_.All();
    EXPECT_NE(printed_.In(vx::io::Message).find("parameter defined: DP (density in kg/m3)\n"), std::string::npos)
        << printed_.All();
    EXPECT_EQ(manager_.GetPhysicalParameterIndex("dp"), 0);
    EXPECT_EQ(manager_.GetPhysicalParameterIndex("YM"), 1);
    EXPECT_EQ(manager_.GetPhysicalParameterIndex("XX"), -1);
    EXPECT_EQ(manager_.GetPhysicalParameter(1).TypeCode, 1001);
    const TThermFktMgr* dp = manager_.GetParameterManager(CVXDataMgr::Physical, "FCC_A1");
    ASSERT_TRUE(dp);
    ASSERT_EQ(dp->GetSize(), 1);
    EXPECT_EQ(dp->At(0)->Type(), 1000);
}

TEST_F(DatabaseManager, EncipheredFileFailsWithTheAlgorithmError)
{
    QByteArray header(8, '\0');
    qToBigEndian<quint64>(0xFFEEDDCCBBAADEADull, header.data());
    EXPECT_FALSE(OpenText(header + "anything"));
    EXPECT_NE(printed_.In(vx::io::CalcError).find("Can not find requested algorithm!"), std::string::npos)
        << printed_.All();
    EXPECT_FALSE(manager_.IsStatusFlagSet(CVXDataMgr::ThermodynamicOpen));
}

TEST_F(DatabaseManager, SelectionChangesAskForAReload)
{
    ASSERT_TRUE(OpenText(kSmallDatabase));
    manager_.RememberSelectionAtRead();
    EXPECT_FALSE(manager_.CheckDBReload());
    ASSERT_TRUE(manager_.SelectElement(manager_.GetElementIndex("NI"), true));
    EXPECT_TRUE(manager_.CheckDBReload());
    manager_.RememberSelectionAtRead();
    ASSERT_TRUE(manager_.SetPhaseSelected("FCC_A1", true));
    EXPECT_TRUE(manager_.CheckDBReload());
    EXPECT_FALSE(manager_.SelectElement(99, true));
}

TEST_F(DatabaseManager, DefaultReferenceElement)
{
    ASSERT_TRUE(OpenText(kSmallDatabase));
    EXPECT_EQ(manager_.GetDefaultReferenceElement(), -1); // nothing selected
    manager_.SelectElement(manager_.GetElementIndex("VA"), true);
    manager_.SelectElement(manager_.GetElementIndex("NI"), true);
    manager_.SelectElement(manager_.GetElementIndex("AL"), true);
    EXPECT_EQ(manager_.GetDefaultReferenceElement(), manager_.GetElementIndex("AL")); // first heavier than 18 g/mol
    manager_.SetDefaultReferenceElement("ni", 3);
    EXPECT_STREQ(manager_.GetReferenceElementName().GetString(), "NI");
    EXPECT_EQ(manager_.GetReferenceElementIndex(), 3);
    EXPECT_EQ(manager_.GetDefaultReferenceElement(), manager_.GetElementIndex("NI"));
}

TEST_F(DatabaseManager, ParameterEditing)
{
    ASSERT_TRUE(OpenText(kSmallDatabase));
    EXPECT_FALSE(manager_.AppendParameter("G(FCC_A1,NI:VA;0) 298.15 -5000; 6000 N", 0));
    EXPECT_EQ(manager_.GetParameterManager(CVXDataMgr::Thermodynamic, "FCC_A1")->GetSize(), 2);
    EXPECT_EQ(manager_.GetPendingFunction(), nullptr);
    EXPECT_TRUE(manager_.AppendParameter("G(FCC_A1,NI:VA;0) 298.15 -5000+; 6000 N !", 0));
    EXPECT_EQ(manager_.GetParameterManager(CVXDataMgr::Thermodynamic, "FCC_A1")->GetSize(), 2);
    manager_.RemovePendingFunction();
    EXPECT_EQ(manager_.GetPendingFunction(), nullptr);
}

} // namespace
