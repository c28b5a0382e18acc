// The database manager's part of the core section: the files as read,
// the selections and the composition, restored without opening a file.
#include "../crypto/crypto_test_support.h"
#include "reader_support.h"

#include "crypto/SingleKey.h"
#include "crypto/encipher.h"
#include "database/CVXDataMgr.h"
#include "app/CVX_coreApp.h"
#include "phase/CVXPhase.h"

#include "ChunkedDataStream.h"
#include "kernel_helpers.h"
#include "printed_text.h"
#include "test_support.h"

#include <QBuffer>
#include <QDataStream>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

using vx::test::PrintedText;

constexpr int kThermo = CVXDataMgr::Thermodynamic;
constexpr std::uint32_t kThermoFlags = CVXDataMgr::ThermodynamicOpen | CVXDataMgr::ThermodynamicRead
                                       | CVXDataMgr::SystemLinked;

using Writer = std::function<void(ChunkedDataStream&)>;
using Reader = std::function<bool(ChunkedDataStream&)>;

QByteArray WriteStream(const Writer& write)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QDataStream out(&buffer);
    out.setVersion(12);
    ChunkedDataStream stream{std::numeric_limits<qint64>::max(), &out};
    write(stream);
    return bytes;
}

bool ReadStream(const QByteArray& bytes, const Reader& read)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QDataStream in(&buffer);
    in.setVersion(12);
    ChunkedDataStream stream{std::numeric_limits<qint64>::max(), &in};
    return read(stream) && in.status() == QDataStream::Ok;
}

std::vector<std::string> PhaseNames(const CVXGibbs& gibbs)
{
    std::vector<std::string> names;
    for (CVXPhase* p = gibbs.PhaseList.unchecked(); p; p = p->Next.unchecked()) names.push_back(p->GetName(0).toStdString());
    return names;
}

// The application's manager and default system, in their start state around
// each test; the database file lives in a scratch folder and can be removed.
class DataManagerSection : public ::testing::Test
{
protected:
    void SetUp() override { App().ResetKernel(); }
    void TearDown() override { App().ResetKernel(); }

    static CVX_coreApp& App() { return CVX_coreApp::instance(); }
    static CVXDataMgr& Mgr() { return App().dataMgr; }
    static CVXGibbs& Gibbs() { return App().defaultGibbs; }

    // Opens the file, leaves GRAPHITE out and reads the rest into the default system.
    QString OpenAndRead(const QByteArray& fileBytes, const char* name)
    {
        const QString path = dir_.filePath(name);
        vx::test::writeFile(path, fileBytes);
        EXPECT_TRUE(Mgr().OpenDatabaseFile(path, kThermo)) << printed_.All();
        for (int i = 0; i < Mgr().GetNumElements(); ++i) Mgr().SelectElement(i, true);
        Mgr().SetDefaultReferenceElement("FE");
        for (int i = 0; i < Mgr().GetNumPhases(); ++i) Mgr().GetPhase(i)->Selected = 1;
        Mgr().SetPhaseSelected("GRAPHITE", false);
        EXPECT_TRUE(Mgr().DoOpenReadFile(kThermo, 0)) << printed_.All();
        return path;
    }

    static QByteArray FeC() { return vx::test::readFile(QString::fromUtf8(VX_TESTS_DIR) + "/vx_core/gibbs/fixtures/fe_c_sets.tdb"); }

    QTemporaryDir dir_;
    PrintedText printed_;
};

TEST_F(DataManagerSection, WorkspaceRestoresDatabaseSelectionCompositionAndSystemWithoutTheFile)
{
    const QString path = OpenAndRead(FeC(), "fec.tdb");
    ASSERT_TRUE(Gibbs().SetTotalAmountOfElementByName("C", 0.02, false, 0));
    ASSERT_EQ(PhaseNames(Gibbs()), (std::vector<std::string>{"BCC_A2", "FCC_A1"}));
    Gibbs().StoreCurrentValues();
    const QByteArray section = WriteStream([](ChunkedDataStream& s) {
        EXPECT_TRUE(Mgr().WriteSection(s));
        EXPECT_TRUE(Gibbs().Write(s));
    });
    ASSERT_TRUE(QFile::remove(path));

    App().ResetKernel();
    ASSERT_EQ(Mgr().GetNumElements(), 0);
    printed_.Clear();
    ASSERT_TRUE(ReadStream(section, [](ChunkedDataStream& s) { return Mgr().ReadSection(s) && Gibbs().Read(s); }))
        << printed_.All();

    EXPECT_EQ(printed_.All().find("opening database"), std::string::npos) << printed_.All();
    EXPECT_EQ(Mgr().GetFileName(kThermo), path);
    EXPECT_FALSE(Mgr().IsProtected(kThermo));
    for (std::uint32_t flag : {CVXDataMgr::ThermodynamicOpen, CVXDataMgr::ThermodynamicRead, CVXDataMgr::SystemLinked})
        EXPECT_TRUE(Mgr().IsStatusFlagSet(flag)) << flag;
    EXPECT_FALSE(Mgr().IsStatusFlagSet(CVXDataMgr::DiffusionOpen | CVXDataMgr::PhysicalOpen));
    const CVXDBPhase* graphite = Mgr().GetPhase(Mgr().FindDBPhase("GRAPHITE", false));
    ASSERT_NE(graphite, nullptr);
    EXPECT_EQ(graphite->Selected, 0);
    EXPECT_EQ(graphite->SelectedAtRead, 0);
    EXPECT_STREQ(Mgr().GetReferenceElementName().GetString(), "FE");

    EXPECT_EQ(PhaseNames(Gibbs()), (std::vector<std::string>{"BCC_A2", "FCC_A1"}));
    ASSERT_EQ(Gibbs().GetNumElements(), 3);
    EXPECT_EQ(Gibbs().Elements[Gibbs().GetElementIndex("C")].MoleFraction, 0.02);
}

// A protected database is kept as the enciphered bytes of its file: the
// section carries neither the plain text nor a coefficient of it, and it is
// deciphered again when read.
TEST_F(DataManagerSection, ProtectedDatabaseStaysEnciphered)
{
    vx::test::FreshKeyStore store;
    const auto key = crypto::SingleKey<2048>::random();
    store->add(key);
    const QByteArray enciphered = crypto::encipher(vx::test::kSmallDatabase, key);
    const QString path = dir_.filePath("small.tdb");
    vx::test::writeFile(path, enciphered);
    ASSERT_TRUE(Mgr().OpenDatabaseFile(path, kThermo)) << printed_.All();
    ASSERT_TRUE(Mgr().IsProtected(kThermo));

    const QByteArray section = WriteStream([](ChunkedDataStream& s) { EXPECT_TRUE(Mgr().WriteSection(s)); });
    EXPECT_TRUE(section.contains(enciphered));
    for (const char* plain : {"137.093038", "24.3671976", "GHSERAL", "CONSTITUENT"})
        EXPECT_FALSE(section.contains(plain)) << plain;

    Mgr().Reset(kThermo);
    ASSERT_TRUE(ReadStream(section, [](ChunkedDataStream& s) { return Mgr().ReadSection(s); })) << printed_.All();
    EXPECT_TRUE(Mgr().IsProtected(kThermo));
    EXPECT_EQ(Mgr().GetNumElements(), 3);
    EXPECT_NE(Mgr().GetFunctionManager(kThermo).FindFunction("GHSERAL"), nullptr);
    EXPECT_TRUE(Mgr().IsStatusFlagSet(CVXDataMgr::ThermodynamicOpen));
    EXPECT_FALSE(Mgr().IsStatusFlagSet(CVXDataMgr::ThermodynamicRead));
}

// The system record of a protected database carries its phases'
// parameters without their expressions; read back under the key they get
// them from the re-opened database and give the same energies.
TEST_F(DataManagerSection, StateOfAProtectedSystemHoldsNoCoefficientAndGivesTheSameEnergies)
{
    vx::test::FreshKeyStore store;
    const auto key = crypto::SingleKey<2048>::random();
    store->add(key);
    OpenAndRead(crypto::encipher(FeC(), key), "fec_protected.tdb");
    ASSERT_TRUE(Mgr().IsProtected(kThermo));
    ASSERT_TRUE(Gibbs().SetTotalAmountOfElementByName("C", 0.02, false, 0));
    Gibbs().StoreCurrentValues();
    const auto energies = [] {
        std::vector<double> gm;
        Gibbs().SetTemperatureAndPressure(1100.0, 1.0e5, 0);
        for (CVXPhase* p = Gibbs().PhaseList.unchecked(); p; p = p->Next.unchecked()) {
            p->CalcGibbsEnergy(0);
            gm.push_back(p->gm);
        }
        return gm;
    };
    const std::vector<double> before = energies();
    ASSERT_EQ(before.size(), 2u);

    const QByteArray record = WriteStream([](ChunkedDataStream& s) {
        EXPECT_TRUE(Mgr().WriteSection(s));
        EXPECT_TRUE(Gibbs().Write(s));
    });
    for (const char* coefficient : {"322050", "75.667", "77207", "15.877", "34671", "GFEFCC", "GHSERCC", "190*T"})
        EXPECT_FALSE(record.contains(coefficient)) << coefficient;

    App().ResetKernel();
    printed_.Clear();
    ASSERT_TRUE(ReadStream(record, [](ChunkedDataStream& s) { return Mgr().ReadSection(s) && Gibbs().Read(s); }))
        << printed_.All();
    EXPECT_EQ(printed_.In(vx::io::CalcError), "");
    EXPECT_EQ(energies(), before);
}

TEST_F(DataManagerSection, EmptyManagerWritesASectionThatRestoresNothing)
{
    const QByteArray section = WriteStream([](ChunkedDataStream& s) { EXPECT_TRUE(Mgr().WriteSection(s)); });
    ASSERT_TRUE(ReadStream(section, [](ChunkedDataStream& s) { return Mgr().ReadSection(s); }));
    EXPECT_EQ(Mgr().GetNumElements(), 0);
    EXPECT_FALSE(Mgr().IsStatusFlagSet(kThermoFlags));
}

TEST_F(DataManagerSection, DamagedSectionsFailAndKeepNothing)
{
    OpenAndRead(FeC(), "fec.tdb");
    const QByteArray section = WriteStream([](ChunkedDataStream& s) { EXPECT_TRUE(Mgr().WriteSection(s)); });
    const auto expectNothingKept = [](const std::string& what) {
        EXPECT_EQ(Mgr().GetNumElements(), 0) << what;
        EXPECT_TRUE(Mgr().GetFileName(kThermo).isEmpty()) << what;
        EXPECT_FALSE(Mgr().IsStatusFlagSet(kThermoFlags)) << what;
    };
    for (qsizetype n = 0; n < section.size(); ++n) {
        EXPECT_FALSE(ReadStream(section.left(n), [](ChunkedDataStream& s) { return Mgr().ReadSection(s); })) << n;
        expectNothingKept("prefix " + std::to_string(n));
    }

    // A layout this reader does not know, and file bytes that no longer
    // analyse (an unknown keyword in the stored file).
    QByteArray layout = section;
    layout[3] = 2;
    EXPECT_FALSE(ReadStream(layout, [](ChunkedDataStream& s) { return Mgr().ReadSection(s); }));
    expectNothingKept("layout");
    QByteArray damaged = section;
    const qsizetype keyword = damaged.indexOf("PARAMETER");
    ASSERT_GE(keyword, 0);
    damaged.replace(keyword, 9, "PARAMETXR");
    EXPECT_FALSE(ReadStream(damaged, [](ChunkedDataStream& s) { return Mgr().ReadSection(s); }));
    expectNothingKept("damaged file");
}

} // namespace
