#pragma once

#include "expr/CVXFunction.h"

#include "CVXString.h"

#include <QString>

#include <cstdint>
#include <variant>
#include <vector>

class CVXHeatTreatment;
struct ChunkedDataStream;

// One segment of a heat treatment: how the temperature runs over the
// segment, the deformation applied meanwhile and what the kinetic run does
// when the segment begins. Start times and temperatures of later segments are
// derived from their predecessors by the heat treatment.
class CVXHTSegment
{
public:
    // One entry of the field table that the heat-treatment file reader builds:
    // the kind of the value, the member it sets, the field's name and the text
    // of its value. Kinds: 0 integer, 1 real (both evaluated as calculation
    // variables), 2 text, 3 expression, 4 flag ("1" is true); the member must be
    // of the kind's type, any other combination sets nothing.
    struct Field
    {
        using Member = std::variant<std::monostate, std::int32_t CVXHTSegment::*, double CVXHTSegment::*,
            CVXString CVXHTSegment::*, CVXFunction CVXHTSegment::*, bool CVXHTSegment::*>;

        int kind = -1;
        Member member;
        QString name;
        QString value;
        bool exported = true;
    };

    explicit CVXHTSegment(CVXHeatTreatment* owner = nullptr);

    // Prepares the segment for the heat treatment: every member at its
    // default, the expressions "0.0" bound to the heat treatment's system.
    void Init(CVXHeatTreatment* owner);
    // Releases what a failed set-up left: the members back to their defaults,
    // the expressions unbound and empty.
    void Clear();

    // Initialises the segment for the heat treatment, then applies every entry
    // of the table in order. Integer and real entries take the value of their
    // text on the current Gibbs system (0 when it cannot be evaluated; integers
    // truncated toward zero), expressions are compiled at once on the default
    // system. Returns the segment.
    static CVXHTSegment* SetupFromFields(CVXHTSegment* segment, CVXHeatTreatment* owner, std::vector<Field> fields);

    // The strain-rate tensor of the segment, row-major 3x3. False, with
    // nothing written, when the segment cannot build it. Until the
    // deformation model exists the tensor is the stored one.
    bool GetStrainRateTensor(double tensor[9]) const;

    bool Write(ChunkedDataStream& stream) const;
    // Reads a record written by this or an older version; groups missing from
    // an older record keep their defaults. False on a stream error.
    bool Read(ChunkedDataStream& stream);

    CVXHeatTreatment* owner = nullptr;
    CVXHTSegment* previous = nullptr;
    CVXString comment;
    std::int32_t index = -1;
    double T_start = 0.0;
    double beta_scale_for_store = 0.0;
    // 1 use T_end and T_dot, 2 T_dot and delta_time, 3 T_end and delta_time,
    // 4 the accumulated strain; 0 marks the segment incomplete.
    std::int32_t segment_code = 0;
    double T_end = 0.0;
    double T_dot = 0.0;
    double delta_time = 0.0;
    double start_time = 0.0;
    double acc_eps = 0.0;
    double cum_acc_eps = -1.0;
    std::int32_t init_ms_data = 0;
    std::int32_t reset_excess_va_fraction = 0;
    std::int32_t reset_recrystallized_fraction = 0;
    std::int32_t break_up_particles = 0;
    std::int32_t release_gb_precipitates = 0;
    std::int32_t reset_trap_partitioning = 0;
    std::int32_t reset_store_counter = 0;
    CVXFunction eps_dot;
    CVXFunction stress_load;
    std::int32_t def_mode = 1;
    // 1 plastic strain rate, 2 displacement rate, 3 constant stress load,
    // 4 stress relaxation.
    std::int32_t load_control_mode = 1;
    std::int32_t def_axis = 0;
    double deformation_tensor[9] = {};
    std::int32_t store_intervals = 25;
    double store_increment = 0.0;
    bool is_log_interval = true;
    double log_scale_factor = 1.1;
    bool inherit_prec_domain = true;
    CVXString prec_domain_name;
    CVXString pre_segment_script;
    CVXString post_segment_script;

    // What GetStrainRateTensor gives while the deformation model is missing.
    double strainRateTensor[9] = {};
    bool strainRateTensorValid = true;

private:
    void SetDefaults();
};
