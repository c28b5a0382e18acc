// Slip systems: the plain record's deep copies, the internal record's stream
// form and the slip-system state file.
#include "../gibbs/gibbs_fixture.h"
#include "record_bytes.h"

#include "precipitation/CVXPrecipitationDomain.h"
#include "precipitation/CVXSlipSystemData.h"
#include "precipitation/slip_system_state_file.h"

#include <QFile>

#include <cstring>

namespace vx::test {
namespace {

CVXSlipSystemEntry Basal()
{
    CVXSlipSystemEntry e;
    e.active = true;
    CVXSlipSystemEntry::SetText(e.name, "basal <a>");
    e.slip_type = 0;
    e.load_type = 2;
    e.sd_U = 2;
    e.sd_V = -1;
    e.sd_T = -1;
    e.sd_W = 0;
    e.sn_h = 0;
    e.sn_k = 0;
    e.sn_i = 0;
    e.sn_l = 1;
    CVXSlipSystemEntry::SetText(e.CRSS, "2*15e6");
    e.further[3] = 4.5;
    e.sigma_i = 1.5e7;
    return e;
}

TEST(SlipSystemEntryTest, CopiesOwnTheirTexts)
{
    CVXSlipSystemEntry original = Basal();
    CVXSlipSystemEntry copy(original);
    CVXSlipSystemEntry assigned;
    CVXSlipSystemEntry::SetText(assigned.CRSS, "released first");
    assigned = original;
    for (const CVXSlipSystemEntry* e : {&copy, &assigned}) {
        EXPECT_NE(e->name, original.name);
        EXPECT_NE(e->CRSS, original.CRSS);
        EXPECT_STREQ(e->CRSS, "2*15e6");
        EXPECT_EQ(e->further[3], 4.5);
        EXPECT_EQ(e->sigma_i, 1.5e7);
    }
    original.name[0] = 'B';
    EXPECT_STREQ(copy.name, "basal <a>");
    CVXSlipSystemEntry empty;
    copy = empty;
    EXPECT_EQ(copy.name, nullptr) << "null stays null";
}

class SlipSystemDataTest : public GibbsTest
{
};

TEST_F(SlipSystemDataTest, StreamRoundTripCompilesTheCriticalStress)
{
    CVXSlipSystemData data(&Gibbs(), Basal());
    EXPECT_STREQ(data.Name.GetString(), "basal <a>");
    EXPECT_DOUBLE_EQ(data.Expression.GetCurrentValue(), 30e6);
    const QByteArray record = RecordBytes([&](ChunkedDataStream& st) { return data.Write(st); });

    MemoryStream in(record);
    CVXSlipSystemData read(&Gibbs());
    ASSERT_TRUE(read.Read(in.chunked));
    EXPECT_EQ(in.device.bytesAvailable(), 0);
    EXPECT_TRUE(read.active);
    EXPECT_STREQ(read.name, "basal <a>");
    EXPECT_STREQ(read.Name.GetString(), "basal <a>");
    EXPECT_EQ(read.load_type, 2);
    EXPECT_EQ(read.sd_U, 2);
    EXPECT_EQ(read.sd_V, -1);
    EXPECT_EQ(read.sn_l, 1);
    EXPECT_STREQ(read.CRSS, "2*15e6");
    EXPECT_DOUBLE_EQ(read.Expression.GetCurrentValue(), 30e6);
    EXPECT_EQ(read.sigma_i, 0.0) << "not part of the stream form";

    ExpectEveryPrefixFails(record, [&](ChunkedDataStream& st) { return CVXSlipSystemData(&Gibbs()).Read(st); });
}

TEST_F(SlipSystemDataTest, ExtensionFlagAnnouncesOneMoreBool)
{
    const QByteArray record = RecordBytes([](ChunkedDataStream& st) {
        QDataStream& s = *st.stream;
        s << false << QStringLiteral("prismatic");
        for (int i = 0; i < 10; ++i) s << qint32(i);
        s << QStringLiteral("1e6") << true << true << qint32(4711);
        return true;
    });
    MemoryStream in(record);
    CVXSlipSystemData data(&Gibbs());
    ASSERT_TRUE(data.Read(in.chunked));
    EXPECT_EQ(data.sn_l, 9);
    qint32 next = 0;
    in.data >> next;
    EXPECT_EQ(next, 4711) << "the extra bool is consumed, nothing more";
}

class SlipSystemFileTest : public GibbsTest
{
protected:
    QString Path() const { return dir_.filePath("slip.txt"); }
    std::string Write(const std::vector<CVXSlipSystemEntry>& entries)
    {
        EXPECT_TRUE(WriteSlipSystemStateFile(Path().toLocal8Bit().constData(), entries));
        QFile file(Path());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll().toStdString();
    }
    bool ReadText(const QByteArray& text, std::vector<CVXSlipSystemEntry>& entries)
    {
        writeFile(Path(), text);
        return ReadSlipSystemStateFile(Path().toLocal8Bit().constData(), entries);
    }
};

TEST_F(SlipSystemFileTest, WrittenLayoutIsExact)
{
    CVXSlipSystemEntry twin = Basal();
    twin.active = false;
    twin.slip_type = 2;
    twin.load_type = -1;
    const std::string stars(66, '*');
    const std::string expected =
        stars + "\r\n" + stars + "\r\n" + "*** Vantrel Slip System State File                             ***\r\n" + "***" +
        std::string(60, ' ') + "***\r\n\r\n" +
        "| active \t| sd_U \t| sd_V \t| sd_T \t| sd_W \t| sn_h \t| sn_k \t| sn_i \t| sn_l \t| slip_type \t| load_type "
        "\t| CRSS \t| sigma_i |\r\n" +
        "yes\t2\t-1\t-1\t0\t0\t0\t0\t1\tslip\tsymmetric\t2*15e6\t1.500000000000e+07\r\n" +
        "no\t2\t-1\t-1\t0\t0\t0\t0\t1\ttwinning\t\t2*15e6\t1.500000000000e+07\r\n";
    EXPECT_EQ(Write({Basal(), twin}), expected);

    std::vector<CVXSlipSystemEntry> read;
    ASSERT_TRUE(ReadSlipSystemStateFile(Path().toLocal8Bit().constData(), read));
    ASSERT_EQ(read.size(), 2u);
    EXPECT_TRUE(read[0].active);
    EXPECT_EQ(read[0].sd_V, -1);
    EXPECT_EQ(read[0].load_type, 2);
    EXPECT_STREQ(read[0].CRSS, "2*15e6");
    EXPECT_EQ(read[0].sigma_i, 1.5e7);
    EXPECT_EQ(read[0].name, nullptr) << "the file does not carry the name";
    EXPECT_FALSE(read[1].active);
    EXPECT_EQ(read[1].slip_type, 2);
    EXPECT_EQ(read[1].load_type, -1);
}

TEST_F(SlipSystemFileTest, ReaderFollowsTheHeader)
{
    std::vector<CVXSlipSystemEntry> entries;
    ASSERT_TRUE(ReadText("*** title anywhere ***\n"
                         "| CRSS | active | slip_type | sd_U |\n"
                         "\n"
                         "1e6\tyes\tTwinning\t3\n"
                         "2e6\tno\n" // one field short: skipped
                         "3e6\tYes\t\tx\r\n",
                         entries));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_STREQ(entries[0].CRSS, "1e6");
    EXPECT_TRUE(entries[0].active);
    EXPECT_EQ(entries[0].slip_type, 2);
    EXPECT_EQ(entries[0].sd_U, 3);
    EXPECT_EQ(entries[0].load_type, 0) << "a column the header does not name stays 0";
    EXPECT_FALSE(entries[1].active) << "only \"yes\" is true";
    EXPECT_EQ(entries[1].slip_type, -1) << "an empty type";
    EXPECT_EQ(entries[1].sd_U, 0) << "not a number";

    std::vector<CVXSlipSystemEntry> early;
    EXPECT_FALSE(ReadText("yes\t1\n| active |\nyes\n", early)) << "a row before any header";
    EXPECT_TRUE(early.empty());
    EXPECT_FALSE(ReadSlipSystemStateFile(dir_.filePath("missing.txt").toLocal8Bit().constData(), early));
}

TEST_F(SlipSystemFileTest, DomainExportAndImportReplaceTheMatrixSlipSystems)
{
    ASSERT_TRUE(Read(QString::fromUtf8(VX_TESTS_DIR) + "/vx_core/gibbs/fixtures/fe_c_sets.tdb"));
    CVXPhase* matrix = Phases().at(0);
    CVXPrecipitationDomain& domain = *Gibbs().GetPrecipitationDomain(Gibbs().CreatePrecipitationDomain("hcp", matrix));
    matrix->KinMgr.slipSystems.push_back(std::make_unique<CVXSlipSystemData>(&Gibbs(), Basal()));
    matrix->KinMgr.slipSystems.push_back(std::make_unique<CVXSlipSystemData>(&Gibbs(), Basal()));
    const QByteArray path = Path().toLocal8Bit();
    ASSERT_TRUE(domain.ExportSlipSystemEntries(path.constData()));
    matrix->KinMgr.slipSystems.clear();
    ASSERT_TRUE(domain.ImportSlipSystemEntries(path.constData()));
    ASSERT_EQ(matrix->KinMgr.slipSystems.size(), 2u);
    EXPECT_DOUBLE_EQ(matrix->KinMgr.slipSystems[1]->Expression.GetCurrentValue(), 30e6);

    CVXPrecipitationDomain noMatrix(&Gibbs());
    EXPECT_THROW(noMatrix.ExportSlipSystemEntries(path.constData()), common::exc::InvalidObjectException);
}

} // namespace
} // namespace vx::test
