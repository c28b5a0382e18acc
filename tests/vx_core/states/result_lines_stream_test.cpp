#include "states/CVXGibbsResultLines.h"
#include "states/CVXPhaseResultLines.h"

#include "expr/record_stream.h"

#include "ChunkedDataStream.h"
#include "printed_text.h"

#include <QBuffer>
#include <QDataStream>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <iterator>
#include <limits>

namespace {

// Expected bytes spelled out field by field: big-endian int32 and IEEE
// doubles, short texts, chunks with absolute end positions.
struct Bytes
{
    QByteArray data;

    Bytes& i32(std::int32_t v)
    {
        for (int shift = 24; shift >= 0; shift -= 8) data.append(static_cast<char>((static_cast<std::uint32_t>(v) >> shift) & 0xFF));
        return *this;
    }
    Bytes& i64(qint64 v)
    {
        for (int shift = 56; shift >= 0; shift -= 8) data.append(static_cast<char>((static_cast<quint64>(v) >> shift) & 0xFF));
        return *this;
    }
    Bytes& f64(double v)
    {
        qint64 bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        return i64(bits);
    }
    Bytes& text(const QByteArray& latin1)
    {
        data.append(static_cast<char>(latin1.size()));
        data.append(latin1);
        return *this;
    }
    Bytes& chunk(qint64 id, const QByteArray& content)
    {
        const qint64 end = data.size() + ChunkedDataStream::kHeaderSize + content.size();
        data.append("cHoNkMrK", 9);
        i64(id).i64(end);
        data.append(content);
        return *this;
    }
};

constexpr std::int32_t kSentinel = 0x5A5A5A5A;

template <class Record>
QByteArray written(const Record& record)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QDataStream out(&buffer);
    ChunkedDataStream stream{std::numeric_limits<qint64>::max(), &out};
    EXPECT_TRUE(record.Write(stream));
    return bytes;
}

// Reads the record and then the sentinel that the test placed behind it, so
// that every read also proves the reader stayed aligned.
template <class Record>
bool readAligned(const QByteArray& bytes, Record& record, qint64 version = std::numeric_limits<qint64>::max())
{
    QByteArray data = bytes + Bytes().i32(kSentinel).data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QDataStream in(&buffer);
    ChunkedDataStream stream{version, &in};
    if (!record.Read(stream)) return false;
    // The next field is read as every reader reads it: past chunks it does not know.
    EXPECT_EQ(core::expr::record::read<std::int32_t>(stream), kSentinel);
    return true;
}

// ---- system result lines ----

CVXGibbsResultLines twoElementLine()
{
    CVXGibbsResultLines lines;
    lines.stepFlags = 3;
    lines.stepType = 2;
    lines.stepElement = 1;
    lines.t0StepValue = 0.5;
    lines.elementCount = 2;
    lines.reserved = 9;
    lines.weightUnits = 1;
    lines.rangeStart = 100.0;
    lines.rangeStop = 200.0;
    lines.stepWidth = 10.0;
    lines.fixedTemperature = 300.0;
    lines.varyGlobalComposition = 0;
    lines.varyParaConstraints = 1;
    lines.elementFlags = {1};
    lines.InsertLine(0);
    const double values[] = {500.0, 2.0, 1e5, 7.0, 0.25, 11.0, 0.125, 13.0, 14.0, 15.0, 16.0, 17.0, 18.0};
    QList<double>* lists[] = {&lines.TB,      &lines.TE,         &lines.P,           &lines.StepValues, &lines.SIM_DT,
                              &lines.SIM_ACT, &lines.DISPLACEMENT, &lines.EPS_ELASTIC, &lines.ACC_EPS, &lines.ACC_EPS_EQU,
                              &lines.EPS_DOT_EL, &lines.EPS_DOT_PL, &lines.DYN_STRESS_LOAD};
    for (int k = 0; k < 13; ++k) (*lists[k])[0] = values[k];
    lines.Composition[0] = {0.1, 0.2, 0.9, 0.8};
    lines.ReferenceElements[0] = 1;
    lines.ReferencePhaseNames[0] = "FCC";
    lines.Comments[0] = "c";
    return lines;
}

// The record of twoElementLine with the first `links` values of the line's
// chain (TE ... EPS_ELASTIC) and, for links > 5, one more announced int32.
QByteArray twoElementRecord(int links)
{
    Bytes b;
    b.i32(3).i32(2).i32(1).text("").text("").text("").f64(0.5).i32(2).i32(1).i32(9).i32(1);
    b.f64(100.0).f64(200.0).f64(10.0).f64(300.0).i32(0).i32(1).i32(0);
    b.f64(500.0).f64(1e5).f64(7.0).f64(0.1).f64(0.2).f64(0.9).f64(0.8).i32(1);
    b.f64(0.25).f64(11.0).f64(0.125).f64(17.0).f64(16.0).i32(0).i32(0).i32(0);
    const double chain[] = {2.0, 15.0, 18.0, 14.0, 13.0};
    for (int k = 0; k < std::min(links, 5); ++k) b.i32(1).f64(chain[k]);
    if (links > 5)
        b.i32(1).i32(77);
    else
        b.i32(0);
    b.i32(1).i32(1).i32(1).text("FCC").i32(1).text("c").i32(0);
    return b.data;
}

TEST(ResultLinesRecord, WritesTheExactBytesAndReadsEveryValueBack)
{
    const CVXGibbsResultLines lines = twoElementLine();
    EXPECT_EQ(written(lines), twoElementRecord(5));

    CVXGibbsResultLines in;
    ASSERT_TRUE(readAligned(twoElementRecord(5), in));
    EXPECT_EQ(written(in), twoElementRecord(5));
    EXPECT_EQ(in.GetNumLines(), 1);
    EXPECT_EQ(in.Composition, lines.Composition);
    EXPECT_EQ(in.ReferencePhaseNames, lines.ReferencePhaseNames);
    EXPECT_EQ(in.elementFlags, lines.elementFlags);
    EXPECT_EQ(in.EPS_ELASTIC, (QList<double>{13.0}));
}

TEST(ResultLinesRecord, ReadsShorterAndLongerChains)
{
    CVXGibbsResultLines shorter;
    ASSERT_TRUE(readAligned(twoElementRecord(1), shorter));
    EXPECT_EQ(shorter.TE, (QList<double>{2.0}));
    for (const QList<double>* unread : {&shorter.ACC_EPS_EQU, &shorter.DYN_STRESS_LOAD, &shorter.ACC_EPS, &shorter.EPS_ELASTIC})
        EXPECT_EQ(*unread, (QList<double>{0.0}));
    EXPECT_EQ(shorter.Comments, (QStringList{"c"}));

    // A newer writer's extra link is dropped and the trailer still lines up.
    CVXGibbsResultLines longer;
    ASSERT_TRUE(readAligned(twoElementRecord(6), longer));
    EXPECT_EQ(written(longer), twoElementRecord(5));
}

TEST(ResultLinesRecord, EmptyObjectAndEmptyCompositionKeepTheirLength)
{
    CVXGibbsResultLines none;
    none.elementCount = 3;
    const QByteArray bytes = written(none);
    // 18 header fields (three empty texts of one byte), M = 0, two empty
    // text arrays and the closing continuation.
    EXPECT_EQ(bytes.size(), 4 * 3 + 3 + 8 + 4 * 4 + 4 * 8 + 4 * 3 + 4 + 4 + 4 + 4);
    CVXGibbsResultLines in;
    ASSERT_TRUE(readAligned(bytes, in));
    EXPECT_EQ(in.GetNumLines(), 0);
    EXPECT_EQ(in.elementCount, 3);

    none.InsertLine(0); // its composition list is empty: six zeros go out
    EXPECT_EQ(written(none).size(), bytes.size() + (3 * 8 + 6 * 8 + 4 + 5 * 8 + 12 + 5 * 12 + 4) + 2);
}

TEST(ResultLinesRecord, NonAsciiTextsSurvive)
{
    CVXGibbsResultLines lines = twoElementLine();
    lines.Comments[0] = QString::fromUtf8("600 °C, ä");
    CVXGibbsResultLines in;
    ASSERT_TRUE(readAligned(written(lines), in));
    EXPECT_EQ(in.Comments[0], lines.Comments[0]);
}

TEST(ResultLinesRecord, DamagedCountsGiveACleanError)
{
    const QByteArray good = twoElementRecord(5);
    const int lineCountAt = 4 * 3 + 3 + 8 + 4;
    const int elementFlagCountAt = good.size() - (4 + 4 + 4 + 4 + 4 + 4 + 2 + 4);
    struct Case
    {
        const char* what;
        QByteArray bytes;
    };
    auto patched = [&](int at, std::int32_t value) {
        QByteArray b = good;
        b.replace(at, 4, Bytes().i32(value).data);
        return b;
    };
    const Case cases[] = {
        {"inflated line count", patched(lineCountAt, 0x7fffffff)},
        {"negative line count", patched(lineCountAt, -1)},
        {"negative element count", patched(lineCountAt - 4, -2)},
        {"inflated back-diffusion count", patched(elementFlagCountAt, 100000)},
        {"truncated", good.left(good.size() / 2)},
    };
    for (const Case& c : cases) {
        CVXGibbsResultLines lines = twoElementLine();
        const vx::test::PrintedText printed;
        QByteArray data = c.bytes;
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadOnly);
        QDataStream in(&buffer);
        ChunkedDataStream stream{std::numeric_limits<qint64>::max(), &in};
        EXPECT_FALSE(lines.Read(stream)) << c.what;
        EXPECT_EQ(lines.GetNumLines(), 0) << c.what;
        EXPECT_NE(in.status(), QDataStream::Ok) << c.what;
        EXPECT_EQ(printed.In(vx::io::Error), "*** error *** damaged or truncated state data\n") << c.what;
    }
}

// ---- stored phase lines ----

// Every grain size class field holds 100 + its position.
void numberGrain(CVXGrainSizeClass& g)
{
    for (int p = 0; p <= 40; ++p) g.*kGrainSizeClassDoubles[p] = 100.0 + p;
    g.rexx_class_index = 141;
    g.rs_h_i_factor = 142.0;
}

// One row with E = 1, N = 0, K = 0, G = 1: every value distinct.
CVXPhaseResultLines oneRow()
{
    CVXPhaseResultLines lines;
    lines.SetDimensions(0, 1, 0);
    lines.InsertLine(0);
    CVXPhaseResultRow& r = lines.GetRow(0);
    r.stored = 1;
    r.f = 0.5;
    r.IsFixedElementType = {1};
    r.Fixed_X = {47.0};
    r.FE_0 = {48.0};
    r.nucleationRate = 1.0;
    r.delta_v_nucl = 2.0;
    r.delta_v_growth = 3.0;
    r.nucleusComposition = {4.0, 5.0};
    r.NucleationDrivingForce = 6.0;
    r.ecdf = 7.0;
    r.NucleationInterfacialEnergy = 8.0;
    r.NucleationChemDFM = 9.0;
    r.NucleationMechDFM = 10.0;
    r.X_Va_act = 11.0;
    r.excess_dislocation_density_mobile = 12.0;
    r.dynamic_grain_diameter_def = 13.0;
    r.subgrainDiameter = 14.0;
    r.frank_loop_density = 15.0;
    r.frank_loop_mean_r = 16.0;
    r.NucleationVaDFM1 = 17.0;
    r.NucleationVaDFM2 = 18.0;
    r.X_Va_lat = 19.0;
    r.dynamic_grain_diameter_rx = 20.0;
    r.X_rx = 21.0;
    r.excess_dislocation_density_immobile = 22.0;
    r.excess_dislocation_density_wall = 23.0;
    r.y_L = {49.0};
    r.N_gd_rexx_gb = 24.0;
    r.N_gd_rexx_psn = 25.0;
    r.sgd_crit_drx = 26.0;
    r.rho_crit_drx = 27.0;
    lines.SetGrainSizeClassCount(0, 1);
    numberGrain(r.grainSizeClasses[0]);
    r.next_gsc_index = 1;
    r.dynamic_subgrain_misorientation = 28.0;
    r.disl_density_mobile_dot = 29.0;
    r.disl_density_wall_dot = 30.0;
    r.X_N_av = 31.0;
    r.aspect_ratio_x_def = 32.0;
    r.aspect_ratio_y_def = 33.0;
    r.aspect_ratio_z_def = 34.0;
    r.CLS_transient_is_fast_branch = {50.0};
    r.gb_solute_drag_enrichment = {51.0};
    r.sgb_solute_drag_enrichment = {52.0};
    r.excess_dislocation_density_pinned = 35.0;
    r.disl_cell_directionality_x = 36.0;
    r.disl_cell_directionality_y = 37.0;
    r.disl_cell_directionality_z = 38.0;
    r.disl_density_immobile_dot = 39.0;
    r.X_Va_dot_disl = 40.0;
    r.X_Va_dot_gb = 41.0;
    r.X_Va_dot_fl = 42.0;
    r.dynamic_solute_drag_mobility = 43.0;
    r.sd_SFG_dmu = {53.0};
    r.sd_SFG_vt = 44.0;
    r.FE_C = {54.0};
    r.dynamic_twin_fraction = 45.0;
    r.bulge_distance = 46.0;
    return lines;
}

// The block of oneRow with the first `groups` groups of the row's chain, its
// four chunks when asked, and an unknown newer chunk in front of them.
QByteArray oneRowBlock(int groups, bool chunks, bool newerChunk = false)
{
    Bytes b;
    b.i32(0).i32(1).i32(0).i32(1).i32(0).i32(1).i32(0).i32(1).i32(0).i32(1).i32(0).i32(0);
    b.i32(1).i32(0).f64(0.5).i32(1).f64(47.0).i32(0).f64(1.0).f64(2.0).f64(3.0);
    b.f64(48.0).i32(0).f64(4.0).i32(0).f64(5.0).i32(0);
    b.f64(6.0).f64(7.0).f64(8.0).f64(0.0).f64(0.0).f64(0.0).i32(0).i32(0);

    Bytes grain;
    auto g = [&](std::initializer_list<int> positions) {
        for (int p : positions) grain.f64(100.0 + p);
    };
    g({0, 1, 2, 4, 6, 8, 17, 20, 21});
    grain.i32(1), g({14, 16, 42, 9, 11});
    grain.i32(1), g({18});
    grain.i32(1), g({30, 31, 33});
    grain.i32(1), g({19, 34});
    grain.i32(1), g({3});
    grain.i32(1), g({28, 27, 29});
    grain.i32(1), g({37}), grain.i32(141);
    grain.i32(1), g({22, 23, 25, 26});
    grain.i32(1), g({38});
    grain.i32(1), g({12, 13, 40});
    grain.i32(1), g({5, 24});
    grain.i32(0);

    const std::function<void()> chain[] = {
        [] {},
        [] {},
        [&] { b.f64(9.0).f64(10.0); },
        [&] { b.text(""); },
        [&] { b.f64(11.0); },
        [&] { b.f64(12.0).f64(13.0).f64(14.0).f64(0.0); },
        [&] { b.f64(15.0).f64(16.0); },
        [&] { b.f64(17.0).f64(18.0).f64(19.0); },
        [] {},
        [&] { b.f64(20.0).f64(21.0); },
        [&] { b.f64(22.0).f64(23.0); },
        [&] { b.f64(49.0); },
        [&] { b.f64(24.0).f64(25.0); },
        [&] { b.f64(26.0).f64(27.0); },
        [&] {
            b.i32(1).data.append(grain.data);
            // Position 15 in its chunk; its end counts from the block's start.
            b.chunk(6040130, Bytes().f64(115.0).data);
        },
        [&] { b.f64(28.0); },
        [] {},
        [] {},
        [&] { b.f64(29.0).f64(30.0); },
        [&] { b.f64(31.0); },
        [&] { b.f64(32.0).f64(33.0).f64(34.0); },
        [&] { b.f64(50.0); },
        [] {},
        [&] { b.f64(51.0).f64(52.0); },
        [&] { b.f64(35.0); },
        [&] { b.f64(36.0).f64(37.0).f64(38.0).f64(39.0); },
        [&] { b.f64(40.0).f64(41.0).f64(42.0); },
        [&] { b.f64(43.0); },
        [&] { b.f64(53.0).f64(44.0); },
    };
    static_assert(std::size(chain) == 29);
    int done = 0;
    for (const auto& group : chain) {
        if (done == groups) break;
        b.i32(1);
        group();
        ++done;
    }
    b.i32(0);
    if (newerChunk) b.chunk(qint64{1} << 40, Bytes().i32(-7).f64(1.0).data);
    if (chunks) {
        b.chunk(6040085, Bytes().f64(54.0).data);
        b.chunk(6040122, Bytes().f64(45.0).data);
        b.chunk(6040131, {});
        b.chunk(6040135, Bytes().f64(46.0).data);
    }
    return b.data;
}

TEST(PhaseLinesBlock, WritesTheGoldenBytesOfOneRow)
{
    const CVXPhaseResultLines lines = oneRow();
    EXPECT_EQ(written(lines), oneRowBlock(29, true));
}

TEST(PhaseLinesBlock, ReadsShortRowsMissingAndUnknownChunksAndStaysAligned)
{
    const QByteArray full = oneRowBlock(29, true);
    struct Case
    {
        const char* what;
        QByteArray bytes;
        bool complete;   // every group read
        bool withChunks; // the four chunks read
    };
    const Case cases[] = {
        {"full", full, true, true},
        {"unknown newer chunk", oneRowBlock(29, true, true), true, true},
        {"without chunks", oneRowBlock(29, false), true, false},
        {"ends before the aspect ratios", oneRowBlock(20, true), false, true},
    };
    // A reader of a version after the four chunks; the unknown chunk is newer.
    constexpr qint64 kReader = 6050000;
    for (const Case& c : cases) {
        CVXPhaseResultLines in;
        ASSERT_TRUE(readAligned(c.bytes, in, kReader)) << c.what;
        ASSERT_EQ(in.GetNumLines(), 1) << c.what;
        const CVXPhaseResultRow& r = in.GetRow(0);
        EXPECT_EQ(r.X_N_av, 31.0) << c.what;
        EXPECT_EQ(r.grainSizeClasses.size(), 1u) << c.what;
        EXPECT_EQ(r.grainSizeClasses[0].dd_ex_immobile_sat, 115.0) << c.what;
        EXPECT_EQ(r.grainSizeClasses[0].rexx_class_index, 141) << c.what;
        EXPECT_EQ(r.grainSizeClasses[0].rs_h_i_factor, 142.0) << c.what;
        EXPECT_EQ(r.CLS_transient_is_fast_branch, std::vector<double>{c.complete ? 50.0 : 0.0}) << c.what;
        EXPECT_EQ(r.sd_SFG_dmu, std::vector<double>{c.complete ? 53.0 : 0.0}) << c.what;
        EXPECT_EQ(r.aspect_ratio_y_def, c.complete ? 33.0 : 1.0) << c.what;
        EXPECT_EQ(r.FE_C, c.withChunks ? std::vector<double>{54.0} : std::vector<double>{}) << c.what;
        EXPECT_EQ(r.bulge_distance, c.withChunks ? 46.0 : 0.0) << c.what;
        EXPECT_EQ(r.dynamic_twin_fraction, c.withChunks ? 45.0 : 0.0) << c.what;
        if (c.complete && c.withChunks) EXPECT_EQ(written(in), full) << c.what;
    }

    // A reader older than the chunks skips them whole.
    CVXPhaseResultLines older;
    ASSERT_TRUE(readAligned(full, older, 6040000));
    EXPECT_TRUE(older.GetRow(0).FE_C.empty());
    EXPECT_EQ(older.GetRow(0).grainSizeClasses[0].dd_ex_immobile_sat, 0.0);
}

TEST(PhaseLinesBlock, RoundTripsSizeClassesSurfaceColumnsAndLatin1Names)
{
    CVXPhaseResultLines lines;
    lines.SetDimensions(2, 1, 0);
    lines.SetCouplePairCount(1);
    lines.SetSoluteTrapCount(1);
    lines.InsertLine(0);
    CVXPhaseResultRow& r = lines.GetRow(0);
    r.stored = 1;
    r.y = {0.25, 0.75};
    r.next_particle_index = 2;
    (*r.PrecData)[1] = std::vector<double>{1.0, 2.0};
    (*r.driving_forces)[1] = std::vector<double>{3.0, 4.0};
    (*r.osc_damping_factor)[1] = std::vector<double>{0.3, 0.4};
    (*r.PrecData_surf)[0] = std::vector<double>{5.0, 6.0};
    (*r.PrecData_core)[0] = std::vector<double>{7.0, 8.0};
    r.mech_F = std::vector<double>{9.0, 10.0};
    r.couplePairRatios = {0.5};
    r.soluteTrapRatios = {0.125};
    r.precDomainName = CVXString(QString::fromUtf8("Korngrenze ä °").toUtf8().constData());

    CVXPhaseResultLines in;
    ASSERT_TRUE(readAligned(written(lines), in));
    const CVXPhaseResultRow& back = in.GetRow(0);
    EXPECT_EQ(back.y, r.y);
    EXPECT_FALSE((*back.PrecData)[0].has_value());
    EXPECT_EQ((*back.PrecData)[1], r.PrecData->at(1));
    EXPECT_EQ((*back.driving_forces)[1], r.driving_forces->at(1));
    EXPECT_EQ((*back.dPrecData_dt)[1], (std::vector<double>{0.0, 0.0}));
    // Damping factors are not stored: they restart at 1.
    EXPECT_EQ((*back.osc_damping_factor)[1], (std::vector<double>{1.0, 1.0}));
    EXPECT_EQ((*back.PrecData_surf)[0], r.PrecData_surf->at(0));
    EXPECT_EQ((*back.PrecData_core)[0], r.PrecData_core->at(0));
    EXPECT_FALSE((*back.PrecData_surf)[1].has_value());
    EXPECT_EQ(back.mech_F, r.mech_F);
    EXPECT_EQ(back.V_creep, (std::vector<double>{0.0, 0.0}));
    EXPECT_EQ(back.couplePairRatios, r.couplePairRatios);
    EXPECT_EQ(back.soluteTrapRatios, r.soluteTrapRatios);
    EXPECT_STREQ(back.precDomainName.GetString(), r.precDomainName.GetString());
}

TEST(PhaseLinesBlock, NoCompositionColumnsForKMinus2)
{
    // Header with K = -2 and one row with N = 3: no nucleus values, no columns.
    CVXPhaseResultLines in;
    Bytes b;
    b.i32(0).i32(1).i32(0).i32(0).i32(-2).i32(0);
    b.i32(1).i32(0).f64(0.5).i32(3).f64(1.0).f64(2.0).f64(3.0);
    b.f64(6.0).f64(7.0).f64(8.0).f64(0.0).f64(0.0).f64(0.0).i32(0).i32(0).i32(0);
    ASSERT_TRUE(readAligned(b.data, in));
    EXPECT_EQ(in.GetRow(0).next_particle_index, 3);
    EXPECT_TRUE(in.GetRow(0).nucleusComposition.empty());
    EXPECT_EQ(in.GetRow(0).ecdf, 7.0);
    // Written out whole, it reads back the same way.
    CVXPhaseResultLines again;
    ASSERT_TRUE(readAligned(written(in), again));
    EXPECT_EQ(again.GetRow(0).mech_F, (std::vector<double>{0.0, 0.0, 0.0}));
    EXPECT_TRUE(again.GetRow(0).PrecData->empty());
}

TEST(PhaseLinesBlock, DamagedCountsGiveACleanError)
{
    const QByteArray good = oneRowBlock(29, true);
    auto patched = [&](int at, std::int32_t value) {
        QByteArray b = good;
        b.replace(at, 4, Bytes().i32(value).data);
        return b;
    };
    const QByteArray cases[] = {
        patched(4, 0x7fffffff),      // L
        patched(4, -1),              // L
        patched(12, -3),             // E
        patched(16, 0x7fffffff),     // K
        patched(4 * 12 + 8 + 8 + 12, 0x7fffffff), // N
        good.left(good.size() - 300),
    };
    for (const QByteArray& bytes : cases) {
        CVXPhaseResultLines lines = oneRow();
        QByteArray data = bytes;
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadOnly);
        QDataStream in(&buffer);
        ChunkedDataStream stream{std::numeric_limits<qint64>::max(), &in};
        EXPECT_FALSE(lines.Read(stream)) << bytes.toHex().left(40).constData();
        EXPECT_EQ(lines.GetNumLines(), 0);
    }
}

} // namespace
