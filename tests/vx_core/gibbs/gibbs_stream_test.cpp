// The stream record of a whole Gibbs system: a round trip through a freshly
// linked system, the rules for records that end early, the floors, the
// heat-treatment rule of old files and corrupt records.
#include "gibbs_fixture.h"

#include "ChunkedDataStream.h"
#include "expr/CVXGlobalArray.h"
#include "expr/CVXGlobalTable.h"
#include "app/CVXNode.h"
#include "app/CVXNodeGroup.h"
#include "app/CVXNodeMgr.h"
#include "mse/SimpleMse.h"
#include "precipitation/CVXHeatTreatment.h"

#include <QBuffer>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using vx::test::GibbsTest;

QString FeCFixture() { return QString::fromUtf8(VX_TESTS_DIR) + "/vx_core/gibbs/fixtures/fe_c_sets.tdb"; }

// The byte order and version the core-section reader selects for files of
// this program.
constexpr int kStreamVersion = 12;

// As the core-section writer does, the current values go into the current
// line first.
QByteArray WriteRecord(CVXGibbs& gibbs)
{
    gibbs.StoreCurrentValues();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QDataStream out(&buffer);
    out.setVersion(kStreamVersion);
    ChunkedDataStream stream{std::numeric_limits<qint64>::max(), &out};
    EXPECT_TRUE(gibbs.Write(stream));
    return bytes;
}

bool ReadRecord(CVXGibbs& gibbs, const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QDataStream in(&buffer);
    in.setVersion(kStreamVersion);
    ChunkedDataStream stream{std::numeric_limits<qint64>::max(), &in};
    return gibbs.Read(stream);
}

std::vector<std::string> PhaseNames(const CVXGibbs& gibbs)
{
    std::vector<std::string> names;
    for (CVXPhase* p = gibbs.PhaseList.unchecked(); p; p = p->Next.unchecked()) names.push_back(p->GetName(0).toStdString());
    return names;
}

// Settings of the record that are plain values, each given a value of its own.
const std::vector<double CVXGibbs::*>& StreamedDoubles()
{
    static const std::vector<double CVXGibbs::*> members = {
        &CVXGibbs::SimulationEndTime, &CVXGibbs::ManualTimeStep, &CVXGibbs::InitialTimeStep,
        &CVXGibbs::MaximumTimeStep, &CVXGibbs::IsothermalTemperature, &CVXGibbs::NucleationScaleFactor,
        &CVXGibbs::MaxInitialNucleationDensity, &CVXGibbs::MaxElementContentChangeByNucleation,
        &CVXGibbs::MaxRadiusChangeGrowth, &CVXGibbs::MaxRadiusChangeShrink, &CVXGibbs::MaxVolumeChangeGrowth,
        &CVXGibbs::MaxVolumeChangeShrink, &CVXGibbs::MaxElementContentChangeInPrecipitate,
        &CVXGibbs::MaxElementContentChangeInMatrix, &CVXGibbs::MaxDfmChange, &CVXGibbs::UnnamedLimit2,
        &CVXGibbs::MaxTemperatureChangePerStep, &CVXGibbs::KeptSetting, &CVXGibbs::TimeStepIncreaseFactor,
        &CVXGibbs::MaxNucleationDensityIncreaseRate, &CVXGibbs::TemperatureGradient,
        &CVXGibbs::SimulationEndTemperature, &CVXGibbs::MaxEcdfChangeReduction, &CVXGibbs::TTPEndTime,
        &CVXGibbs::TTPStartTemperature, &CVXGibbs::TTPStopTemperature, &CVXGibbs::TTPDeltaT, &CVXGibbs::TTPMinTDot,
        &CVXGibbs::TTPMaxTDot, &CVXGibbs::TTPDeltaTDotFactor, &CVXGibbs::TTPStopFraction, &CVXGibbs::StoreEveryLog,
        &CVXGibbs::StoreEveryLinear, &CVXGibbs::StopNucleationFraction, &CVXGibbs::MassBalanceTolerance,
        &CVXGibbs::searchTemperatureLimit, &CVXGibbs::t0SearchOffset,
        // behind markers
        &CVXGibbs::Displacement, &CVXGibbs::PlasticStrainRate, &CVXGibbs::MaxVacancySiteFractionChange,
        &CVXGibbs::MaxDislocationDensityChange, &CVXGibbs::MaxSubgrainDiameterChange,
        &CVXGibbs::MaxGrainDiameterChange, &CVXGibbs::MaxElementContentChangeByCompositionControl,
        &CVXGibbs::MinDfmForGrowthCorrection, &CVXGibbs::MaxDfmChangeDueToIsFactor, &CVXGibbs::UnnamedLimit1,
        &CVXGibbs::MaxPartitioningRatioChange, &CVXGibbs::TemperatureOffset,
        &CVXGibbs::MaxRecrystallisedFractionChange, &CVXGibbs::MaxDislocationDensityChange2,
        &CVXGibbs::MaxRecrystallisedFractionChangeNucleation, &CVXGibbs::NegativeDfmDiffusionReduction,
        &CVXGibbs::MaxGrainDiameterChangeGrowth, &CVXGibbs::MaxGrainDiameterChangeShrink,
        &CVXGibbs::MaxVolumeFractionOnDissolve, &CVXGibbs::MaxStandardDeviationChange,
        &CVXGibbs::MaxRecrystallisationInitialNucleationDensity,
        &CVXGibbs::MaxRecrystallisationDensityIncreaseFactor, &CVXGibbs::AccumulatedEquivalentStrain,
        &CVXGibbs::MaxAccumulatedStrainChange, &CVXGibbs::DynamicStressLoad,
        &CVXGibbs::MaxStressLoadFractionChangeRelaxation, &CVXGibbs::AccumulatedPlasticStrain,
        &CVXGibbs::ElasticStrain, &CVXGibbs::ElasticStrainRate, &CVXGibbs::MaxStressLoadFractionChangeDisplacement,
        // trailing chunks
        &CVXGibbs::MaxTwinFractionChange, &CVXGibbs::MaxInterstitialVacancyChange, &CVXGibbs::MinParticlesToNucleate};
    return members;
}

const std::vector<std::int32_t CVXGibbs::*>& StreamedInts()
{
    static const std::vector<std::int32_t CVXGibbs::*> members = {
        &CVXGibbs::AutomaticTimeStep, &CVXGibbs::TemperatureControl, &CVXGibbs::KineticTemperaturesInCelsius,
        &CVXGibbs::UpdateEvery, &CVXGibbs::StoreEveryCount, &CVXGibbs::StartFlags, &CVXGibbs::StartStateIndex,
        &CVXGibbs::KeptSwitch, &CVXGibbs::StoreEveryMode, &CVXGibbs::TTPContinuousCooling,
        &CVXGibbs::UseWeightedDiffusion, &CVXGibbs::UseKineticAccelerator, &CVXGibbs::UseOscillationDamping,
        &CVXGibbs::searchIterations, &CVXGibbs::searchElement, &CVXGibbs::searchOption, &CVXGibbs::t0SearchOption,
        // behind markers
        &CVXGibbs::IgnoreDatabaseTemperatureLimits, &CVXGibbs::StepElementMode, &CVXGibbs::GrainSizeClasses};
    return members;
}

// Members that the stored current line carries as well; it restores them
// whatever part of the record is there.
bool IsInCurrentLine(double CVXGibbs::*member)
{
    for (double CVXGibbs::*m : {&CVXGibbs::Displacement, &CVXGibbs::PlasticStrainRate, &CVXGibbs::TemperatureOffset,
                                &CVXGibbs::AccumulatedEquivalentStrain, &CVXGibbs::DynamicStressLoad,
                                &CVXGibbs::AccumulatedPlasticStrain, &CVXGibbs::ElasticStrain,
                                &CVXGibbs::ElasticStrainRate})
        if (m == member) return true;
    return false;
}

// Members read only behind the markers of the optional part that come after
// the string variables (items 74 to 103).
bool IsLateOptional(double CVXGibbs::*member)
{
    const auto& all = StreamedDoubles();
    const auto first = std::find(all.begin(), all.end(), &CVXGibbs::Displacement);
    const auto last = std::find(all.begin(), all.end(), &CVXGibbs::MaxTwinFractionChange);
    const auto at = std::find(all.begin(), all.end(), member);
    return at >= first && at < last;
}

class GibbsStream : public GibbsTest
{
protected:
    void SetUp() override
    {
        GibbsTest::SetUp();
        ASSERT_TRUE(Read(FeCFixture(), {}, "FE"));
        printed_.Clear();
    }

    static CVXPhase* Named(const char* name) { return Gibbs().GetPhaseHandleByName(name, true).unchecked(); }

    // Every streamed plain setting gets a value no default has.
    static void SetDistinctSettings(CVXGibbs& g)
    {
        int k = 0;
        for (double CVXGibbs::*m : StreamedDoubles()) g.*m = 3.0 + 0.125 * ++k;
        k = 0;
        for (std::int32_t CVXGibbs::*m : StreamedInts()) g.*m = 40 + ++k;
        g.searchElement = 1;
        g.StepElementMode = 2;
    }
};

// What a phase must bring back from the record.
struct PhaseSnapshot
{
    std::string name;
    std::uint32_t flags = 0;
    double f = 0.0;
    double gm = 0.0;
    std::int32_t compositionSet = 0;
    std::int32_t kind = 0;
    std::vector<double> y;
    std::vector<std::int32_t> fixedType;
    std::vector<double> fixedX;
    std::string parent;
    std::string majors;

    bool operator==(const PhaseSnapshot&) const = default;
};

std::vector<PhaseSnapshot> Snapshot(CVXGibbs& gibbs)
{
    gibbs.CalcGibbsEnergies();
    std::vector<PhaseSnapshot> phases;
    for (CVXPhase* p = gibbs.PhaseList.unchecked(); p; p = p->Next.unchecked()) {
        PhaseSnapshot s;
        s.name = p->GetName(0).toStdString();
        s.flags = p->flags;
        s.f = p->f;
        s.gm = p->gm;
        s.compositionSet = p->CompositionSetNumber;
        s.kind = p->Kind;
        for (int sub = 0; sub < p->GetNumSublattices(); ++sub)
            for (int j = 0; j < p->NumConstituentsOn[sub]; ++j) s.y.push_back(p->y(sub, j));
        for (int i = 0; i < p->IsFixedElementType.GetSize(); ++i) s.fixedType.push_back(p->IsFixedElementType[i]);
        for (int i = 0; i < p->Fixed_X.GetSize(); ++i) s.fixedX.push_back(p->Fixed_X[i]);
        s.parent = p->Parent.unchecked() ? p->Parent.unchecked()->GetName(0).toStdString() : "";
        CVXString majors;
        p->GetConstituentsText(majors, 7);
        s.majors = majors.GetString();
        phases.push_back(s);
    }
    return phases;
}

void PrintTo(const PhaseSnapshot& s, std::ostream* os)
{
    *os << s.name << " flags " << s.flags << " f " << s.f << " gm " << s.gm << " set " << s.compositionSet << " kind "
        << s.kind << " parent '" << s.parent << "' majors " << s.majors;
}

// The user data a database read leaves in place; emptied so that only the
// record can bring it back.
void ForgetUserData(CVXGibbs& g)
{
    g.Variables.clear();
    g.StringVariableNames.SetSize(0);
    g.StringVariableValues.SetSize(0);
    while (g.GetNumberOfFunctions() > 0) g.RemoveFunction(g.FunctionNames[0].GetString());
}

// Offset of the first occurrence of the bytes, which must be there once.
qsizetype UniqueOffset(const QByteArray& bytes, const QByteArray& pattern)
{
    const qsizetype at = bytes.indexOf(pattern);
    EXPECT_GE(at, 0);
    EXPECT_EQ(bytes.indexOf(pattern, at + 1), -1);
    return at;
}

QByteArray Int32(qint32 value)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(kStreamVersion);
    out << value;
    return bytes;
}

TEST_F(GibbsStream, RoundTripThroughAFreshlyLinkedSystemKeepsEverything)
{
    CVXGibbs& g = Gibbs();
    const int carbon = g.GetElementIndex("C");
    ASSERT_TRUE(g.SetTotalAmountOfElementByName("C", 0.01, false, 0));
    g.SetTemperature(1000.0, true);

    // Two composition sets of the fcc phase, a precipitate of it, a fixed
    // element and a dormant phase.
    CVXPhase* fcc = Named("FCC_A1");
    ASSERT_TRUE(g.CreateNewPhaseFrom(fcc, 0, 0));
    int error = 0;
    ASSERT_TRUE(g.CreateNewPrecipitateFrom(fcc, error, "carbide")) << error;
    ASSERT_EQ(g.SetElementStatusInPhase(Named("BCC_A2"), carbon, 3, 0.002), 1);
    ASSERT_EQ(g.SetPhaseFlags(Named("GRAPHITE"), CVXPhase::FlagDormant, 1), 1);
    g.CalcEquilibrium(1, 0x10000);

    // Buffers with sorted lines, a state, variables, functions, tables,
    // arrays, a composition table, a heat treatment and the model record.
    const int buffer = g.CreateNewBuffer("cooling");
    ASSERT_GE(buffer, 0);
    for (double step : {900.0, 700.0, 800.0}) {
        g.stepValue = step;
        ASSERT_EQ(g.StoreStateInBufferLine(buffer, "line", true, false), 1);
    }
    ASSERT_GE(g.CreateNewState("start", false), 0);
    ASSERT_EQ(g.SetVariableValue("plain", 2.5, false), 1);
    ASSERT_EQ(g.SetVariableValue("hosted", 7.0, true), 1);
    ASSERT_EQ(g.SetVariableString("label", "Fe-1C"), 1);
    ASSERT_GE(g.CreateNewFunction("twiceT", "2*T"), 0);
    const int table = g.CreateNewTable("tab");
    ASSERT_GE(table, 0);
    g.GlobalTables[table]->AddRecord(300.0, 1.5, true);
    g.GlobalTables[table]->AddRecord(600.0, 2.5, true);
    const int array = g.CreateNewGlobalArray("arr");
    ASSERT_GE(array, 0);
    g.GlobalArrays[array]->SetSize(2, 3);
    g.GlobalArrays[array]->SetValue(1, 2, 4.5);
    ASSERT_EQ(g.CreateNewCompositionTable("alloy"), 1);
    const int composition = g.GetCompositionTableIndex("alloy");
    ASSERT_EQ(composition, 0);
    ASSERT_TRUE(g.SetCompositionTableProperty(composition, 3, carbon, 0.02, nullptr));
    auto* treatment = new CVXHeatTreatment(&g);
    treatment->name = "quench";
    treatment->AppendSegment();
    g.HeatTreatments.SetAtGrow(g.HeatTreatments.GetSize(), treatment);
    g.HeatTreatmentName = "quench";
    g.HeatTreatment = treatment;
    g.SimpleMse->IntSettings = {1, 2, 3, 4};
    g.SimpleMse->DoubleSettings = {0.5, 1.5, 2.5, 3.5, 4.5};
    core::SimpleMse::ResultRow row{};
    for (int k = 0; k < core::SimpleMse::kRowSize; ++k) row[static_cast<std::size_t>(k)] = k + 0.25;
    g.SimpleMse->ResultRows = {row};
    SetDistinctSettings(g);

    const std::vector<PhaseSnapshot> phases = Snapshot(g);
    const double T = g.Temperature;
    const QByteArray bytes = WriteRecord(g);

    // A freshly linked system, then the record.
    ASSERT_TRUE(Read(FeCFixture(), {}, "FE"));
    ForgetUserData(g);
    ASSERT_EQ(PhaseNames(g).size(), 3u);
    ASSERT_TRUE(ReadRecord(g, bytes)) << printed_.All();

    EXPECT_EQ(g.LastEvalTemperature, -1.0);
    EXPECT_EQ(g.LastEvalPressure, -1.0);
    EXPECT_EQ(g.Temperature, T);
    EXPECT_EQ(Snapshot(g), phases);
    EXPECT_EQ(g.NumPhases, static_cast<int>(phases.size()));

    int k = 0;
    for (double CVXGibbs::*m : StreamedDoubles()) EXPECT_EQ(g.*m, 3.0 + 0.125 * ++k) << "double #" << k;
    k = 0;
    for (std::int32_t CVXGibbs::*m : StreamedInts()) {
        ++k;
        if (m == &CVXGibbs::searchElement || m == &CVXGibbs::StepElementMode) continue;
        EXPECT_EQ(g.*m, 40 + k) << "int #" << k;
    }
    EXPECT_EQ(g.searchElement, 1);
    EXPECT_EQ(g.StepElementMode, 2);

    ASSERT_EQ(g.BufferNames.GetSize(), 2);
    EXPECT_STREQ(g.BufferNames[buffer].GetString(), "cooling");
    ASSERT_EQ(g.Buffers.size(), 2);
    EXPECT_EQ(g.Buffers[buffer].StepValues, (QList<double>{700.0, 800.0, 900.0}));
    ASSERT_EQ(g.StateNames.GetSize(), 1);
    EXPECT_STREQ(g.StateNames[0].GetString(), "start");

    double value = 0.0;
    EXPECT_EQ(g.GetVariableValue("plain", value), 1);
    EXPECT_EQ(value, 2.5);
    ASSERT_EQ(g.GetVariableIndex("hosted") >= 0, true);
    EXPECT_TRUE(g.Variables[g.GetVariableIndex("hosted")].registered);
    const char* text = nullptr;
    ASSERT_EQ(g.GetVariableString("label", text), 1);
    EXPECT_STREQ(text, "Fe-1C");
    ASSERT_EQ(g.GetFunctionData("twiceT", text), 1);
    EXPECT_STREQ(text, "2*T");
    ASSERT_EQ(g.GetTableCount(), 1);
    EXPECT_EQ(g.GlobalTables[0]->GetNumberOfRecords(), 2);
    ASSERT_EQ(g.GetGlobalArrayCount(), 1);
    EXPECT_EQ(g.GlobalArrays[0]->GetValue(1, 2), 4.5);
    ASSERT_EQ(g.GetNumberOfCompositionTables(), 1);
    EXPECT_EQ(g.CompositionTables[0].Values[carbon], 0.02);
    EXPECT_STREQ(g.CompositionTables[0].Name.GetString(), "alloy");
    ASSERT_EQ(g.HeatTreatments.GetSize(), 1);
    EXPECT_EQ(g.HeatTreatment, g.HeatTreatments[0]);
    EXPECT_STREQ(g.HeatTreatmentName.GetString(), "quench");
    EXPECT_EQ(g.HeatTreatments[0]->GetNumSegments(), 1);
    EXPECT_EQ(g.SimpleMse->IntSettings, (std::array<std::int32_t, 4>{1, 2, 3, 4}));
    ASSERT_EQ(g.SimpleMse->ResultRows.size(), 1u);
    // The record stores a fixed selection of the row's values.
    for (int index : {0, 1, 2, 6, 12, 14, 25, 47, 61, 62, 66, 68, 69, 85})
        EXPECT_EQ(g.SimpleMse->ResultRows[0][static_cast<std::size_t>(index)], index + 0.25) << index;
    for (int index : {3, 4, 5, 9, 10, 11})
        EXPECT_EQ(g.SimpleMse->ResultRows[0][static_cast<std::size_t>(index)], 0.0) << index;
}

TEST_F(GibbsStream, RecordEndingAfterTheStringVariablesLeavesTheLaterMembersAlone)
{
    CVXGibbs& g = Gibbs();
    ASSERT_EQ(g.SetVariableString("last", "END-OF-STRING-VARIABLES"), 1);
    SetDistinctSettings(g);
    const QByteArray full = WriteRecord(g);
    // The marker of the item after the string variables becomes the end.
    const qsizetype end = UniqueOffset(full, "END-OF-STRING-VARIABLES") + 23;
    ASSERT_EQ(full.mid(end, 4), Int32(1));
    const QByteArray cut = full.left(end) + Int32(0);

    for (double CVXGibbs::*m : StreamedDoubles()) g.*m = -7.0;
    g.GrainSizeClasses = -7;
    g.Variables.clear();
    ASSERT_EQ(g.SetVariableValue("kept", 1.0, false), 1);
    ASSERT_TRUE(ReadRecord(g, cut)) << printed_.All();

    int k = 0;
    for (double CVXGibbs::*m : StreamedDoubles()) {
        ++k;
        const bool late = (IsLateOptional(m) && !IsInCurrentLine(m)) || m == &CVXGibbs::MaxTwinFractionChange
                          || m == &CVXGibbs::MaxInterstitialVacancyChange || m == &CVXGibbs::MinParticlesToNucleate;
        EXPECT_EQ(g.*m, late ? -7.0 : 3.0 + 0.125 * k) << "double #" << k;
    }
    EXPECT_EQ(g.GrainSizeClasses, -7);
    // Without the variables chunk the list stays as it was.
    EXPECT_GE(g.GetVariableIndex("kept"), 0);
    const char* text = nullptr;
    EXPECT_EQ(g.GetVariableString("last", text), 1);
}

TEST_F(GibbsStream, ZeroIntervalsAndLimitReadBackAsTheirFloors)
{
    CVXGibbs& g = Gibbs();
    g.StoreEveryLog = 0.0;
    g.StoreEveryLinear = -2.0;
    g.MaxEcdfChangeReduction = 0.0;
    const QByteArray bytes = WriteRecord(g);
    ASSERT_TRUE(ReadRecord(g, bytes));
    EXPECT_EQ(g.StoreEveryLog, 1.5);
    EXPECT_EQ(g.StoreEveryLinear, 1.0);
    EXPECT_EQ(g.MaxEcdfChangeReduction, 0.01);
}

// Version 6000001 and older chose the run's heat treatment by its index in
// the fixed part; newer files by name only.
TEST_F(GibbsStream, HeatTreatmentOfOldFilesByIndexOfNewerFilesByName)
{
    CVXGibbs& g = Gibbs();
    for (const char* name : {"first", "second", "third"}) {
        auto* treatment = new CVXHeatTreatment(&g);
        treatment->name = name;
        g.HeatTreatments.SetAtGrow(g.HeatTreatments.GetSize(), treatment);
    }
    g.HeatTreatmentName = "first";
    // Distinct switches in front of the index locate it.
    g.UseWeightedDiffusion = 0x11223344;
    g.UseKineticAccelerator = 0x55667788;
    g.UseOscillationDamping = 0x0A0B0C0D;
    QByteArray bytes = WriteRecord(g);
    const qsizetype index = UniqueOffset(bytes, Int32(0x11223344) + Int32(0x55667788) + Int32(0x0A0B0C0D)) + 12;
    ASSERT_EQ(bytes.mid(index, 4), Int32(0));
    bytes.replace(index, 4, Int32(2));

    const struct
    {
        std::int32_t version;
        const char* chosen;
    } cases[] = {{6000001, "third"}, {5321007, "third"}, {6000002, "first"}, {6110036, "first"}, {0, "first"}};
    for (const auto& c : cases) {
        CurrentReadFileVersion = c.version;
        ASSERT_TRUE(ReadRecord(g, bytes)) << c.version;
        ASSERT_NE(g.HeatTreatment, nullptr) << c.version;
        EXPECT_STREQ(g.HeatTreatment->name.GetString(), c.chosen) << c.version;
        EXPECT_STREQ(g.HeatTreatmentName.GetString(), c.chosen) << c.version;
    }
    CurrentReadFileVersion = 0;
}

TEST_F(GibbsStream, RecordWithoutPhasesGivesAnEmptyListAndTellsSo)
{
    CVXGibbs& g = Gibbs();
    const std::vector<std::string> names = PhaseNames(g);
    g.RemoveAllPhases();
    const QByteArray empty = WriteRecord(g);
    ASSERT_TRUE(Read(FeCFixture(), {}, "FE"));
    ASSERT_EQ(PhaseNames(g), names);

    int changed = 0;
    const QMetaObject::Connection connection = QObject::connect(&g, &CVXGibbs::phaseNamesChanged, [&] { ++changed; });
    EXPECT_TRUE(ReadRecord(g, empty));
    QObject::disconnect(connection);
    EXPECT_TRUE(PhaseNames(g).empty());
    EXPECT_EQ(g.NumPhases, 0);
    EXPECT_EQ(changed, 1);
}

// ---- corrupt records ----

TEST_F(GibbsStream, EveryTruncatedRecordFailsCleanly)
{
    CVXGibbs& g = Gibbs();
    ASSERT_GE(g.CreateNewState("s", false), 0);
    ASSERT_GE(g.CreateNewFunction("fn", "T+1"), 0);
    const QByteArray bytes = WriteRecord(g);
    ASSERT_TRUE(ReadRecord(g, bytes));
    // A record that ends right before one of its trailing chunks is a
    // complete record of an older writer.
    std::vector<qsizetype> complete;
    for (qint64 id : {6040123, 6040132, 6050015, 6050106}) {
        QByteArray header("cHoNkMrK", 9);
        QDataStream out(&header, QIODevice::Append);
        out << id;
        complete.push_back(UniqueOffset(bytes, header));
    }
    for (qsizetype n = 0; n < bytes.size(); ++n) {
        const bool older = std::find(complete.begin(), complete.end(), n) != complete.end();
        ASSERT_EQ(ReadRecord(g, bytes.left(n)), older) << n << " of " << bytes.size();
    }
    // The system is usable afterwards.
    EXPECT_TRUE(ReadRecord(g, bytes));
    EXPECT_EQ(PhaseNames(g).size(), 3u);
}

TEST_F(GibbsStream, CorruptCountsAndSublatticesFailWithoutAllocating)
{
    CVXGibbs& g = Gibbs();
    const QByteArray bytes = WriteRecord(g);
    // The state names follow the work-area flag, T, p and the active buffer.
    constexpr qsizetype kStateNames = 4 + 8 + 8 + 4;
    // The sublattice count follows the name and the two texts of the first
    // phase's database record.
    char name[CVXDBPhase::kNameSize] = {};
    std::strcpy(name, "BCC_A2");
    const qsizetype sublattices = UniqueOffset(bytes, QByteArray(name, sizeof name)) + CVXDBPhase::kNameSize
                                  + CVXDBPhase::kTextSize + CVXDBPhase::kNameSize;
    ASSERT_EQ(bytes.mid(sublattices, 4), Int32(2));

    const struct
    {
        qsizetype offset;
        qint32 value;
    } cases[] = {{kStateNames, std::numeric_limits<qint32>::max()}, {kStateNames, std::numeric_limits<qint32>::min()},
                 {kStateNames, -1},         {sublattices, 9},
                 {sublattices, 0},          {sublattices, -3}};
    for (const auto& c : cases) {
        QByteArray corrupt = bytes;
        corrupt.replace(c.offset, 4, Int32(c.value));
        EXPECT_FALSE(ReadRecord(g, corrupt)) << c.offset << " = " << c.value;
    }
    EXPECT_TRUE(ReadRecord(g, bytes));
}

// A node shares its group's work area; a record of the default system says
// that it owns its area, which the node must not believe.
TEST_F(GibbsStream, RecordOfAnOwnerReadIntoANodeLeavesTheSharedWorkAreaAlone)
{
    ASSERT_EQ(Gibbs().OwnsSolverWorkArea, 1);
    const QByteArray bytes = WriteRecord(Gibbs());
    CVXNodeMgr& nodes = App().nodeMgr;
    CVXNodeGroup* group = nodes.GetNodeGroup(nodes.CreateNewNodeGroup("g"));
    ASSERT_NE(group, nullptr);
    CVXNode* node = group->CreateNewNode("n");
    ASSERT_NE(node, nullptr);
    CVXGibbs& copy = node->gibbs;
    ASSERT_EQ(copy.GetSolverWorkArea(), &group->solverWorkArea);

    ASSERT_TRUE(ReadRecord(copy, bytes)) << printed_.All();
    EXPECT_EQ(copy.OwnsSolverWorkArea, 0);
    copy.Reset();
    EXPECT_EQ(copy.GetSolverWorkArea(), nullptr);
    // The group's area is still there and usable by the next node.
    EXPECT_TRUE(group->CreateNewNode("m"));
    nodes.RemoveAllNodeGroups();
}

} // namespace
