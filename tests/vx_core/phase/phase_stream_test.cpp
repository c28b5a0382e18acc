// The stream record of a phase: a phase written in one system and read into
// a fresh phase of another system over the same database comes back with its
// state, and its tables are rebuilt from the database; damaged records fail.
#include "linked_phase_fixture.h"

#include "ChunkedDataStream.h"
#include "phase/linking_from_stream.h"

#include <QBuffer>
#include <QDataStream>

#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using vx::test::LinkedPhases;
using vx::test::PhaseFixturePath;

QByteArray WritePhase(CVXPhase& phase)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QDataStream out(&buffer);
    ChunkedDataStream stream{std::numeric_limits<qint64>::max(), &out};
    EXPECT_EQ(phase.Write(stream), 1);
    return bytes;
}

int ReadPhase(CVXPhase& phase, LinkedPhases& system, const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QDataStream in(&buffer);
    ChunkedDataStream stream{std::numeric_limits<qint64>::max(), &in};
    return phase.Read(stream, &system.gibbs, &system.data);
}

// Two systems over the model database with the same elements.
class PhaseStream : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (LinkedPhases* system : {&source_, &target_}) {
            ASSERT_TRUE(system->Open(PhaseFixturePath("model_phases.tdb")));
            system->Select({"AL", "C", "CR", "FE", "NI"}, "FE");
            system->SetTemperature(1000.0);
        }
    }

    // A fresh phase of the target system, read from the record.
    CVXPhase* ReadBack(const QByteArray& bytes)
    {
        target_.phases.push_back(std::make_unique<CVXPhase>(&target_.gibbs));
        CVXPhase* phase = target_.phases.back().get();
        if (ReadPhase(*phase, target_, bytes) == 1) return phase;
        target_.phases.pop_back();
        return nullptr;
    }

    LinkedPhases source_;
    LinkedPhases target_;
};

std::vector<double> SiteFractions(const CVXPhase& phase)
{
    std::vector<double> y;
    for (int s = 0; s < phase.GetNumSublattices(); ++s)
        for (int j = 0; j < phase.NumConstituentsOn[s]; ++j) y.push_back(phase.y(s, j));
    return y;
}

// Phases of every model kind: magnetic, ordered with a disordered part,
// split sites and interstitials.
class PhaseStreamModels : public PhaseStream, public ::testing::WithParamInterface<const char*>
{
};

TEST_P(PhaseStreamModels, RoundTripKeepsStateAndRebuildsTables)
{
    CVXPhase* phase = source_.Create(GetParam());
    ASSERT_NE(phase, nullptr);
    // A state no set-up gives: fractions off the start values, status bits,
    // identity as a composition set, an amount, a fixed element, major
    // constituents and kinetic data.
    for (int s = 0; s < phase->GetNumSublattices(); ++s) {
        const int n = phase->NumConstituentsOn[s];
        for (int j = 0; j < n; ++j) phase->y(s, j) = (j + 1.0) / (n * (n + 1) / 2.0);
    }
    phase->CalcMoleFractions(2);
    phase->flags |= CVXPhase::FlagMatrix | CVXPhase::FlagDormant;
    phase->CompositionSetNumber = 2;
    phase->Kind = CVXPhase::KindS;
    phase->f = 0.375;
    const int fe = source_.El("FE");
    phase->IsFixedElementType[fe] = 3;
    phase->Fixed_X[fe] = 0.125;
    phase->KinMgr.alias = "theta";
    phase->KinMgr.nucleationModel = 3;
    phase->SetTemperaturePressure(1000.0, 101325.0, 2);
    phase->CalcGibbsEnergy(2);
    // The system's writer stores every phase's state into its row 0 first.
    ASSERT_TRUE(phase->StateLines.StoreLine(0, *phase));
    CVXString majors;
    phase->GetConstituentsText(majors, 7);

    CVXPhase* read = ReadBack(WritePhase(*phase));
    ASSERT_NE(read, nullptr);

    EXPECT_EQ(read->GetName(0), phase->GetName(0));
    EXPECT_EQ(read->GetName(0).toStdString(), std::string(GetParam()) + "#02_S");
    EXPECT_EQ(read->flags, phase->flags);
    EXPECT_EQ(read->f, 0.375);
    EXPECT_EQ(SiteFractions(*read), SiteFractions(*phase));
    EXPECT_EQ(read->IsFixedElementType[fe], 3);
    EXPECT_EQ(read->Fixed_X[fe], 0.125);
    EXPECT_STREQ(read->KinMgr.alias.GetString(), "theta");
    EXPECT_EQ(read->KinMgr.nucleationModel, 3);
    EXPECT_EQ(read->Parent.unchecked(), nullptr);
    CVXString readMajors;
    read->GetConstituentsText(readMajors, 7);
    EXPECT_STREQ(readMajors.GetString(), majors.GetString());

    // Rebuilt from the database description.
    EXPECT_EQ(read->NumConstituents, phase->NumConstituents);
    EXPECT_EQ(read->NumUnknowns, phase->NumUnknowns);
    EXPECT_EQ(read->SplitSublattice, phase->SplitSublattice);
    EXPECT_EQ(read->SplitSites, phase->SplitSites);
    for (int s = 0; s < CVXDBPhase::kMaxSublattices; ++s) EXPECT_EQ(read->DBPhase.Sites[s], phase->DBPhase.Sites[s]);
    EXPECT_STREQ(read->DisorderedDBPhase.Name, phase->DisorderedDBPhase.Name);
    ASSERT_NE(read->ThermFunctions, nullptr);
    EXPECT_EQ(read->ThermFunctions->GetSize(), phase->ThermFunctions->GetSize());

    // Linked like any phase, it has the same energy.
    read->SetupMagneticModel();
    ASSERT_GE(read->LinkFunctions(&target_.data, &target_.gibbs), 0);
    read->LinkParameters();
    read->SetTemperaturePressure(1000.0, 101325.0, 2);
    read->CalcMoleFractions(2);
    read->CalcGibbsEnergy(2);
    EXPECT_EQ(read->gm, phase->gm);
}

INSTANTIATE_TEST_SUITE_P(Models, PhaseStreamModels, ::testing::Values("BCCMAG", "ORD_L12", "SPLIT", "FEC"));

TEST_F(PhaseStream, EveryTruncatedRecordFails)
{
    CVXPhase* phase = source_.Create("ORD_L12");
    ASSERT_NE(phase, nullptr);
    const QByteArray bytes = WritePhase(*phase);
    ASSERT_NE(ReadBack(bytes), nullptr);
    for (qsizetype n = 0; n < bytes.size(); ++n) ASSERT_EQ(ReadBack(bytes.left(n)), nullptr) << n;
    EXPECT_FALSE(LinkingFromStream());
}

// The sublattice count follows the two leading integers and the three text
// fields of the database record.
TEST_F(PhaseStream, CorruptDatabaseRecordFails)
{
    CVXPhase* phase = source_.Create("FEC");
    ASSERT_NE(phase, nullptr);
    const QByteArray bytes = WritePhase(*phase);
    constexpr qsizetype kSublattices = 8 + 2 * CVXDBPhase::kNameSize + CVXDBPhase::kTextSize;
    constexpr qsizetype kTextIndex = 4;
    const auto patched = [&](qsizetype offset, qint32 value) {
        QByteArray corrupt = bytes;
        QByteArray field;
        QDataStream(&field, QIODevice::WriteOnly) << value;
        corrupt.replace(offset, 4, field);
        return corrupt;
    };
    ASSERT_EQ(bytes.mid(kSublattices, 4), QByteArray::fromHex("00000002"));
    for (qint32 sublattices : {0, 9, -1, std::numeric_limits<qint32>::max()})
        EXPECT_EQ(ReadBack(patched(kSublattices, sublattices)), nullptr) << sublattices;
    for (qint32 text : {-1, 100000}) EXPECT_EQ(ReadBack(patched(kTextIndex, text)), nullptr) << text;

    // Text fields without a terminator are cut to their size.
    QByteArray unterminated = bytes;
    unterminated.replace(8, CVXDBPhase::kNameSize, QByteArray(CVXDBPhase::kNameSize, 'X'));
    if (CVXPhase* read = ReadBack(unterminated)) EXPECT_EQ(std::strlen(read->DBPhase.Name), CVXDBPhase::kNameSize - 1u);
}

} // namespace
