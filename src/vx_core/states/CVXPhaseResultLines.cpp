#include "states/CVXPhaseResultLines.h"

#include "gibbs/CVXGibbs.h"
#include "kinetics/CVXKineticsMgr.h"
#include "phase/CVXPhase.h"
#include "phase/linking_from_stream.h"
#include "precipitation/CVXPrecipitationDomain.h"
#include "states/result_lines_stream.h"

#include <algorithm>
#include <cstring>
#include <functional>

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

namespace {

// Program versions that added the values of a row's chunks.
constexpr qint64 kChunkFE_C = 6040085;
constexpr qint64 kChunkTwinFraction = 6040122;
constexpr qint64 kChunkGrainPosition15 = 6040130;
constexpr qint64 kChunkSurfaceColumns = 6040131;
constexpr qint64 kChunkBulgeDistance = 6040135;

// The stream groups of a grain size class entry, by field position: the first
// group is unconditional, each later one follows a flag 1. Position 41 is the
// record's int32, position 15 travels in a chunk of its own.
constexpr int kGrainGroups[][9] = {
    {0, 1, 2, 4, 6, 8, 17, 20, 21}, {14, 16, 42, 9, 11, -1}, {18, -1}, {30, 31, 33, -1}, {19, 34, -1}, {3, -1},
    {28, 27, 29, -1}, {37, 41, -1}, {22, 23, 25, 26, -1}, {38, -1}, {12, 13, 40, -1}, {5, 24, -1}};
constexpr int kGrainClassIndex = 41;
constexpr int kGrainRandomFactor = 42;

template <class Grain>
auto& grainDouble(Grain& g, int position)
{
    return position == kGrainRandomFactor ? g.rs_h_i_factor : g.*kGrainSizeClassDoubles[position];
}

template <class F>
void forGroup(const int (&group)[9], F f)
{
    for (int k = 0; k < 9 && !(k > 0 && group[k] < 0); ++k) f(group[k]);
}

void writeGrain(ChunkedDataStream& stream, const CVXGrainSizeClass& g)
{
    QDataStream& out = *stream.stream;
    bool first = true;
    for (const auto& group : kGrainGroups) {
        if (!first) out << std::int32_t{1};
        first = false;
        forGroup(group, [&](int p) {
            if (p == kGrainClassIndex)
                out << g.rexx_class_index;
            else
                out << grainDouble(g, p);
        });
    }
    out << std::int32_t{0};
    ChunkedDataStream::ChunkHandle chunk;
    ChunkedDataStream::BeginChunk(chunk, kChunkGrainPosition15, stream);
    out << g.dd_ex_immobile_sat;
    ChunkedDataStream::EndChunk(chunk);
}

void readGrain(ChunkedDataStream& stream, CVXGrainSizeClass& g)
{
    using namespace vx::states::stream;
    vx::states::stream::FlagChain chain(stream);
    bool first = true;
    for (const auto& group : kGrainGroups) {
        if (!first && !chain.next()) break;
        first = false;
        forGroup(group, [&](int p) {
            if (p == kGrainClassIndex)
                g.rexx_class_index = readInt(stream);
            else
                grainDouble(g, p) = readDouble(stream);
        });
    }
    chain.close();
    if (chunkFollows(stream, kChunkGrainPosition15)) g.dd_ex_immobile_sat = readDouble(stream);
}

qint64 columnCount(std::int32_t compositionLength) { return std::max<qint64>(qint64{compositionLength} + 2, 0); }

Row::ColumnMatrix absentColumns(qint64 n) { return std::vector<Row::Column>(static_cast<size_t>(n)); }

std::vector<double> valuesOf(const Row::Column& column) { return column ? *column : std::vector<double>(); }

std::vector<double> valuesAt(const Row::ColumnMatrix& matrix, qint64 k)
{
    const Row::Column* column = columnAt(matrix, static_cast<int>(k));
    return column ? **column : std::vector<double>();
}

// The fixed-width values of a row before its chain, without the arrays.
qint64 minRowBytes(qint64 sites, qint64 elements, qint64 columns)
{
    return 4 + 4 + 8 + 8 * sites + 12 * elements + 4 + 24 + 12 * elements + 12 * columns + 24 + 24 + 8 + 4;
}

} // namespace

bool CVXPhaseResultLines::Write(ChunkedDataStream& stream) const
{
    using namespace vx::states::stream;
    QDataStream& out = *stream.stream;
    const qint64 S = siteCapacity_, E = elementCount_, P = couplePairCount_, T = soluteTrapCount_;
    const qint64 columns = columnCount(compositionLength_);
    out << reserved0_ << static_cast<std::int32_t>(rows_.size()) << siteCapacity_ << elementCount_ << compositionLength_
        << std::int32_t{1} << std::int32_t{0} << std::int32_t{1} << couplePairCount_ << std::int32_t{1}
        << soluteTrapCount_ << std::int32_t{0};
    auto flag = [&] { out << std::int32_t{1}; };
    auto chunk = [&](qint64 id, auto content) {
        ChunkedDataStream::ChunkHandle handle;
        ChunkedDataStream::BeginChunk(handle, id, stream);
        content();
        ChunkedDataStream::EndChunk(handle);
    };
    for (const Row& row : rows_) {
        const qint64 N = row.next_particle_index;
        out << row.stored << row.flags << row.f;
        writePadded(out, row.y, S);
        for (qint64 i = 0; i < E; ++i)
            out << (static_cast<size_t>(i) < row.IsFixedElementType.size() ? row.IsFixedElementType[static_cast<size_t>(i)] : 0)
                << valueOr0(row.Fixed_X, static_cast<int>(i));
        out << row.next_particle_index << row.nucleationRate << row.delta_v_nucl << row.delta_v_growth;
        for (qint64 i = 0; i < E; ++i) out << valueOr0(row.FE_0, static_cast<int>(i)) << std::int32_t{0};
        for (qint64 k = 0; k < columns; ++k) out << valueOr0(row.nucleusComposition, static_cast<int>(k)) << std::int32_t{0};
        if (N != 0) {
            for (qint64 k = 0; k < columns; ++k) {
                if (!columnAt(row.PrecData, static_cast<int>(k))) {
                    out << std::int32_t{0};
                    continue;
                }
                out << std::int32_t{1};
                for (const Row::ColumnMatrix* m : {&row.PrecData, &row.dPrecData_dt, &row.dPrecData_dt_1, &row.driving_forces})
                    writePadded(out, valuesAt(*m, k), N);
                out << std::int32_t{0};
            }
        }
        out << row.NucleationDrivingForce << row.ecdf << row.NucleationInterfacialEnergy << 0.0 << 0.0 << 0.0
            << std::int32_t{0} << std::int32_t{0};
        flag();
        if (N != 0) writePadded(out, valuesOf(row.mech_F), N);
        flag();
        if (N != 0) writePadded(out, valuesOf(row.smooth_MDFM), N);
        flag();
        out << row.NucleationChemDFM << row.NucleationMechDFM;
        flag();
        writeLatin1(stream, QString::fromUtf8(row.precDomainName.GetString()));
        flag();
        out << row.X_Va_act;
        flag();
        out << row.excess_dislocation_density_mobile << row.dynamic_grain_diameter_def << row.subgrainDiameter << 0.0;
        flag();
        out << row.frank_loop_density << row.frank_loop_mean_r;
        flag();
        out << row.NucleationVaDFM1 << row.NucleationVaDFM2 << row.X_Va_lat;
        flag();
        writePadded(out, {}, S);
        flag();
        out << row.dynamic_grain_diameter_rx << row.X_rx;
        flag();
        out << row.excess_dislocation_density_immobile << row.excess_dislocation_density_wall;
        flag();
        writePadded(out, row.y_L, E);
        flag();
        out << row.N_gd_rexx_gb << row.N_gd_rexx_psn;
        flag();
        out << row.sgd_crit_drx << row.rho_crit_drx;
        flag();
        out << static_cast<std::int32_t>(row.grainSizeClasses.size());
        for (const CVXGrainSizeClass& g : row.grainSizeClasses) writeGrain(stream, g);
        flag();
        out << row.dynamic_subgrain_misorientation;
        flag();
        writePadded(out, row.couplePairRatios, P);
        flag();
        writePadded(out, row.soluteTrapRatios, T);
        flag();
        out << row.disl_density_mobile_dot << row.disl_density_wall_dot;
        flag();
        out << row.X_N_av;
        flag();
        out << row.aspect_ratio_x_def << row.aspect_ratio_y_def << row.aspect_ratio_z_def;
        flag();
        writePadded(out, row.CLS_transient_is_fast_branch, E);
        flag();
        if (N != 0) writePadded(out, valuesOf(row.V_creep), N);
        flag();
        for (qint64 i = 0; i < E; ++i)
            out << valueOr0(row.gb_solute_drag_enrichment, static_cast<int>(i))
                << valueOr0(row.sgb_solute_drag_enrichment, static_cast<int>(i));
        flag();
        out << row.excess_dislocation_density_pinned;
        flag();
        out << row.disl_cell_directionality_x << row.disl_cell_directionality_y << row.disl_cell_directionality_z
            << row.disl_density_immobile_dot;
        flag();
        out << row.X_Va_dot_disl << row.X_Va_dot_gb << row.X_Va_dot_fl;
        flag();
        out << row.dynamic_solute_drag_mobility;
        flag();
        writePadded(out, row.sd_SFG_dmu, E);
        out << row.sd_SFG_vt << std::int32_t{0};

        chunk(kChunkFE_C, [&] { writePadded(out, row.FE_C, E); });
        chunk(kChunkTwinFraction, [&] { out << row.dynamic_twin_fraction; });
        chunk(kChunkSurfaceColumns, [&] {
            if (N == 0) return;
            for (qint64 k = 0; k < columns; ++k) {
                if (!columnAt(row.PrecData_surf, static_cast<int>(k))) {
                    out << std::int32_t{0};
                    continue;
                }
                out << std::int32_t{1};
                writePadded(out, valuesAt(row.PrecData_surf, k), N);
                writePadded(out, valuesAt(row.PrecData_core, k), N);
            }
        });
        chunk(kChunkBulgeDistance, [&] { out << row.bulge_distance; });
    }
    return out.status() == QDataStream::Ok;
}

bool CVXPhaseResultLines::Read(ChunkedDataStream& stream)
{
    RemoveAllLines();
    CVXPhaseResultLines in;
    if (!in.ReadBlock(stream)) {
        *this = CVXPhaseResultLines();
        return vx::states::stream::fail(stream);
    }
    *this = std::move(in);
    return true;
}

bool CVXPhaseResultLines::ReadBlock(ChunkedDataStream& stream)
{
    using namespace vx::states::stream;
    reserved0_ = readInt(stream);
    const std::int32_t lines = readInt(stream);
    siteCapacity_ = readInt(stream);
    elementCount_ = readInt(stream);
    compositionLength_ = readInt(stream);
    {
        FlagChain chain(stream);
        for (std::int32_t* h : {&reserved5_, &couplePairCount_, &soluteTrapCount_}) {
            if (!chain.next()) break;
            *h = readInt(stream);
        }
        reserved5_ = 0; // read and ignored
        chain.close();
    }
    const qint64 S = siteCapacity_, E = elementCount_, K = compositionLength_, P = couplePairCount_,
                 T = soluteTrapCount_;
    if (!record::inOrder(stream)) return false;
    for (qint64 count : {S, E, P, T})
        if (count < 0 || count > kMaxCount) return false;
    if (K < -2 || K > kMaxCount) return false;
    const qint64 columns = columnCount(compositionLength_);
    if (!countFits(stream, lines, minRowBytes(S, E, columns))) return false;

    rows_.resize(static_cast<size_t>(lines));
    for (Row& row : rows_) {
        row.stored = readInt(stream);
        row.flags = readInt(stream);
        row.f = readDouble(stream);
        if (!readDoubles(stream, row.y, S)) return false;
        row.IsFixedElementType.assign(static_cast<size_t>(E), 0);
        row.Fixed_X.assign(static_cast<size_t>(E), 0.0);
        for (qint64 i = 0; i < E; ++i) {
            row.IsFixedElementType[static_cast<size_t>(i)] = readInt(stream);
            row.Fixed_X[static_cast<size_t>(i)] = readDouble(stream);
        }
        const std::int32_t N = readInt(stream);
        row.nucleationRate = readDouble(stream);
        row.delta_v_nucl = readDouble(stream);
        row.delta_v_growth = readDouble(stream);
        row.FE_0.assign(static_cast<size_t>(E), 0.0);
        for (double& v : row.FE_0) {
            v = readDouble(stream);
            readClosingFlag(stream);
        }
        row.nucleusComposition.assign(static_cast<size_t>(columns), 0.0);
        for (double& v : row.nucleusComposition) {
            v = readDouble(stream);
            readClosingFlag(stream);
        }
        if (!record::inOrder(stream) || N < 0 || N > kMaxCount) return false;
        row.next_particle_index = N;
        for (Row::ColumnMatrix* m : {&row.PrecData, &row.dPrecData_dt, &row.dPrecData_dt_1, &row.driving_forces,
                                     &row.osc_damping_factor})
            *m = absentColumns(columns);
        if (N != 0) {
            for (qint64 k = 0; k < columns; ++k) {
                if (readInt(stream) == 0) continue;
                for (Row::ColumnMatrix* m : {&row.PrecData, &row.dPrecData_dt, &row.dPrecData_dt_1, &row.driving_forces}) {
                    std::vector<double> values;
                    if (!readDoubles(stream, values, N)) return false;
                    (**m)[static_cast<size_t>(k)] = std::move(values);
                }
                // The damping factors are never stored; they restart at 1.
                (*row.osc_damping_factor)[static_cast<size_t>(k)] = std::vector<double>(static_cast<size_t>(N), 1.0);
                readClosingFlag(stream);
            }
        }
        row.NucleationDrivingForce = readDouble(stream);
        row.ecdf = readDouble(stream);
        row.NucleationInterfacialEnergy = readDouble(stream);
        for (int k = 0; k < 3; ++k) readDouble(stream);
        for (int k = 0; k < 2; ++k) readInt(stream);
        if (!record::inOrder(stream)) return false;
        if (!ReadChain(stream, row) || !ReadChunks(stream, row)) return false;
    }
    return record::inOrder(stream);
}

bool CVXPhaseResultLines::ReadChain(ChunkedDataStream& stream, CVXPhaseResultRow& row)
{
    using namespace vx::states::stream;
    const qint64 S = siteCapacity_, E = elementCount_, N = row.next_particle_index;
    auto column = [&](Row::Column& c) {
        if (N == 0) return true;
        std::vector<double> values;
        if (!readDoubles(stream, values, N)) return false;
        c = std::move(values);
        return true;
    };
    auto doubles = [&](std::initializer_list<double*> targets) {
        for (double* v : targets) *v = readDouble(stream);
        return record::inOrder(stream);
    };
    std::vector<double> dropped;
    // The row's groups in stream order; each reads after its flag 1.
    const std::function<bool()> groups[] = {
        [&] { return column(row.mech_F); },
        [&] { return column(row.smooth_MDFM); },
        [&] { return doubles({&row.NucleationChemDFM, &row.NucleationMechDFM}); },
        [&] {
            row.precDomainName = CVXString(readLatin1(stream).toUtf8().constData());
            return record::inOrder(stream);
        },
        [&] { return doubles({&row.X_Va_act}); },
        [&] {
            return doubles({&row.excess_dislocation_density_mobile, &row.dynamic_grain_diameter_def, &row.subgrainDiameter,
                            &row.reserved});
        },
        [&] { return doubles({&row.frank_loop_density, &row.frank_loop_mean_r}); },
        [&] { return doubles({&row.NucleationVaDFM1, &row.NucleationVaDFM2, &row.X_Va_lat}); },
        [&] { return readDoubles(stream, dropped, S); },
        [&] { return doubles({&row.dynamic_grain_diameter_rx, &row.X_rx}); },
        [&] { return doubles({&row.excess_dislocation_density_immobile, &row.excess_dislocation_density_wall}); },
        [&] { return readDoubles(stream, row.y_L, E); },
        [&] { return doubles({&row.N_gd_rexx_gb, &row.N_gd_rexx_psn}); },
        [&] { return doubles({&row.sgd_crit_drx, &row.rho_crit_drx}); },
        [&] {
            const std::int32_t G = readInt(stream);
            // Every entry takes at least its first group and closing flag.
            if (!record::inOrder(stream) || !countFits(stream, G, 9 * 8 + 4)) return false;
            row.grainSizeClasses = std::vector<CVXGrainSizeClass>(static_cast<size_t>(G));
            row.next_gsc_index = G;
            for (CVXGrainSizeClass& g : row.grainSizeClasses) {
                readGrain(stream, g);
                if (!record::inOrder(stream)) return false;
            }
            return true;
        },
        [&] { return doubles({&row.dynamic_subgrain_misorientation}); },
        [&] { return readDoubles(stream, row.couplePairRatios, couplePairCount_); },
        [&] { return readDoubles(stream, row.soluteTrapRatios, soluteTrapCount_); },
        [&] { return doubles({&row.disl_density_mobile_dot, &row.disl_density_wall_dot}); },
        [&] { return doubles({&row.X_N_av}); },
        [&] { return doubles({&row.aspect_ratio_x_def, &row.aspect_ratio_y_def, &row.aspect_ratio_z_def}); },
        [&] { return readDoubles(stream, row.CLS_transient_is_fast_branch, E); },
        [&] { return column(row.V_creep); },
        [&] {
            row.gb_solute_drag_enrichment.assign(static_cast<size_t>(E), 0.0);
            row.sgb_solute_drag_enrichment.assign(static_cast<size_t>(E), 0.0);
            for (qint64 i = 0; i < E; ++i) {
                row.gb_solute_drag_enrichment[static_cast<size_t>(i)] = readDouble(stream);
                row.sgb_solute_drag_enrichment[static_cast<size_t>(i)] = readDouble(stream);
            }
            return record::inOrder(stream);
        },
        [&] { return doubles({&row.excess_dislocation_density_pinned}); },
        [&] {
            return doubles({&row.disl_cell_directionality_x, &row.disl_cell_directionality_y,
                            &row.disl_cell_directionality_z, &row.disl_density_immobile_dot});
        },
        [&] { return doubles({&row.X_Va_dot_disl, &row.X_Va_dot_gb, &row.X_Va_dot_fl}); },
        [&] { return doubles({&row.dynamic_solute_drag_mobility}); },
        [&] { return readDoubles(stream, row.sd_SFG_dmu, E) && doubles({&row.sd_SFG_vt}); },
    };
    // A row that ends before the aspect ratios keeps round grains, and the
    // per-element arrays that the phase restores always get their length.
    row.aspect_ratio_x_def = row.aspect_ratio_y_def = row.aspect_ratio_z_def = 1.0;
    for (std::vector<double>* v : {&row.CLS_transient_is_fast_branch, &row.gb_solute_drag_enrichment,
                                   &row.sgb_solute_drag_enrichment, &row.sd_SFG_dmu})
        v->assign(static_cast<size_t>(E), 0.0);
    FlagChain chain(stream);
    for (const auto& group : groups) {
        if (!chain.next()) break;
        if (!group()) return false;
    }
    chain.close();
    return record::inOrder(stream);
}

bool CVXPhaseResultLines::ReadChunks(ChunkedDataStream& stream, CVXPhaseResultRow& row)
{
    using namespace vx::states::stream;
    const qint64 E = elementCount_, N = row.next_particle_index, columns = columnCount(compositionLength_);
    if (chunkFollows(stream, kChunkFE_C) && !readDoubles(stream, row.FE_C, E)) return false;
    if (chunkFollows(stream, kChunkTwinFraction)) row.dynamic_twin_fraction = readDouble(stream);
    if (chunkFollows(stream, kChunkSurfaceColumns) && N != 0) {
        row.PrecData_surf = absentColumns(columns);
        row.PrecData_core = absentColumns(columns);
        for (qint64 k = 0; k < columns; ++k) {
            if (readInt(stream) == 0) continue;
            for (Row::ColumnMatrix* m : {&row.PrecData_surf, &row.PrecData_core}) {
                std::vector<double> values;
                if (!readDoubles(stream, values, N)) return false;
                (**m)[static_cast<size_t>(k)] = std::move(values);
            }
        }
    }
    if (chunkFollows(stream, kChunkBulgeDistance)) row.bulge_distance = readDouble(stream);
    return record::inOrder(stream);
}
