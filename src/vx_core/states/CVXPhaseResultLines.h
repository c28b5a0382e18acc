#pragma once

#include "precipitation/CVXGrainSizeClass.h"

#include "CVXString.h"
#include "null_checker.h"

#include <cstdint>
#include <optional>
#include <vector>

class CVXPhase;
struct ChunkedDataStream;

// One stored row of a phase: its thermodynamic state and the kinetic data of
// its kinetics manager. Arrays that may be absent are optional; a row owns all
// of them.
struct CVXPhaseResultRow
{
    // One value per size class, or absent.
    using Column = std::optional<std::vector<double>>;
    // Size-class data stored transposed, [column][size class]; absent, or
    // (composition length + 2) columns, each possibly absent.
    using ColumnMatrix = std::optional<std::vector<Column>>;

    std::int32_t stored = 0;
    std::int32_t flags = 0;
    double f = 0.0;
    std::vector<double> y; // site capacity: sublattices times the largest constituent count
    std::vector<double> FE_C;
    std::vector<double> y_L;
    std::vector<double> couplePairRatios;
    std::vector<double> soluteTrapRatios;
    std::vector<std::int32_t> IsFixedElementType;
    std::vector<double> Fixed_X;
    std::vector<double> FE_0;
    double X_Va_act = 0.0;
    double X_Va_lat = 0.0;
    double X_Va_dot_disl = 0.0;
    double X_Va_dot_gb = 0.0;
    double X_Va_dot_fl = 0.0;
    double reserved = 0.0;
    std::int32_t next_particle_index = 0;
    std::vector<double> nucleusComposition;
    ColumnMatrix PrecData;
    ColumnMatrix dPrecData_dt;
    ColumnMatrix dPrecData_dt_1;
    ColumnMatrix driving_forces;
    ColumnMatrix PrecData_surf;
    ColumnMatrix PrecData_core;
    Column mech_F;
    Column V_creep;
    Column smooth_MDFM;
    ColumnMatrix osc_damping_factor;
    std::int32_t next_gsc_index = 0;
    std::vector<CVXGrainSizeClass> grainSizeClasses;
    double NucleationDrivingForce = 0.0;
    double NucleationChemDFM = 0.0;
    double NucleationMechDFM = 0.0;
    double NucleationVaDFM1 = 0.0;
    double NucleationVaDFM2 = 0.0;
    double NucleationInterfacialEnergy = 0.0;
    double nucleationRate = 0.0;
    double delta_v_nucl = 0.0;
    double delta_v_growth = 0.0;
    double ecdf = 0.0;
    CVXString precDomainName;
    double excess_dislocation_density_mobile = 0.0;
    double excess_dislocation_density_immobile = 0.0;
    double excess_dislocation_density_pinned = 0.0;
    double excess_dislocation_density_wall = 0.0;
    double disl_density_mobile_dot = 0.0;
    double disl_density_immobile_dot = 0.0;
    double disl_density_wall_dot = 0.0;
    double dynamic_grain_diameter_def = 0.0;
    double aspect_ratio_x_def = 1.0;
    double aspect_ratio_y_def = 1.0;
    double aspect_ratio_z_def = 1.0;
    double disl_cell_directionality_x = 0.0;
    double disl_cell_directionality_y = 0.0;
    double disl_cell_directionality_z = 0.0;
    double dynamic_grain_diameter_rx = 0.0;
    double X_rx = 0.0;
    double X_N_av = 1.0;
    double sgd_crit_drx = 0.0;
    double rho_crit_drx = 0.0;
    double bulge_distance = 0.0;
    double N_gd_rexx_gb = 0.0;
    double N_gd_rexx_psn = 0.0;
    double subgrainDiameter = 0.0;
    double dynamic_subgrain_misorientation = 0.0;
    double dynamic_twin_fraction = 0.0;
    double frank_loop_density = 0.0;
    double frank_loop_mean_r = 0.0;
    std::vector<double> CLS_transient_is_fast_branch;
    std::vector<double> gb_solute_drag_enrichment;
    std::vector<double> sgb_solute_drag_enrichment;
    double dynamic_solute_drag_mobility = 0.0;
    std::vector<double> sd_SFG_dmu;
    double sd_SFG_vt = 0.0;
};

// The phase part of a Gibbs system's snapshots: row n is a complete copy of
// the phase (and of its kinetic data) in line n of the matching system lines.
// Rows are created unstored and become snapshots with the first StoreLine.
class CVXPhaseResultLines
{
public:
    CVXPhaseResultLines() = default;
    ~CVXPhaseResultLines() { RemoveAllLines(); }
    CVXPhaseResultLines(const CVXPhaseResultLines&) = default;
    CVXPhaseResultLines& operator=(const CVXPhaseResultLines&) = default;
    CVXPhaseResultLines(CVXPhaseResultLines&&) = default;
    CVXPhaseResultLines& operator=(CVXPhaseResultLines&&) = default;

    // The header lengths that new rows get: site capacity, element count and
    // composition length (size-class matrices have two columns more).
    // Existing rows keep theirs.
    void SetDimensions(int siteCapacity, int elementCount, int compositionLength);
    int GetSiteValueCount() const { return siteCapacity_; }
    int GetElementCount() const { return elementCount_; }
    int GetUnknownCount() const { return compositionLength_; }
    int GetCouplePairCount() const { return couplePairCount_; }
    int GetSoluteTrapCount() const { return soluteTrapCount_; }
    // A changed count gives every row a new zeroed array of that length. 1.
    int SetCouplePairCount(int count);
    int SetSoluteTrapCount(int count);
    // A changed count replaces the row's grain size class records by count
    // new ones; the caller sets next_gsc_index. 1.
    int SetGrainSizeClassCount(int row, int count);

    int GetNumLines() const { return static_cast<int>(rows_.size()); }
    bool IsStored(int row) const { return row >= 0 && row < GetNumLines() && rows_[static_cast<size_t>(row)].stored != 0; }
    const CVXPhaseResultRow& GetRow(int row) const { return rows_.at(static_cast<size_t>(row)); }
    CVXPhaseResultRow& GetRow(int row) { return rows_.at(static_cast<size_t>(row)); }

    // A new row at the index; an index at or past the end appends, creating
    // the rows in between as well. The index; -1 for a negative one.
    int InsertLine(int row);
    // Rows outside the lines change nothing. 1.
    int RemoveLine(int row);
    int RemoveAllLines();

    // Fills the existing row from the phase. 0 for a row outside the lines.
    int StoreLine(int row, common::null::Checker<CVXPhase> phase);
    int StoreLine(int row, CVXPhase& phase) { return StoreLine(row, &phase); }
    // Restores the phase from the row and recalculates it. 0 with the phase
    // unchanged when the row is missing or unstored, or holds more size
    // classes than the phase's kinetics manager; 1 otherwise. The phase may
    // belong to another Gibbs system than the one that stored the row.
    int LoadLine(int row, common::null::Checker<CVXPhase> phase) const;
    int LoadLine(int row, CVXPhase& phase) const { return LoadLine(row, &phase); }

    // Stream form: a header, then every row with its chain of later groups
    // and its chunks of later program versions. Read replaces the content; it
    // validates every count against the bytes left and, for a damaged block,
    // reports it, leaves the object empty and gives false.
    bool Write(ChunkedDataStream& stream) const;
    bool Read(ChunkedDataStream& stream);

private:
    CVXPhaseResultRow NewRow() const;
    // Read's steps, into an empty object; false at the first stream error.
    bool ReadBlock(ChunkedDataStream& stream);
    bool ReadChain(ChunkedDataStream& stream, CVXPhaseResultRow& row);
    bool ReadChunks(ChunkedDataStream& stream, CVXPhaseResultRow& row);

    std::int32_t reserved0_ = 0;
    std::int32_t siteCapacity_ = 0;
    std::int32_t elementCount_ = 0;
    std::int32_t compositionLength_ = 0;
    std::int32_t reserved5_ = 0;
    std::int32_t couplePairCount_ = 0;
    std::int32_t soluteTrapCount_ = 0;
    std::vector<CVXPhaseResultRow> rows_;
};
