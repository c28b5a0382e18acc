// Snapshots of a Gibbs system in memory: the system lines and the phase rows,
// their defaults, round trips of every stored value, the size-class and grain
// class limits, rows shorter than the phase, the stream records and the
// sorted buffer insert.
#include "../gibbs/gibbs_fixture.h"

#include "kinetics/CVXKineticsMgr.h"
#include "phase/linking_from_stream.h"
#include "states/CVXGibbsResultLines.h"
#include "states/CVXPhaseResultLines.h"

#include "ChunkedDataStream.h"

#include <QBuffer>
#include <QDataStream>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using vx::test::GibbsTest;

TEST(GibbsResultLines, InsertPastTheEndPadsTheListsAndRemoveOutsideChangesNothing)
{
    CVXGibbsResultLines lines;
    EXPECT_EQ(lines.InsertLine(3), 3);
    ASSERT_EQ(lines.GetNumLines(), 4);
    // Padding gives reference element 0, the inserted line -1.
    EXPECT_EQ(lines.ReferenceElements, (QList<std::int32_t>{0, 0, 0, -1}));
    for (int r = 0; r < 4; ++r) {
        EXPECT_EQ(lines.TB[r], 0.0);
        EXPECT_EQ(lines.DYN_STRESS_LOAD[r], 0.0);
        EXPECT_TRUE(lines.Composition[r].isEmpty());
        EXPECT_TRUE(lines.Comments[r].isEmpty());
        EXPECT_TRUE(lines.ReferencePhaseNames[r].isEmpty());
    }
    for (int outside : {-1, 4, 7}) {
        EXPECT_EQ(lines.RemoveLine(outside), 1) << outside;
        EXPECT_EQ(lines.GetNumLines(), 4) << outside;
    }
    EXPECT_EQ(lines.RemoveLine(0), 1);
    EXPECT_EQ(lines.GetNumLines(), 3);
    EXPECT_EQ(lines.ReferenceElements.last(), -1);
}

TEST(PhaseResultLines, NewRowsHoldTheDefaultsOfTheHeader)
{
    CVXPhaseResultLines lines;
    lines.SetDimensions(6, 3, 2);
    lines.SetCouplePairCount(2);
    lines.SetSoluteTrapCount(1);
    EXPECT_EQ(lines.InsertLine(3), 3);
    ASSERT_EQ(lines.GetNumLines(), 4);
    for (int r = 0; r < 4; ++r) {
        const CVXPhaseResultRow& row = lines.GetRow(r);
        EXPECT_FALSE(lines.IsStored(r));
        EXPECT_EQ(row.y.size(), 6u);
        EXPECT_EQ(row.FE_C.size(), 3u);
        EXPECT_EQ(row.sd_SFG_dmu.size(), 3u);
        EXPECT_EQ(row.nucleusComposition.size(), 4u); // composition length + 2
        EXPECT_EQ(row.couplePairRatios.size(), 2u);
        EXPECT_EQ(row.soluteTrapRatios.size(), 1u);
        EXPECT_EQ(row.aspect_ratio_x_def, 1.0);
        EXPECT_EQ(row.aspect_ratio_z_def, 1.0);
        EXPECT_EQ(row.X_N_av, 1.0);
        EXPECT_FALSE(row.mech_F.has_value());
        EXPECT_EQ(row.next_gsc_index, 0);
        ASSERT_TRUE(row.PrecData.has_value());
        EXPECT_EQ(row.PrecData->size(), 4u);
        for (const auto& column : *row.PrecData) EXPECT_FALSE(column.has_value());
    }
    // While a file is read the PrecData entry stays absent: the file brings it.
    LinkingFromStream() = true;
    lines.InsertLine(0);
    LinkingFromStream() = false;
    EXPECT_FALSE(lines.GetRow(0).PrecData.has_value());
    EXPECT_TRUE(lines.GetRow(0).PrecData_surf.has_value());

    // A changed pair count zeroes every row; the same count keeps them.
    lines.GetRow(1).couplePairRatios[0] = 5.0;
    lines.SetCouplePairCount(3);
    EXPECT_EQ(lines.GetRow(1).couplePairRatios, (std::vector<double>{0.0, 0.0, 0.0}));
    lines.GetRow(1).couplePairRatios[0] = 5.0;
    lines.SetCouplePairCount(3);
    EXPECT_EQ(lines.GetRow(1).couplePairRatios[0], 5.0);
}

class StoredLines : public GibbsTest
{
protected:
    void SetUp() override
    {
        GibbsTest::SetUp();
        ASSERT_TRUE(ReadText(QByteArray(vx::test::kGibbsTestElements) + vx::test::kFeCTwoPhases, {"FE", "C"}, "FE"))
            << printed_.All();
        ASSERT_EQ(Phases().size(), 2u);
        alpha_ = Phases()[0];
        beta_ = Phases()[1];
    }

    // A row of a fresh store, stored from the phase.
    static int StoreRow(CVXPhaseResultLines& lines, CVXPhase* phase)
    {
        lines.SetDimensions(phase->y.Rows() * phase->y.Cols(), Gibbs().Elements.GetSize(),
                            static_cast<int>(phase->KinMgr.nucleusComposition.size()));
        lines.InsertLine(lines.GetNumLines());
        return lines.StoreLine(lines.GetNumLines() - 1, phase);
    }

    // Size classes in the manager: classes x columns values, PrecData(j, k) = 100 j + k.
    static void FillSizeClasses(CVXKineticsMgr& mgr, int capacity, int used)
    {
        mgr.nucleusComposition.assign(2, 0.0);
        mgr.InitializeKineticData(capacity);
        mgr.SizePrecipitateArrays();
        mgr.next_particle_index = used;
        for (int j = 0; j < used; ++j)
            for (int k = 0; k < mgr.GetNumSizeClassColumns(); ++k) {
                mgr.PrecData(j, k) = 100.0 * j + k;
                mgr.PrecData_surf(j, k) = 100.0 * j + k + 0.5;
                mgr.PrecData_core(j, k) = 100.0 * j + k + 0.25;
                mgr.driving_forces(j, k) = -(100.0 * j + k);
            }
    }

    CVXPhase* alpha_ = nullptr;
    CVXPhase* beta_ = nullptr;
};

TEST_F(StoredLines, SystemLineRoundTripRestoresEveryValue)
{
    using Member = double CVXGibbs::*;
    const Member members[] = {&CVXGibbs::Temperature,
                              &CVXGibbs::TemperatureOffset,
                              &CVXGibbs::Pressure,
                              &CVXGibbs::stepValue,
                              &CVXGibbs::TimeStep,
                              &CVXGibbs::AccumulatedComputationTime,
                              &CVXGibbs::Displacement,
                              &CVXGibbs::ElasticStrain,
                              &CVXGibbs::AccumulatedPlasticStrain,
                              &CVXGibbs::AccumulatedEquivalentStrain,
                              &CVXGibbs::ElasticStrainRate,
                              &CVXGibbs::PlasticStrainRate,
                              &CVXGibbs::DynamicStressLoad};
    CVXGibbs& g = Gibbs();
    for (size_t i = 0; i < std::size(members); ++i) g.*members[i] = 700.0 + static_cast<double>(i);
    g.RefPhase = beta_;

    // Step type 200 (kinetic simulation) also restores the simulation time.
    for (std::uint32_t type : {1u, 200u}) {
        SCOPED_TRACE(type);
        CVXGibbsResultLines lines;
        lines.stepType = type;
        lines.InsertLine(0);
        ASSERT_EQ(lines.StoreLine(0, g), 1);
        const int n = g.Elements.GetSize();
        ASSERT_EQ(lines.Composition[0].size(), 2 * n);
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(lines.Composition[0][2 * i], g.Elements[i].MoleFraction);
            EXPECT_EQ(lines.Composition[0][2 * i + 1], g.Elements[i].WeightPercent);
        }
        EXPECT_EQ(lines.ReferencePhaseNames[0], beta_->GetName(0));
        EXPECT_EQ(lines.ReferenceElements[0], g.ReferenceElement);

        const double x1 = g.Elements[1].MoleFraction;
        for (Member m : members) g.*m = -1.0;
        g.SimulationTime = -1.0;
        g.Elements[1].MoleFraction = 0.5;
        g.RefPhase = alpha_;
        ASSERT_EQ(lines.LoadLine(0, g), 1);
        for (size_t i = 0; i < std::size(members); ++i) EXPECT_EQ(g.*members[i], 700.0 + static_cast<double>(i)) << i;
        EXPECT_EQ(g.CurrentManualTimeStep, g.TimeStep);
        EXPECT_EQ(g.SimulationTime, type == 200 ? g.stepValue : -1.0);
        EXPECT_EQ(g.Elements[1].MoleFraction, x1);
        EXPECT_EQ(g.RefPhase.unchecked(), beta_);
        EXPECT_EQ(lines.StoreLine(1, g), 0);
        EXPECT_EQ(lines.LoadLine(1, g), 0);
    }
}

TEST_F(StoredLines, ReferencePhaseAndElementOnLoad)
{
    CVXGibbs& g = Gibbs();
    // An empty name keeps the reference phase, an unknown one empties it.
    const struct
    {
        QString stored;
        CVXPhase* expected;
    } cases[] = {{QString(), alpha_}, {beta_->GetName(0), beta_}, {QStringLiteral("NOSUCH"), nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        CVXGibbsResultLines lines;
        lines.InsertLine(0);
        lines.StoreLine(0, g);
        lines.ReferencePhaseNames[0] = c.stored;
        g.RefPhase = alpha_;
        lines.LoadLine(0, g);
        EXPECT_EQ(g.RefPhase.unchecked(), c.expected);
    }
    // A stored reference element of -1 keeps the system's.
    CVXGibbsResultLines lines;
    lines.InsertLine(0);
    lines.StoreLine(0, g);
    const int reference = g.ReferenceElement;
    lines.ReferenceElements[0] = -1;
    lines.LoadLine(0, g);
    EXPECT_EQ(g.ReferenceElement, reference);
}

TEST_F(StoredLines, PhaseRowRoundTripRestoresTheKineticState)
{
    using Member = double CVXKineticsMgr::*;
    const Member restored[] = {
        &CVXKineticsMgr::X_Va_act, &CVXKineticsMgr::X_Va_lat, &CVXKineticsMgr::X_Va_dot_disl,
        &CVXKineticsMgr::X_Va_dot_gb, &CVXKineticsMgr::X_Va_dot_fl, &CVXKineticsMgr::delta_v_nucl,
        &CVXKineticsMgr::delta_v_growth, &CVXKineticsMgr::ecdf, &CVXKineticsMgr::excess_dislocation_density_mobile,
        &CVXKineticsMgr::excess_dislocation_density_immobile, &CVXKineticsMgr::excess_dislocation_density_pinned,
        &CVXKineticsMgr::excess_dislocation_density_wall, &CVXKineticsMgr::disl_density_mobile_dot,
        &CVXKineticsMgr::disl_density_immobile_dot, &CVXKineticsMgr::disl_density_wall_dot,
        &CVXKineticsMgr::dynamic_grain_diameter_def, &CVXKineticsMgr::aspect_ratio_x_def,
        &CVXKineticsMgr::aspect_ratio_y_def, &CVXKineticsMgr::aspect_ratio_z_def,
        &CVXKineticsMgr::disl_cell_directionality_x, &CVXKineticsMgr::disl_cell_directionality_y,
        &CVXKineticsMgr::disl_cell_directionality_z, &CVXKineticsMgr::dynamic_grain_diameter_rx,
        &CVXKineticsMgr::X_rx, &CVXKineticsMgr::X_N_av, &CVXKineticsMgr::sgd_crit_drx,
        &CVXKineticsMgr::rho_crit_drx, &CVXKineticsMgr::bulge_distance, &CVXKineticsMgr::N_gd_rexx_gb,
        &CVXKineticsMgr::N_gd_rexx_psn, &CVXKineticsMgr::dynamic_subgrain_misorientation,
        &CVXKineticsMgr::dynamic_twin_fraction, &CVXKineticsMgr::frank_loop_density,
        &CVXKineticsMgr::frank_loop_mean_r, &CVXKineticsMgr::dynamic_solute_drag_mobility,
        &CVXKineticsMgr::sd_SFG_vt};
    using Nucleation = double CVXKineticsMgr::NucleationParameters::*;
    const Nucleation nucleation[] = {&CVXKineticsMgr::NucleationParameters::NucleationDrivingForce,
                                     &CVXKineticsMgr::NucleationParameters::NucleationChemDFM,
                                     &CVXKineticsMgr::NucleationParameters::NucleationMechDFM,
                                     &CVXKineticsMgr::NucleationParameters::NucleationVaDFM1,
                                     &CVXKineticsMgr::NucleationParameters::NucleationVaDFM2,
                                     &CVXKineticsMgr::NucleationParameters::NucleationInterfacialEnergy};
    CVXKineticsMgr& mgr = alpha_->KinMgr;
    auto fill = [&](double base) {
        for (size_t i = 0; i < std::size(restored); ++i) mgr.*restored[i] = base + static_cast<double>(i);
        for (size_t i = 0; i < std::size(nucleation); ++i) mgr.nucl_params.*nucleation[i] = base + 100.0 + static_cast<double>(i);
        mgr.nucleationRate = base;
        mgr.subgrain_diameter = base + 200.0;
        mgr.FE_0.assign(3, base);
        mgr.sd_SFG_dmu.assign(3, base);
        mgr.nucleusComposition = {base, base + 1.0, base + 2.0};
    };
    fill(10.0);
    // Nucleus constituents 0 and 2 belong to element 2, constituent 1 to element 1.
    mgr.nucleusConstituentElement = {2, 1, 2};
    mgr.nucleusElementComposition.assign(3, -1.0);
    alpha_->f = 0.25;
    alpha_->flags |= CVXPhase::FlagSuspended;
    const std::vector<double> y(alpha_->y.Data(), alpha_->y.Data() + alpha_->y.Rows() * alpha_->y.Cols());

    CVXPhaseResultLines lines;
    ASSERT_EQ(StoreRow(lines, alpha_), 1);
    ASSERT_TRUE(lines.IsStored(0));
    const std::uint32_t flags = alpha_->flags;

    fill(-50.0);
    alpha_->f = 0.0;
    alpha_->flags = 0;
    for (int i = 0; i < alpha_->y.Rows() * alpha_->y.Cols(); ++i) alpha_->y.Data()[i] = 0.0;
    ASSERT_EQ(lines.LoadLine(0, alpha_), 1);

    for (size_t i = 0; i < std::size(restored); ++i) EXPECT_EQ(mgr.*restored[i], 10.0 + static_cast<double>(i)) << i;
    for (size_t i = 0; i < std::size(nucleation); ++i)
        EXPECT_EQ(mgr.nucl_params.*nucleation[i], 110.0 + static_cast<double>(i)) << i;
    EXPECT_EQ(mgr.OldNucleationDrivingForce, 110.0);
    EXPECT_EQ(mgr.nucleationRate, -50.0); // stored, not restored
    EXPECT_EQ(mgr.subgrain_diameter, 210.0);
    EXPECT_EQ(mgr.effective_subgrain_diameter, 210.0);
    // (1 - X_rx) d_def + X_rx d_rx with the restored values.
    EXPECT_DOUBLE_EQ(mgr.effective_grain_diameter,
                     (1.0 - mgr.X_rx) * mgr.dynamic_grain_diameter_def + mgr.X_rx * mgr.dynamic_grain_diameter_rx);
    EXPECT_EQ(mgr.FE_0[0], 10.0);
    EXPECT_EQ(mgr.sd_SFG_dmu[2], 10.0);
    EXPECT_EQ(mgr.nucleusComposition, (std::vector<double>{10.0, 11.0, 12.0}));
    EXPECT_EQ(mgr.nucleusElementComposition, (std::vector<double>{0.0, 11.0, 22.0}));
    EXPECT_FALSE(mgr.nucleationDataCurrent);
    EXPECT_EQ(alpha_->f, 0.25);
    // The suspended bit comes back after the recalculation ran without it.
    EXPECT_EQ(alpha_->flags, flags);
    EXPECT_TRUE(alpha_->flags & CVXPhase::FlagSuspended);
    EXPECT_EQ(std::vector<double>(alpha_->y.Data(), alpha_->y.Data() + y.size()), y);
}

TEST_F(StoredLines, SizeClassesAreStoredTransposedAndLoadOnlyWhereTheyFit)
{
    CVXKineticsMgr& mgr = alpha_->KinMgr;
    FillSizeClasses(mgr, 40, 40);
    mgr.PrecData_surf(3, 1) = 0.0; // never set: loads as the bulk value
    CVXPhaseResultLines lines;
    ASSERT_EQ(StoreRow(lines, alpha_), 1);
    const CVXPhaseResultRow& row = lines.GetRow(0);
    ASSERT_TRUE(row.PrecData.has_value());
    ASSERT_EQ(row.PrecData->size(), 4u);
    EXPECT_EQ((*(*row.PrecData)[1])[3], 301.0); // [column][size class]
    EXPECT_EQ((*row.mech_F).size(), 40u);

    // 40 stored classes do not fit into 30: nothing changes.
    FillSizeClasses(mgr, 30, 0);
    alpha_->f = 0.75;
    EXPECT_EQ(lines.LoadLine(0, alpha_), 0);
    EXPECT_EQ(alpha_->f, 0.75);
    EXPECT_EQ(mgr.next_particle_index, 0);

    // They fit into 50: classes 0 to 39 come back, the rest stays untouched.
    FillSizeClasses(mgr, 50, 0);
    ASSERT_EQ(lines.LoadLine(0, alpha_), 1);
    EXPECT_EQ(mgr.next_particle_index, 40);
    EXPECT_EQ(mgr.PrecData(39, 3), 3903.0);
    EXPECT_EQ(mgr.driving_forces(12, 2), -1202.0);
    EXPECT_EQ(mgr.PrecData_core(5, 0), 500.25);
    EXPECT_EQ(mgr.PrecData_surf(3, 1), 301.0);
    EXPECT_EQ(mgr.PrecData_surf(3, 2), 302.5);
    EXPECT_EQ(mgr.PrecData(40, 0), 0.0);
}

TEST_F(StoredLines, RowsShorterThanThePhaseStoreAndLoadSafely)
{
    CVXKineticsMgr& mgr = alpha_->KinMgr;
    mgr.sd_SFG_dmu.assign(3, 7.0);
    CVXPhaseResultLines lines;
    lines.SetDimensions(1, 1, 0); // smaller than the phase in every count
    lines.InsertLine(0);
    ASSERT_EQ(lines.StoreLine(0, alpha_), 1);
    const int sites = alpha_->y.Rows() * alpha_->y.Cols();
    EXPECT_EQ(lines.GetRow(0).y.size(), static_cast<size_t>(sites)); // grown on store
    const double y0 = alpha_->y.Data()[0];

    // A row that holds fewer values than the phase restores what it has.
    CVXPhaseResultRow& row = lines.GetRow(0);
    row.y.resize(1);
    row.FE_C.clear();
    row.IsFixedElementType.resize(1);
    row.Fixed_X.clear();
    row.sd_SFG_dmu.resize(1);
    row.nucleusComposition.clear();
    mgr.sd_SFG_dmu.assign(3, 9.0);
    alpha_->y.Data()[0] = 0.5;
    ASSERT_EQ(lines.LoadLine(0, alpha_), 1);
    EXPECT_EQ(alpha_->y.Data()[0], y0);
    EXPECT_EQ(mgr.sd_SFG_dmu, (std::vector<double>{7.0, 9.0, 9.0}));
}

TEST_F(StoredLines, GrainClassesBeyondTheCapacityAreNotCopied)
{
    CVXKineticsMgr& mgr = alpha_->KinMgr;
    mgr.grainSizeClasses.assign(3, CVXGrainSizeClass());
    for (int g = 0; g < 3; ++g) mgr.grainSizeClasses[static_cast<size_t>(g)].D = g + 1.0;
    mgr.next_gsc_index = 5; // more than the manager holds
    CVXPhaseResultLines lines;
    ASSERT_EQ(StoreRow(lines, alpha_), 1);
    EXPECT_EQ(lines.GetRow(0).next_gsc_index, 3);
    EXPECT_EQ(lines.GetRow(0).grainSizeClasses.size(), 3u);

    mgr.grainSizeClasses.assign(2, CVXGrainSizeClass());
    ASSERT_EQ(lines.LoadLine(0, alpha_), 1);
    EXPECT_EQ(mgr.next_gsc_index, 2);
    EXPECT_EQ(mgr.grainSizeClasses[1].D, 2.0);
    // Every copy draws its own random factor in [0, 1).
    const double factor = mgr.grainSizeClasses[1].rs_h_i_factor;
    EXPECT_GE(factor, 0.0);
    EXPECT_LT(factor, 1.0);
    EXPECT_NE(factor, lines.GetRow(0).grainSizeClasses[1].rs_h_i_factor);
}

TEST_F(StoredLines, PhaseLevelLoadsSkipUnstoredRows)
{
    alpha_->KinMgr.couples_pairs.resize(2);
    ASSERT_EQ(alpha_->InsertStateLine(4), 1);
    const CVXPhaseResultLines& states = alpha_->StateLines;
    EXPECT_GE(states.GetNumLines(), 5);
    EXPECT_EQ(states.GetSiteValueCount(), alpha_->y.Rows() * alpha_->y.Cols());
    EXPECT_EQ(states.GetElementCount(), Gibbs().Elements.GetSize());
    EXPECT_EQ(states.GetCouplePairCount(), 2);
    EXPECT_EQ(alpha_->LoadStateLine(4), 0);
    ASSERT_EQ(alpha_->StoreStateLine(4), 1);
    EXPECT_EQ(alpha_->LoadStateLine(4), 1);

    ASSERT_EQ(alpha_->SetBufferCount(2), 1);
    ASSERT_EQ(alpha_->BufferLineSets.size(), 3u);
    EXPECT_EQ(alpha_->LoadBufferLine(1, 0), 0); // no rows
    EXPECT_EQ(alpha_->LoadBufferLine(3, 0), 0); // no such buffer
    alpha_->BufferLineSets[1].InsertLine(0);
    EXPECT_EQ(alpha_->LoadBufferLine(1, 0), 0); // unstored
    ASSERT_EQ(alpha_->StoreBufferLine(1, 0), 1);
    EXPECT_EQ(alpha_->LoadBufferLine(1, 0), 1);
    ASSERT_EQ(alpha_->SetBufferCount(0), 1);
    EXPECT_EQ(alpha_->BufferLineSets.size(), 1u);
}

TEST_F(StoredLines, StreamRecordsReadBackAndRefuseCorruptCounts)
{
    CVXGibbs& g = Gibbs();
    FillSizeClasses(alpha_->KinMgr, 4, 3);
    CVXPhaseResultLines phaseLines;
    ASSERT_EQ(StoreRow(phaseLines, alpha_), 1);
    phaseLines.InsertLine(2); // two unstored rows after it
    CVXGibbsResultLines lines;
    lines.stepType = 4; // a step type that stores its phase
    lines.StepSolPhaseHandle = beta_;
    lines.elementFlags = {0, 1, 0};
    lines.InsertLine(0);
    g.stepValue = 0.125;
    lines.StoreLine(0, g);
    lines.Comments[0] = QStringLiteral("a comment");

    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QDataStream out(&buffer);
        ChunkedDataStream stream{1, &out};
        ASSERT_TRUE(lines.Write(stream));
        ASSERT_TRUE(phaseLines.Write(stream));
    }
    auto readBack = [&](const QByteArray& data, CVXGibbsResultLines& l, CVXPhaseResultLines& p) {
        QBuffer buffer(const_cast<QByteArray*>(&data));
        buffer.open(QIODevice::ReadOnly);
        QDataStream in(&buffer);
        ChunkedDataStream stream{1, &in};
        return l.Read(stream, &g) && p.Read(stream);
    };
    CVXGibbsResultLines linesIn;
    CVXPhaseResultLines phaseIn;
    ASSERT_TRUE(readBack(bytes, linesIn, phaseIn));
    EXPECT_EQ(linesIn.GetNumLines(), 1);
    EXPECT_EQ(linesIn.StepValues, (QList<double>{0.125}));
    EXPECT_EQ(linesIn.Comments[0], "a comment");
    EXPECT_EQ(linesIn.Composition, lines.Composition);
    EXPECT_EQ(linesIn.StepSolPhaseHandle.unchecked(), beta_);
    EXPECT_EQ(linesIn.elementFlags, lines.elementFlags);
    ASSERT_EQ(phaseIn.GetNumLines(), 3);
    EXPECT_TRUE(phaseIn.IsStored(0));
    EXPECT_FALSE(phaseIn.IsStored(2));
    EXPECT_EQ(phaseIn.GetRow(0).y, phaseLines.GetRow(0).y);
    EXPECT_EQ(*(*phaseIn.GetRow(0).PrecData)[3], *(*phaseLines.GetRow(0).PrecData)[3]);
    EXPECT_FALSE((*phaseIn.GetRow(1).PrecData)[0].has_value());

    // A line count far beyond the bytes, and a cut record, are refused.
    // The line count follows three int32, three texts (one named), T0 and E.
    QByteArray corrupt = bytes;
    corrupt[static_cast<int>(12 + 1 + beta_->GetName(0).size() + 2 + 8 + 4)] = 0x7f;
    CVXGibbsResultLines l2;
    CVXPhaseResultLines p2;
    EXPECT_FALSE(readBack(corrupt, l2, p2));
    EXPECT_FALSE(readBack(bytes.left(bytes.size() - 200), l2, p2));
    EXPECT_EQ(p2.GetNumLines(), 0); // a refused record leaves the object as it was
}

TEST_F(StoredLines, StepPhaseNamesFollowTheStepTypeAndResolveByName)
{
    CVXGibbs& g = Gibbs();
    auto roundTrip = [&](const CVXGibbsResultLines& lines, const QByteArray& from, const QByteArray& to) {
        QByteArray bytes;
        {
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            QDataStream out(&buffer);
            ChunkedDataStream stream{std::numeric_limits<qint64>::max(), &out};
            EXPECT_TRUE(lines.Write(stream));
        }
        if (!from.isEmpty()) bytes.replace(from, to);
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QDataStream in(&buffer);
        ChunkedDataStream stream{std::numeric_limits<qint64>::max(), &in};
        CVXGibbsResultLines read;
        EXPECT_TRUE(read.Read(stream, &g));
        return read;
    };
    // A T0 step stores both T0 phases and no step phase, even when one is set.
    CVXGibbsResultLines t0;
    t0.stepType = 6;
    t0.StepSolPhaseHandle = alpha_;
    t0.StepParentT0PhaseHandle = alpha_;
    t0.StepDepT0PhaseHandle = beta_;
    const CVXGibbsResultLines t0In = roundTrip(t0, {}, {});
    EXPECT_EQ(t0In.StepSolPhaseHandle.unchecked(), nullptr);
    EXPECT_EQ(t0In.StepParentT0PhaseHandle.unchecked(), alpha_);
    EXPECT_EQ(t0In.StepDepT0PhaseHandle.unchecked(), beta_);

    // A name that the reading system lacks leaves the tracker empty.
    CVXGibbsResultLines step;
    step.stepType = 4;
    step.StepSolPhaseHandle = beta_;
    const QByteArray name = beta_->GetName(0).toLatin1();
    EXPECT_EQ(roundTrip(step, {}, {}).StepSolPhaseHandle.unchecked(), beta_);
    EXPECT_EQ(roundTrip(step, name, QByteArray(name.size(), 'Q')).StepSolPhaseHandle.unchecked(), nullptr);
}

TEST_F(StoredLines, SortedBufferInsertOverwritesWithinARelativeTolerance)
{
    CVXGibbs& g = Gibbs();
    const int buffer = g.CreateNewBuffer("sorted");
    ASSERT_GE(buffer, 0);
    auto store = [&](double step, bool append) {
        g.stepValue = step;
        return g.StoreStateInBufferLine(buffer, nullptr, true, append);
    };
    for (double v : {100.0, 200.0, 300.0}) ASSERT_EQ(store(v, false), 1);
    const struct
    {
        double step;
        bool append;
        int line;
        std::vector<double> steps;
    } cases[] = {{250.0, false, 2, {100, 200, 250, 300}},
                 {200.000001, false, 1, {100, 200.000001, 250, 300}},
                 {50.0, false, 0, {50, 100, 200.000001, 250, 300}},
                 {50.0, true, 5, {50, 100, 200.000001, 250, 300, 50}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        ASSERT_EQ(store(c.step, c.append), 1);
        EXPECT_EQ(g.ActiveState, c.line);
        const QList<double>& steps = g.Buffers[buffer].StepValues;
        EXPECT_EQ(std::vector<double>(steps.begin(), steps.end()), c.steps);
        for (CVXPhase* p : Phases())
            EXPECT_EQ(p->BufferLineSets[static_cast<size_t>(buffer)].GetNumLines(), static_cast<int>(c.steps.size()));
    }
    // Every phase row of the buffer is a stored snapshot and loads back.
    EXPECT_EQ(beta_->LoadBufferLine(buffer, 3), 1);
    EXPECT_EQ(beta_->LoadBufferLine(buffer, 6), 0);
}

} // namespace
