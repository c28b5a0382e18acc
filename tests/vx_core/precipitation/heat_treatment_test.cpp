// Heat treatments and their segments: segment look-up by time, the set-up
// from a field table, and the stream records of heat treatments, domains and
// the time-temperature-precipitation buffer.
#include "../gibbs/gibbs_fixture.h"
#include "record_bytes.h"

#include "precipitation/CVXHeatTreatment.h"
#include "precipitation/CVXPrecipitationDomain.h"

#include <QtEndian>

#include <cstring>

namespace vx::test {
namespace {

class HeatTreatmentTest : public GibbsTest
{
protected:
    // Segments over [0, 10), [10, 10] (zero duration) and [10, 30).
    CVXHeatTreatment& ThreeSegments()
    {
        auto* treatment = new CVXHeatTreatment(&Gibbs());
        treatment->name = "Quench";
        Gibbs().HeatTreatments.SetAtGrow(Gibbs().HeatTreatments.GetSize(), treatment);
        const double starts[] = {0.0, 10.0, 10.0};
        const double durations[] = {10.0, 0.0, 20.0};
        for (int i = 0; i < 3; ++i) {
            CVXHTSegment* segment = treatment->AppendSegment();
            segment->start_time = starts[i];
            segment->delta_time = durations[i];
        }
        return *treatment;
    }
};

TEST_F(HeatTreatmentTest, SegmentCoveringATime)
{
    const CVXHeatTreatment& treatment = ThreeSegments();
    struct Case
    {
        double time;
        int index;
    };
    const Case cases[] = {
        {-1.0, -1},    // before the first segment
        {0.0, 0},      {9.999, 0},
        {10.0, 2},     // a boundary belongs to the later segment; zero duration is passed over
        {29.0, 2},
        {30.0, 2},     // the end and every later time: the last segment
        {1e9, 2},
    };
    for (const Case& c : cases) EXPECT_EQ(treatment.GetSegmentIndex(c.time), c.index) << c.time;
    EXPECT_EQ(CVXHeatTreatment(&Gibbs()).GetSegmentIndex(0.0), -1);
}

TEST_F(HeatTreatmentTest, AppendingAndInsertingNoteTheLastSegmentIndex)
{
    CVXHeatTreatment& treatment = ThreeSegments();
    EXPECT_EQ(Gibbs().LastSegmentIndex, 2);
    EXPECT_TRUE(treatment.InsertSegment(1));
    EXPECT_EQ(Gibbs().LastSegmentIndex, 1);
    EXPECT_FALSE(treatment.InsertSegment(4)) << "the end is reached by appending only";
    for (int i = 0; i < treatment.GetNumSegments(); ++i) {
        EXPECT_EQ(treatment.GetSegment(i)->index, i);
        EXPECT_EQ(treatment.GetSegment(i)->previous, i ? treatment.GetSegment(i - 1) : nullptr);
    }
    double value = 0.0;
    ASSERT_EQ(Gibbs().GetCalcVariable("last_tmt_segment_index", value, false, true), 1);
    EXPECT_EQ(value, 1.0);
}

TEST_F(HeatTreatmentTest, FoundByNameIgnoringCaseAndFromTheDefaultSystem)
{
    CVXHeatTreatment& treatment = ThreeSegments();
    EXPECT_EQ(CVXHeatTreatment::Find(Gibbs(), "quench"), &treatment);
    CVXGibbs other;
    EXPECT_EQ(CVXHeatTreatment::Find(other, "QUENCH"), nullptr);
    EXPECT_EQ(CVXHeatTreatment::Find(other, "::QUENCH"), &treatment);
    EXPECT_EQ(CVXHeatTreatment::Find(Gibbs(), nullptr), nullptr);
}

TEST_F(HeatTreatmentTest, SegmentFromFieldTable)
{
    CVXHeatTreatment treatment(&Gibbs());
    CVXHTSegment segment(&treatment);
    using F = CVXHTSegment::Field;
    std::vector<F> fields = {
        {0, &CVXHTSegment::store_intervals, "store-intervals", "2*3", true},
        {0, &CVXHTSegment::def_mode, "deformation-control-mode", "-2.9", true}, // truncated toward zero
        {0, &CVXHTSegment::def_axis, "eps-dot-axis", "no_such_variable", true}, // cannot be evaluated: 0
        {1, &CVXHTSegment::T_end, "end-temperature", "1/4", true},
        {2, &CVXHTSegment::comment, "segment-comment", "quench in water", true},
        {3, &CVXHTSegment::eps_dot, "strain-rate", "5e-3*2", true},
        {4, &CVXHTSegment::is_log_interval, "use-logarithmic-store-intervals", "true", true}, // only "1" is true
        {4, &CVXHTSegment::inherit_prec_domain, "inherit-prec-domain", "1", true},
        {1, &CVXHTSegment::store_intervals, "mismatch", "99", true}, // kind and member disagree: nothing
        {2, {}, "ignore", "anything", false},
    };
    segment.def_axis = 2;
    segment.inherit_prec_domain = false;
    EXPECT_EQ(CVXHTSegment::SetupFromFields(&segment, &treatment, std::move(fields)), &segment);
    EXPECT_EQ(segment.owner, &treatment);
    EXPECT_EQ(segment.store_intervals, 6);
    EXPECT_EQ(segment.def_mode, -2);
    EXPECT_EQ(segment.def_axis, 0);
    EXPECT_EQ(segment.T_end, 0.25);
    EXPECT_STREQ(segment.comment.GetString(), "quench in water");
    EXPECT_DOUBLE_EQ(segment.eps_dot.GetCurrentValue(), 0.01);
    EXPECT_FALSE(segment.is_log_interval);
    EXPECT_TRUE(segment.inherit_prec_domain);
    EXPECT_EQ(segment.load_control_mode, 1) << "untouched members keep their defaults";
}

TEST_F(HeatTreatmentTest, ClearReleasesAFailedSetUp)
{
    CVXHeatTreatment treatment(&Gibbs());
    CVXHTSegment segment(&treatment);
    segment.comment = "half built";
    segment.eps_dot.SetFuncDesc("3", &Gibbs());
    segment.Clear();
    EXPECT_STREQ(segment.comment.GetString(), "");
    EXPECT_STREQ(segment.eps_dot.GetFuncDesc(), "");
    EXPECT_EQ(segment.eps_dot.GetContext(), nullptr);
}

TEST_F(HeatTreatmentTest, StreamRoundTrip)
{
    CVXHeatTreatment& treatment = ThreeSegments();
    CVXHTSegment& s = *treatment.segments[2];
    s.T_start = 900.0;
    s.segment_code = 3;
    s.T_end = 25.0;
    s.comment = "air";
    s.store_intervals = 40;
    s.is_log_interval = false;
    s.eps_dot.SetFuncDesc("0.25", &Gibbs());
    s.stress_load.SetFuncDesc("1e8", &Gibbs());
    s.acc_eps = 0.3;
    s.def_mode = 5;
    s.load_control_mode = 3;
    s.def_axis = 1;
    for (int i = 0; i < 9; ++i) s.deformation_tensor[i] = i - 4.0;
    s.init_ms_data = 1;
    s.reset_store_counter = 1;
    s.prec_domain_name = "austenite";
    s.post_segment_script = "echo done";
    const QByteArray record = RecordBytes([&](ChunkedDataStream& st) { return treatment.Write(st); });

    MemoryStream in(record);
    CVXHeatTreatment copy(&Gibbs());
    ASSERT_TRUE(copy.Read(in.chunked));
    EXPECT_EQ(in.device.bytesAvailable(), 0);
    EXPECT_STREQ(copy.name.GetString(), "Quench");
    ASSERT_EQ(copy.GetNumSegments(), 3);
    const CVXHTSegment& c = *copy.segments[2];
    EXPECT_EQ(c.owner, &copy);
    EXPECT_EQ(c.previous, copy.segments[1].get());
    EXPECT_EQ(c.start_time, 10.0);
    EXPECT_EQ(c.delta_time, 20.0);
    EXPECT_EQ(c.T_start, 900.0);
    EXPECT_EQ(c.segment_code, 3);
    EXPECT_EQ(c.T_end, 25.0);
    EXPECT_STREQ(c.comment.GetString(), "air");
    EXPECT_EQ(c.store_intervals, 40);
    EXPECT_FALSE(c.is_log_interval);
    EXPECT_STREQ(c.eps_dot.GetFuncDesc(), "0.25");
    EXPECT_STREQ(c.stress_load.GetFuncDesc(), "1e8");
    EXPECT_EQ(c.acc_eps, 0.3);
    EXPECT_EQ(c.def_mode, 5);
    EXPECT_EQ(c.load_control_mode, 3);
    EXPECT_EQ(c.def_axis, 1);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(c.deformation_tensor[i], i - 4.0);
    EXPECT_EQ(c.init_ms_data, 1);
    EXPECT_EQ(c.reset_store_counter, 1);
    EXPECT_STREQ(c.prec_domain_name.GetString(), "austenite");
    EXPECT_STREQ(c.post_segment_script.GetString(), "echo done");
    EXPECT_EQ(copy.GetSegmentIndex(15.0), 2);

    ExpectEveryPrefixFails(record, [&](ChunkedDataStream& st) { return CVXHeatTreatment(&Gibbs()).Read(st); });
}

TEST_F(HeatTreatmentTest, OlderSegmentRecordKeepsDefaults)
{
    // Groups 1 and 2, then the end marker where group 3 would begin.
    const QByteArray record = RecordBytes([](ChunkedDataStream& st) {
        QDataStream& s = *st.stream;
        s << qint32(0) << 20.0 << qint32(1) << 800.0 << -5.0 << 0.0 << 0.0 << false;
        for (int i = 0; i < 3; ++i) CVXString("").Write(st);
        s << qint32(0);
        return true;
    });
    MemoryStream in(record);
    CVXHeatTreatment treatment(&Gibbs());
    CVXHTSegment segment(&treatment);
    segment.def_mode = 3;
    ASSERT_TRUE(segment.Read(in.chunked));
    EXPECT_EQ(segment.T_dot, -5.0);
    EXPECT_FALSE(segment.inherit_prec_domain);
    EXPECT_EQ(segment.def_mode, 3) << "a member the old record lacks keeps its value";
    EXPECT_EQ(segment.store_intervals, 25);
}

TEST_F(HeatTreatmentTest, CorruptSegmentCountFailsWithoutAllocating)
{
    QByteArray record = RecordBytes([](ChunkedDataStream& st) {
        CVXHeatTreatment empty(nullptr);
        empty.name = "x";
        return empty.Write(st);
    });
    // The count follows the one-byte length and the name's byte.
    for (qint32 count : {-1, 0x7fffffff}) {
        qToBigEndian(count, record.data() + 2);
        MemoryStream in(record);
        CVXHeatTreatment treatment(&Gibbs());
        EXPECT_FALSE(treatment.Read(in.chunked)) << count;
        EXPECT_EQ(treatment.GetNumSegments(), 0);
    }
}

TEST_F(HeatTreatmentTest, TimeTemperaturePrecipitationBufferRecord)
{
    const QByteArray record = RecordBytes([&](ChunkedDataStream& st) { return Gibbs().TTPBuffer.Write(st); });
    EXPECT_EQ(record, QByteArray(8, '\0')) << "no lines, end marker 0";
    MemoryStream in(record);
    EXPECT_TRUE(Gibbs().TTPBuffer.Read(in.chunked));

    QByteArray withLine = record;
    qToBigEndian(qint32(1), withLine.data());
    MemoryStream lines(withLine);
    EXPECT_FALSE(Gibbs().TTPBuffer.Read(lines.chunked)) << "lines cannot be represented yet";
}

TEST_F(HeatTreatmentTest, PrecipitationDomainRecordBindsPhasesByName)
{
    ASSERT_TRUE(Read(QString::fromUtf8(VX_TESTS_DIR) + "/vx_core/gibbs/fixtures/fe_c_sets.tdb"));
    const std::vector<CVXPhase*> phases = Phases();
    ASSERT_GE(phases.size(), 2u);
    const int index = Gibbs().CreatePrecipitationDomain("ferrite", phases[0]);
    CVXPrecipitationDomain& domain = *Gibbs().GetPrecipitationDomain(index);
    domain.AddPhase(phases[1]);
    domain.AddPhase(phases[0]);
    domain.SettingsFlag = 1;
    domain.SettingsValue1 = 0.5;
    domain.SettingsValue2 = 2.0;
    domain.ReciprocalRegularSiteFraction = 1.25;
    domain.NumTrapKinds = 2;
    domain.TrapOccupancyFactors = {0.5, 1.0, 3.0};
    const QByteArray record = RecordBytes([&](ChunkedDataStream& st) { return domain.Write(st); });

    MemoryStream in(record);
    CVXPrecipitationDomain copy(&Gibbs());
    ASSERT_TRUE(copy.Read(in.chunked));
    EXPECT_STREQ(copy.Name.GetString(), "ferrite");
    EXPECT_EQ(copy.matrixPhase.unchecked(), phases[0]);
    ASSERT_EQ(copy.GetNumPhases(), 2);
    EXPECT_EQ(copy.Phases[0]->unchecked(), phases[1]);
    EXPECT_EQ(copy.SettingsFlag, 1);
    EXPECT_EQ(copy.SettingsValue1, 0.5);
    EXPECT_EQ(copy.SettingsValue2, 2.0);
    EXPECT_EQ(copy.ReciprocalRegularSiteFraction, 1.25);
    EXPECT_EQ(copy.NumTrapKinds, 2);
    EXPECT_EQ(copy.TrapOccupancyFactors, (std::vector<double>{0.5, 1.0, 3.0}));

    // In a system without those phases the names bind nothing.
    CVXGibbs empty;
    MemoryStream again(record);
    CVXPrecipitationDomain unbound(&empty);
    ASSERT_TRUE(unbound.Read(again.chunked));
    EXPECT_TRUE(unbound.matrixPhase.isNull());

    ExpectEveryPrefixFails(record, [&](ChunkedDataStream& st) { return CVXPrecipitationDomain(&Gibbs()).Read(st); });
}

} // namespace
} // namespace vx::test
