#include "states/CVXPhaseResultLines.h"

#include "gibbs/CVXGibbs.h"
#include "kinetics/CVXKineticsMgr.h"
#include "phase/CVXPhase.h"
#include "phase/linking_from_stream.h"
#include "precipitation/CVXPrecipitationDomain.h"
#include "states/result_lines_stream.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <type_traits>

namespace {

using Row = CVXPhaseResultRow;

size_t sizeOf(int n) { return static_cast<size_t>(std::max(n, 0)); }

// Stores count values into the row's array, growing it when the phase holds
// more than the row was made for.
template <class T, class Source>
void storeValues(std::vector<T>& row, const Source& value, int count)
{
    if (row.size() < sizeOf(count)) row.resize(sizeOf(count));
    for (int i = 0; i < count; ++i) row[static_cast<size_t>(i)] = static_cast<T>(value(i));
}

// Restores at most as many values as both the row and the target hold.
template <class T, class Target>
void loadValues(const std::vector<T>& row, Target target, int count)
{
    const int n = std::min(count, static_cast<int>(row.size()));
    for (int i = 0; i < n; ++i) target(i, row[static_cast<size_t>(i)]);
}

double valueOr0(const std::vector<double>& values, int i)
{
    return i >= 0 && static_cast<size_t>(i) < values.size() ? values[static_cast<size_t>(i)] : 0.0;
}

void setIfPresent(std::vector<double>& values, int i, double v)
{
    if (i >= 0 && static_cast<size_t>(i) < values.size()) values[static_cast<size_t>(i)] = v;
}

Row::ColumnMatrix nullColumns(int compositionLength)
{
    return std::vector<Row::Column>(sizeOf(compositionLength + CVXKineticsMgr::kLeadingSizeClassColumns));
}

// The matrix's column k with the values of the manager's matrix at [j][k].
void storeColumn(Row::Column& column, const DoubleMatrix& m, int k, int classes)
{
    column.emplace(sizeOf(classes), 0.0);
    for (int j = 0; j < classes; ++j)
        if (j < m.Rows() && k < m.Cols()) (*column)[static_cast<size_t>(j)] = m(j, k);
}

const Row::Column* columnAt(const Row::ColumnMatrix& matrix, int k)
{
    if (!matrix || static_cast<size_t>(k) >= matrix->size() || !(*matrix)[static_cast<size_t>(k)]) return nullptr;
    return &(*matrix)[static_cast<size_t>(k)];
}

bool valueAt(const Row::ColumnMatrix& matrix, int k, int j, double& value)
{
    const Row::Column* column = columnAt(matrix, k);
    if (!column || static_cast<size_t>(j) >= (*column)->size()) return false;
    value = (**column)[static_cast<size_t>(j)];
    return true;
}

CVXPrecipitationDomain* findDomain(const CVXGibbs* gibbs, const CVXString& name)
{
    if (!gibbs || name.IsEmpty()) return nullptr;
    for (int i = 0; i < gibbs->PrecipitationDomains.GetSize(); ++i) {
        CVXPrecipitationDomain* domain = gibbs->PrecipitationDomains[i];
        if (domain && std::strcmp(domain->Name.GetString(), name.GetString()) == 0) return domain;
    }
    return nullptr;
}

// The single values of a row after its grain size classes, in stream order.
template <class R>
auto scalarsOf(R& r)
{
    using D = std::conditional_t<std::is_const_v<R>, const double, double>;
    return std::array<D*, 37>{
        &r.NucleationDrivingForce, &r.NucleationChemDFM, &r.NucleationMechDFM, &r.NucleationVaDFM1, &r.NucleationVaDFM2,
        &r.NucleationInterfacialEnergy, &r.nucleationRate, &r.delta_v_nucl, &r.delta_v_growth, &r.ecdf,
        &r.excess_dislocation_density_mobile, &r.excess_dislocation_density_immobile, &r.excess_dislocation_density_pinned,
        &r.excess_dislocation_density_wall, &r.disl_density_mobile_dot, &r.disl_density_immobile_dot,
        &r.disl_density_wall_dot, &r.dynamic_grain_diameter_def, &r.aspect_ratio_x_def, &r.aspect_ratio_y_def,
        &r.aspect_ratio_z_def, &r.disl_cell_directionality_x, &r.disl_cell_directionality_y,
        &r.disl_cell_directionality_z, &r.dynamic_grain_diameter_rx, &r.X_rx, &r.X_N_av, &r.sgd_crit_drx,
        &r.rho_crit_drx, &r.bulge_distance, &r.N_gd_rexx_gb, &r.N_gd_rexx_psn, &r.subgrainDiameter,
        &r.dynamic_subgrain_misorientation, &r.dynamic_twin_fraction, &r.frank_loop_density, &r.frank_loop_mean_r};
}

} // namespace

void CVXPhaseResultLines::SetDimensions(int siteCapacity, int elementCount, int compositionLength)
{
    siteCapacity_ = std::max(siteCapacity, 0);
    elementCount_ = std::max(elementCount, 0);
    compositionLength_ = std::max(compositionLength, 0);
}

int CVXPhaseResultLines::SetCouplePairCount(int count)
{
    count = std::max(count, 0);
    if (count == couplePairCount_) return 1;
    for (Row& row : rows_) row.couplePairRatios.assign(sizeOf(count), 0.0);
    couplePairCount_ = count;
    return 1;
}

int CVXPhaseResultLines::SetSoluteTrapCount(int count)
{
    count = std::max(count, 0);
    if (count == soluteTrapCount_) return 1;
    for (Row& row : rows_) row.soluteTrapRatios.assign(sizeOf(count), 0.0);
    soluteTrapCount_ = count;
    return 1;
}

int CVXPhaseResultLines::SetGrainSizeClassCount(int row, int count)
{
    if (row < 0 || row >= GetNumLines()) return 1;
    Row& r = rows_[static_cast<size_t>(row)];
    if (count != r.next_gsc_index) r.grainSizeClasses = std::vector<CVXGrainSizeClass>(sizeOf(count));
    return 1;
}

CVXPhaseResultRow CVXPhaseResultLines::NewRow() const
{
    Row row;
    const size_t elements = sizeOf(elementCount_);
    row.y.assign(sizeOf(siteCapacity_), 0.0);
    for (std::vector<double>* v : {&row.FE_C, &row.y_L, &row.Fixed_X, &row.FE_0, &row.CLS_transient_is_fast_branch,
                                   &row.gb_solute_drag_enrichment, &row.sgb_solute_drag_enrichment, &row.sd_SFG_dmu})
        v->assign(elements, 0.0);
    row.IsFixedElementType.assign(elements, 0);
    row.couplePairRatios.assign(sizeOf(couplePairCount_), 0.0);
    row.soluteTrapRatios.assign(sizeOf(soluteTrapCount_), 0.0);
    row.nucleusComposition.assign(sizeOf(compositionLength_ + CVXKineticsMgr::kLeadingSizeClassColumns), 0.0);
    // While a file is read, the stored matrix replaces the PrecData entry.
    if (!LinkingFromStream()) row.PrecData = nullColumns(compositionLength_);
    for (Row::ColumnMatrix* m : {&row.dPrecData_dt, &row.dPrecData_dt_1, &row.driving_forces, &row.PrecData_surf,
                                 &row.PrecData_core, &row.osc_damping_factor})
        *m = nullColumns(compositionLength_);
    return row;
}

int CVXPhaseResultLines::InsertLine(int row)
{
    if (row < 0) return -1;
    if (row >= GetNumLines()) {
        while (GetNumLines() <= row) rows_.push_back(NewRow());
    } else {
        rows_.insert(rows_.begin() + row, NewRow());
    }
    return row;
}

int CVXPhaseResultLines::RemoveLine(int row)
{
    if (row >= 0 && row < GetNumLines()) rows_.erase(rows_.begin() + row);
    return 1;
}

int CVXPhaseResultLines::RemoveAllLines()
{
    while (!rows_.empty()) rows_.pop_back();
    return 1;
}

int CVXPhaseResultLines::StoreLine(int index, common::null::Checker<CVXPhase> phase)
{
    if (index < 0 || index >= GetNumLines()) return 0;
    Row& row = rows_[static_cast<size_t>(index)];
    CVXKineticsMgr& mgr = phase->KinMgr;
    CVXPrecipitationDomain* const domain = mgr.PrecDomain;

    row.stored = 1;
    row.flags = static_cast<std::int32_t>(phase->flags);
    row.f = phase->f;
    const DoubleMatrix& y = phase->y;
    storeValues(row.y, [&](int i) { return y.Data()[i]; }, y.Rows() * y.Cols());
    storeValues(row.FE_C, [&](int i) { return phase->FE_C[i]; }, phase->FE_C.GetSize());
    if (domain) {
        storeValues(row.y_L, [&](int i) { return domain->y_L[static_cast<size_t>(i)]; }, static_cast<int>(domain->y_L.size()));
        storeValues(row.couplePairRatios, [&](int i) { return mgr.couples_pairs[static_cast<size_t>(i)].partitioning_ratio_0; },
                    static_cast<int>(mgr.couples_pairs.size()));
        storeValues(row.soluteTrapRatios, [&](int i) { return mgr.fsd_traps[static_cast<size_t>(i)].trap_partitioning_ratio; },
                    static_cast<int>(mgr.fsd_traps.size()));
    } else {
        for (std::vector<double>* v : {&row.y_L, &row.couplePairRatios, &row.soluteTrapRatios})
            std::fill(v->begin(), v->end(), 0.0);
    }

    const int fixed = phase->IsFixedElementType.GetSize();
    storeValues(row.IsFixedElementType, [&](int i) { return phase->IsFixedElementType[i]; }, fixed);
    storeValues(row.Fixed_X, [&](int i) { return i < phase->Fixed_X.GetSize() ? phase->Fixed_X[i] : 0.0; }, fixed);
    storeValues(row.FE_0, [&](int i) { return valueOr0(mgr.FE_0, i); }, fixed);
    const int elements = elementCount_;
    storeValues(row.CLS_transient_is_fast_branch, [&](int i) { return valueOr0(mgr.CLS_transient_is_fast_branch, i); }, elements);
    storeValues(row.gb_solute_drag_enrichment, [&](int i) { return valueOr0(mgr.gb_solute_drag_enrichment, i); }, elements);
    storeValues(row.sgb_solute_drag_enrichment, [&](int i) { return valueOr0(mgr.sgb_solute_drag_enrichment, i); }, elements);
    storeValues(row.sd_SFG_dmu, [&](int i) { return valueOr0(mgr.sd_SFG_dmu, i); }, elements);
    storeValues(row.nucleusComposition, [&](int i) { return mgr.nucleusComposition[static_cast<size_t>(i)]; },
                static_cast<int>(mgr.nucleusComposition.size()));

    row.X_Va_act = mgr.X_Va_act;
    row.X_Va_lat = mgr.X_Va_lat;
    row.X_Va_dot_disl = mgr.X_Va_dot_disl;
    row.X_Va_dot_gb = mgr.X_Va_dot_gb;
    row.X_Va_dot_fl = mgr.X_Va_dot_fl;
    row.next_particle_index = mgr.next_particle_index;
    row.NucleationDrivingForce = mgr.nucl_params.NucleationDrivingForce;
    row.NucleationChemDFM = mgr.nucl_params.NucleationChemDFM;
    row.NucleationMechDFM = mgr.nucl_params.NucleationMechDFM;
    row.NucleationVaDFM1 = mgr.nucl_params.NucleationVaDFM1;
    row.NucleationVaDFM2 = mgr.nucl_params.NucleationVaDFM2;
    row.NucleationInterfacialEnergy = mgr.nucl_params.NucleationInterfacialEnergy;
    row.nucleationRate = mgr.nucleationRate;
    row.delta_v_nucl = mgr.delta_v_nucl;
    row.delta_v_growth = mgr.delta_v_growth;
    row.ecdf = mgr.ecdf;
    row.precDomainName = domain ? domain->Name : CVXString();
    row.excess_dislocation_density_mobile = mgr.excess_dislocation_density_mobile;
    row.excess_dislocation_density_immobile = mgr.excess_dislocation_density_immobile;
    row.excess_dislocation_density_pinned = mgr.excess_dislocation_density_pinned;
    row.excess_dislocation_density_wall = mgr.excess_dislocation_density_wall;
    row.disl_density_mobile_dot = mgr.disl_density_mobile_dot;
    row.disl_density_immobile_dot = mgr.disl_density_immobile_dot;
    row.disl_density_wall_dot = mgr.disl_density_wall_dot;
    row.dynamic_grain_diameter_def = mgr.dynamic_grain_diameter_def;
    row.aspect_ratio_x_def = mgr.aspect_ratio_x_def;
    row.aspect_ratio_y_def = mgr.aspect_ratio_y_def;
    row.aspect_ratio_z_def = mgr.aspect_ratio_z_def;
    row.disl_cell_directionality_x = mgr.disl_cell_directionality_x;
    row.disl_cell_directionality_y = mgr.disl_cell_directionality_y;
    row.disl_cell_directionality_z = mgr.disl_cell_directionality_z;
    row.dynamic_grain_diameter_rx = mgr.dynamic_grain_diameter_rx;
    row.X_rx = mgr.X_rx;
    row.X_N_av = mgr.X_N_av;
    row.sgd_crit_drx = mgr.sgd_crit_drx;
    row.rho_crit_drx = mgr.rho_crit_drx;
    row.bulge_distance = mgr.bulge_distance;
    row.N_gd_rexx_gb = mgr.N_gd_rexx_gb;
    row.N_gd_rexx_psn = mgr.N_gd_rexx_psn;
    row.subgrainDiameter = mgr.GetSubgrainDiameter();
    row.dynamic_subgrain_misorientation = mgr.dynamic_subgrain_misorientation;
    row.dynamic_twin_fraction = mgr.dynamic_twin_fraction;
    row.frank_loop_density = mgr.frank_loop_density;
    row.frank_loop_mean_r = mgr.frank_loop_mean_r;
    row.dynamic_solute_drag_mobility = mgr.dynamic_solute_drag_mobility;
    row.sd_SFG_vt = mgr.sd_SFG_vt;

    // Size classes, transposed into [column][size class].
    const int classes = mgr.next_particle_index;
    if (classes > 0) {
        const int columns = mgr.GetNumSizeClassColumns();
        const int width = std::max(columns, compositionLength_ + CVXKineticsMgr::kLeadingSizeClassColumns);
        for (Row::ColumnMatrix* m : {&row.PrecData, &row.dPrecData_dt, &row.dPrecData_dt_1, &row.driving_forces,
                                     &row.PrecData_surf, &row.PrecData_core, &row.osc_damping_factor}) {
            if (!*m) m->emplace();
            if ((*m)->size() < sizeOf(width)) (*m)->resize(sizeOf(width));
        }
        for (int k = 0; k < columns; ++k) {
            const size_t kk = static_cast<size_t>(k);
            // A new PrecData column brings its surface and core columns;
            // otherwise only those that exist are renewed.
            const bool newColumn = !(*row.PrecData)[kk];
            storeColumn((*row.PrecData)[kk], mgr.PrecData, k, classes);
            storeColumn((*row.dPrecData_dt)[kk], mgr.dPrecData_dt, k, classes);
            storeColumn((*row.dPrecData_dt_1)[kk], mgr.dPrecData_dt_1, k, classes);
            storeColumn((*row.driving_forces)[kk], mgr.driving_forces, k, classes);
            storeColumn((*row.osc_damping_factor)[kk], mgr.osc_damping_factor, k, classes);
            if (newColumn || (*row.PrecData_surf)[kk]) storeColumn((*row.PrecData_surf)[kk], mgr.PrecData_surf, k, classes);
            if (newColumn || (*row.PrecData_core)[kk]) storeColumn((*row.PrecData_core)[kk], mgr.PrecData_core, k, classes);
        }
        auto storeVector = [classes](Row::Column& column, const std::vector<double>& source) {
            column.emplace(sizeOf(classes), 0.0);
            for (int j = 0; j < classes; ++j) (*column)[static_cast<size_t>(j)] = valueOr0(source, j);
        };
        storeVector(row.mech_F, mgr.mech_F);
        storeVector(row.V_creep, mgr.V_creep);
        storeVector(row.smooth_MDFM, mgr.smooth_MDFM);
    }

    // Only the records the manager really holds are copied.
    const int grains = std::clamp(mgr.next_gsc_index, 0, static_cast<int>(mgr.grainSizeClasses.size()));
    SetGrainSizeClassCount(index, grains);
    row.grainSizeClasses.resize(sizeOf(grains));
    row.next_gsc_index = grains;
    for (int g = 0; g < grains; ++g) row.grainSizeClasses[static_cast<size_t>(g)] = mgr.grainSizeClasses[static_cast<size_t>(g)];
    return 1;
}

int CVXPhaseResultLines::LoadLine(int index, common::null::Checker<CVXPhase> phase) const
{
    if (!IsStored(index)) return 0;
    const Row& row = rows_[static_cast<size_t>(index)];
    CVXKineticsMgr& mgr = phase->KinMgr;
    if (row.next_particle_index > mgr.GetNumSizeClasses()) return 0;

    phase->flags = static_cast<std::uint32_t>(row.flags);
    phase->f = row.f;
    DoubleMatrix& y = phase->y;
    loadValues(row.y, [&](int i, double v) { y.Data()[i] = v; }, y.Rows() * y.Cols());
    loadValues(row.FE_C, [&](int i, double v) { phase->FE_C[i] = v; }, phase->FE_C.GetSize());

    CVXPrecipitationDomain* domain = mgr.PrecDomain;
    if (domain) {
        loadValues(row.y_L, [&](int i, double v) { domain->y_L[static_cast<size_t>(i)] = v; }, static_cast<int>(domain->y_L.size()));
        if (!row.couplePairRatios.empty() && !mgr.couples_pairs.empty()) {
            domain->RefreshCouplePairs();
            loadValues(row.couplePairRatios, [&](int i, double v) { mgr.couples_pairs[static_cast<size_t>(i)].partitioning_ratio_0 = v; },
                       static_cast<int>(mgr.couples_pairs.size()));
        }
        if (!row.soluteTrapRatios.empty() && !mgr.fsd_traps.empty()) {
            domain->RefreshSoluteTraps();
            loadValues(row.soluteTrapRatios, [&](int i, double v) { mgr.fsd_traps[static_cast<size_t>(i)].trap_partitioning_ratio = v; },
                       static_cast<int>(mgr.fsd_traps.size()));
        }
    }

    const int fixed = phase->IsFixedElementType.GetSize();
    loadValues(row.IsFixedElementType, [&](int i, std::int32_t v) { phase->IsFixedElementType[i] = v; }, fixed);
    loadValues(row.Fixed_X, [&](int i, double v) { if (i < phase->Fixed_X.GetSize()) phase->Fixed_X[i] = v; }, fixed);
    loadValues(row.FE_0, [&](int i, double v) { setIfPresent(mgr.FE_0, i, v); }, fixed);
    loadValues(row.CLS_transient_is_fast_branch, [&](int i, double v) { setIfPresent(mgr.CLS_transient_is_fast_branch, i, v); }, fixed);
    loadValues(row.gb_solute_drag_enrichment, [&](int i, double v) { setIfPresent(mgr.gb_solute_drag_enrichment, i, v); }, fixed);
    loadValues(row.sgb_solute_drag_enrichment, [&](int i, double v) { setIfPresent(mgr.sgb_solute_drag_enrichment, i, v); }, fixed);
    loadValues(row.sd_SFG_dmu, [&](int i, double v) { setIfPresent(mgr.sd_SFG_dmu, i, v); }, fixed);

    mgr.dynamic_solute_drag_mobility = row.dynamic_solute_drag_mobility;
    mgr.sd_SFG_vt = row.sd_SFG_vt;
    mgr.X_Va_act = row.X_Va_act;
    mgr.X_Va_lat = row.X_Va_lat;
    mgr.X_Va_dot_disl = row.X_Va_dot_disl;
    mgr.X_Va_dot_gb = row.X_Va_dot_gb;
    mgr.X_Va_dot_fl = row.X_Va_dot_fl;
    mgr.next_particle_index = row.next_particle_index;
    mgr.ecdf = row.ecdf;
    mgr.nucl_params.NucleationDrivingForce = row.NucleationDrivingForce;
    mgr.nucl_params.NucleationChemDFM = row.NucleationChemDFM;
    mgr.nucl_params.NucleationMechDFM = row.NucleationMechDFM;
    mgr.nucl_params.NucleationVaDFM1 = row.NucleationVaDFM1;
    mgr.nucl_params.NucleationVaDFM2 = row.NucleationVaDFM2;
    mgr.OldNucleationDrivingForce = row.NucleationDrivingForce;
    mgr.nucl_params.NucleationInterfacialEnergy = row.NucleationInterfacialEnergy;
    mgr.delta_v_nucl = row.delta_v_nucl;
    mgr.delta_v_growth = row.delta_v_growth;

    if (CVXPrecipitationDomain* stored = findDomain(phase->Gibbs, row.precDomainName)) mgr.PrecDomain = domain = stored;

    mgr.GetEquilibriumDislocationDensity();
    mgr.excess_dislocation_density_mobile = row.excess_dislocation_density_mobile;
    mgr.excess_dislocation_density_immobile = row.excess_dislocation_density_immobile;
    mgr.excess_dislocation_density_pinned = row.excess_dislocation_density_pinned;
    mgr.excess_dislocation_density_wall = row.excess_dislocation_density_wall;
    mgr.disl_density_mobile_dot = row.disl_density_mobile_dot;
    mgr.disl_density_immobile_dot = row.disl_density_immobile_dot;
    mgr.disl_density_wall_dot = row.disl_density_wall_dot;
    mgr.effective_total_disl_density = mgr.GetTotalDislocationDensity();

    mgr.dynamic_grain_diameter_def = row.dynamic_grain_diameter_def;
    mgr.aspect_ratio_x_def = row.aspect_ratio_x_def;
    mgr.aspect_ratio_y_def = row.aspect_ratio_y_def;
    mgr.aspect_ratio_z_def = row.aspect_ratio_z_def;
    mgr.disl_cell_directionality_x = row.disl_cell_directionality_x;
    mgr.disl_cell_directionality_y = row.disl_cell_directionality_y;
    mgr.disl_cell_directionality_z = row.disl_cell_directionality_z;
    mgr.dynamic_grain_diameter_rx = row.dynamic_grain_diameter_rx;
    mgr.X_rx = row.X_rx;
    mgr.X_N_av = row.X_N_av;
    mgr.sgd_crit_drx = row.sgd_crit_drx;
    mgr.rho_crit_drx = row.rho_crit_drx;
    mgr.bulge_distance = row.bulge_distance;
    mgr.N_gd_rexx_gb = row.N_gd_rexx_gb;
    mgr.N_gd_rexx_psn = row.N_gd_rexx_psn;
    mgr.GetEffectiveGrainDiameter();
    mgr.subgrain_diameter = row.subgrainDiameter;
    mgr.effective_subgrain_diameter = row.subgrainDiameter;
    mgr.dynamic_twin_fraction = row.dynamic_twin_fraction;
    mgr.dynamic_subgrain_misorientation = row.dynamic_subgrain_misorientation;
    mgr.frank_loop_density = row.frank_loop_density;
    mgr.frank_loop_mean_r = row.frank_loop_mean_r;

    // The nucleus composition, then its sum per element.
    loadValues(row.nucleusComposition, [&](int i, double v) { mgr.nucleusComposition[static_cast<size_t>(i)] = v; },
               static_cast<int>(mgr.nucleusComposition.size()));
    std::fill(mgr.nucleusElementComposition.begin(), mgr.nucleusElementComposition.end(), 0.0);
    for (size_t c = 0; c < mgr.nucleusComposition.size() && c < mgr.nucleusConstituentElement.size(); ++c) {
        const int element = mgr.nucleusConstituentElement[c];
        if (element >= 0 && static_cast<size_t>(element) < mgr.nucleusElementComposition.size())
            mgr.nucleusElementComposition[static_cast<size_t>(element)] += mgr.nucleusComposition[c];
    }

    // Size classes back from [column][size class]; a surface or core value of
    // exactly 0 was never set and takes the bulk value.
    if (row.next_particle_index > 0) {
        const int columns = std::min(mgr.GetNumSizeClassColumns(), mgr.PrecData.Cols());
        const int classes = std::min(row.next_particle_index, mgr.PrecData.Rows());
        for (int j = 0; j < classes; ++j) {
            for (int k = 0; k < columns; ++k) {
                double bulk = 0.0;
                if (valueAt(row.PrecData, k, j, bulk)) {
                    mgr.PrecData(j, k) = bulk;
                    double v = 0.0;
                    auto restore = [&](const Row::ColumnMatrix& stored, DoubleMatrix& target) {
                        if (j < target.Rows() && k < target.Cols() && valueAt(stored, k, j, v)) target(j, k) = v;
                    };
                    restore(row.dPrecData_dt, mgr.dPrecData_dt);
                    restore(row.dPrecData_dt_1, mgr.dPrecData_dt_1);
                    restore(row.driving_forces, mgr.driving_forces);
                    restore(row.osc_damping_factor, mgr.osc_damping_factor);
                }
                double v = 0.0;
                if (valueAt(row.PrecData_surf, k, j, v) && j < mgr.PrecData_surf.Rows() && k < mgr.PrecData_surf.Cols())
                    mgr.PrecData_surf(j, k) = v == 0.0 ? bulk : v;
                if (valueAt(row.PrecData_core, k, j, v) && j < mgr.PrecData_core.Rows() && k < mgr.PrecData_core.Cols())
                    mgr.PrecData_core(j, k) = v == 0.0 ? bulk : v;
            }
        }
        auto restoreVector = [&](const Row::Column& stored, std::vector<double>& target) {
            if (!stored) return;
            for (int j = 0; j < row.next_particle_index && static_cast<size_t>(j) < stored->size(); ++j)
                setIfPresent(target, j, (*stored)[static_cast<size_t>(j)]);
        };
        restoreVector(row.mech_F, mgr.mech_F);
        restoreVector(row.smooth_MDFM, mgr.smooth_MDFM);
        restoreVector(row.V_creep, mgr.V_creep);
    }

    const int grains = std::min({row.next_gsc_index, static_cast<int>(row.grainSizeClasses.size()),
                                 static_cast<int>(mgr.grainSizeClasses.size())});
    mgr.next_gsc_index = std::max(grains, 0);
    for (int g = 0; g < grains; ++g) mgr.grainSizeClasses[static_cast<size_t>(g)] = row.grainSizeClasses[static_cast<size_t>(g)];

    // Recalculation of what follows from the restored state. A suspended
    // phase is recalculated as well, so its bit is lifted meanwhile.
    const std::uint32_t suspended = phase->flags & 0x1u;
    phase->flags &= ~0x1u;
    phase->CalcMoleFractions(2);
    phase->CalcGibbsEnergy(2);
    phase->UpdateChemicalPotentials();
    phase->CalcDiffusionData();
    phase->CalcPhysicalData();
    mgr.UpdateInterfaceData(0);
    mgr.UpdateNucleationData(0);
    mgr.StorePrecipitateSummary();
    mgr.nucleationDataCurrent = false;
    mgr.summaryCurrent = false;
    if (domain) {
        if (!row.soluteTrapRatios.empty()) domain->ApplyTrapRatios();
        if (!row.y_L.empty()) {
            domain->UpdateTrapEnergies();
            domain->UpdateTrapFractions();
            domain->UpdateTrapRatios();
            domain->UpdateFreeSoluteFactors();
        }
        if (!row.couplePairRatios.empty()) domain->ApplyCouplePairRatios();
    }
    phase->flags |= suspended;
    return 1;
}

bool CVXPhaseResultLines::Write(ChunkedDataStream& stream) const
{
    using namespace vx::states::stream;
    QDataStream& out = *stream.stream;
    out << reserved0_ << static_cast<std::int32_t>(rows_.size()) << siteCapacity_ << elementCount_ << compositionLength_
        << reserved5_ << couplePairCount_ << soluteTrapCount_;
    for (const Row& row : rows_) {
        out << row.stored << row.flags << row.f;
        for (const std::vector<double>* v : {&row.y, &row.FE_C, &row.y_L, &row.couplePairRatios, &row.soluteTrapRatios})
            writeValues(out, *v);
        writeValues(out, row.IsFixedElementType);
        for (const std::vector<double>* v : {&row.Fixed_X, &row.FE_0}) writeValues(out, *v);
        out << row.X_Va_act << row.X_Va_lat << row.X_Va_dot_disl << row.X_Va_dot_gb << row.X_Va_dot_fl << row.reserved
            << row.next_particle_index;
        writeValues(out, row.nucleusComposition);
        for (const Row::ColumnMatrix* m : {&row.PrecData, &row.dPrecData_dt, &row.dPrecData_dt_1, &row.driving_forces,
                                           &row.PrecData_surf, &row.PrecData_core})
            writeMatrix(out, *m);
        for (const Row::Column* c : {&row.mech_F, &row.V_creep, &row.smooth_MDFM}) writeColumn(out, *c);
        writeMatrix(out, row.osc_damping_factor);
        out << static_cast<std::int32_t>(row.grainSizeClasses.size());
        for (const CVXGrainSizeClass& g : row.grainSizeClasses) writeGrainSizeClass(out, g);
        for (const double* v : scalarsOf(row)) out << *v;
        out << row.dynamic_solute_drag_mobility << row.sd_SFG_vt;
        row.precDomainName.Write(stream);
        for (const std::vector<double>* v : {&row.CLS_transient_is_fast_branch, &row.gb_solute_drag_enrichment,
                                             &row.sgb_solute_drag_enrichment, &row.sd_SFG_dmu})
            writeValues(out, *v);
    }
    return out.status() == QDataStream::Ok;
}

bool CVXPhaseResultLines::Read(ChunkedDataStream& stream)
{
    using namespace vx::states::stream;
    std::int32_t header[8] = {};
    for (std::int32_t& h : header) h = core::expr::record::read<std::int32_t>(stream);
    if (!core::expr::record::inOrder(stream)) return false;
    for (std::int32_t h : header)
        if (h < 0) return fail(stream);
    // Every row takes at least its two markers and its amount.
    if (!core::expr::record::fits(stream, header[1], 16)) return false;
    std::vector<Row> rows(sizeOf(header[1]));
    for (Row& row : rows) {
        row.stored = core::expr::record::read<std::int32_t>(stream);
        row.flags = core::expr::record::read<std::int32_t>(stream);
        row.f = core::expr::record::read<double>(stream);
        for (std::vector<double>* v : {&row.y, &row.FE_C, &row.y_L, &row.couplePairRatios, &row.soluteTrapRatios})
            if (!readValues(stream, *v)) return false;
        if (!readValues(stream, row.IsFixedElementType)) return false;
        for (std::vector<double>* v : {&row.Fixed_X, &row.FE_0})
            if (!readValues(stream, *v)) return false;
        for (double* v : {&row.X_Va_act, &row.X_Va_lat, &row.X_Va_dot_disl, &row.X_Va_dot_gb, &row.X_Va_dot_fl, &row.reserved})
            *v = core::expr::record::read<double>(stream);
        row.next_particle_index = core::expr::record::read<std::int32_t>(stream);
        if (!readValues(stream, row.nucleusComposition)) return false;
        for (Row::ColumnMatrix* m : {&row.PrecData, &row.dPrecData_dt, &row.dPrecData_dt_1, &row.driving_forces,
                                     &row.PrecData_surf, &row.PrecData_core})
            if (!readMatrix(stream, *m)) return false;
        for (Row::Column* c : {&row.mech_F, &row.V_creep, &row.smooth_MDFM})
            if (!readColumn(stream, *c)) return false;
        if (!readMatrix(stream, row.osc_damping_factor)) return false;
        const qint64 grains = core::expr::record::readCount(stream, 8 * CVXGrainSizeClass::kNumFields);
        if (grains < 0) return false;
        row.grainSizeClasses.resize(static_cast<size_t>(grains));
        for (CVXGrainSizeClass& g : row.grainSizeClasses) readGrainSizeClass(stream, g);
        row.next_gsc_index = static_cast<std::int32_t>(grains);
        for (double* v : scalarsOf(row)) *v = core::expr::record::read<double>(stream);
        row.dynamic_solute_drag_mobility = core::expr::record::read<double>(stream);
        row.sd_SFG_vt = core::expr::record::read<double>(stream);
        if (!row.precDomainName.Read(stream)) return false;
        for (std::vector<double>* v : {&row.CLS_transient_is_fast_branch, &row.gb_solute_drag_enrichment,
                                       &row.sgb_solute_drag_enrichment, &row.sd_SFG_dmu})
            if (!readValues(stream, *v)) return false;
        if (!core::expr::record::inOrder(stream)) return false;
    }
    reserved0_ = header[0];
    siteCapacity_ = header[2];
    elementCount_ = header[3];
    compositionLength_ = header[4];
    reserved5_ = header[5];
    couplePairCount_ = header[6];
    soluteTrapCount_ = header[7];
    rows_ = std::move(rows);
    return true;
}
