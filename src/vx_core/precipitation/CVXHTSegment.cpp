#include "precipitation/CVXHTSegment.h"

#include "precipitation/CVXHeatTreatment.h"

#include "expr/record_stream.h"
#include "gibbs/CVXGibbs.h"
#include "app/CVX_coreApp.h"

#include "ChunkedDataStream.h"

#include <QByteArray>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// A real truncated toward zero into an int32; values beyond the range stop
// at its ends and NaN counts as 0, where a plain conversion is undefined.
std::int32_t TruncateToInt32(double value)
{
    if (std::isnan(value)) return 0;
    constexpr double lo = std::numeric_limits<std::int32_t>::min();
    constexpr double hi = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(std::clamp(std::trunc(value), lo, hi));
}

double ValueOfText(const QString& text)
{
    double value = 0.0;
    CVXGibbs* gibbs = CVX_coreApp::instance().currentGibbs;
    const QByteArray bytes = text.toLatin1();
    if (!gibbs || !gibbs->GetCalcVariable(bytes.constData(), value, false, true)) return 0.0;
    return value;
}

} // namespace

CVXHTSegment::CVXHTSegment(CVXHeatTreatment* owner)
{
    Init(owner);
}

void CVXHTSegment::SetDefaults()
{
    previous = nullptr;
    comment = "";
    index = -1;
    T_start = beta_scale_for_store = 0.0;
    segment_code = 0;
    T_end = T_dot = delta_time = start_time = acc_eps = 0.0;
    cum_acc_eps = -1.0;
    init_ms_data = reset_excess_va_fraction = reset_recrystallized_fraction = 0;
    break_up_particles = release_gb_precipitates = reset_trap_partitioning = reset_store_counter = 0;
    def_mode = 1;
    load_control_mode = 1;
    def_axis = 0;
    std::fill(std::begin(deformation_tensor), std::end(deformation_tensor), 0.0);
    store_intervals = 25;
    store_increment = 0.0;
    is_log_interval = true;
    log_scale_factor = 1.1;
    inherit_prec_domain = true;
    prec_domain_name = "";
    pre_segment_script = "";
    post_segment_script = "";
    std::fill(std::begin(strainRateTensor), std::end(strainRateTensor), 0.0);
    strainRateTensorValid = true;
}

void CVXHTSegment::Init(CVXHeatTreatment* newOwner)
{
    SetDefaults();
    owner = newOwner;
    CVXGibbs* gibbs = owner ? owner->owner : nullptr;
    for (CVXFunction* expression : {&eps_dot, &stress_load}) {
        expression->SetContext(gibbs);
        if (!gibbs || !expression->SetFuncDesc("0.0", gibbs, true)) *expression = CVXFunction("0.0");
    }
}

void CVXHTSegment::Clear()
{
    SetDefaults();
    for (CVXFunction* expression : {&eps_dot, &stress_load}) {
        expression->SetContext(nullptr);
        *expression = CVXFunction();
    }
}

CVXHTSegment* CVXHTSegment::SetupFromFields(CVXHTSegment* segment, CVXHeatTreatment* owner, std::vector<Field> fields)
{
    if (!segment) return nullptr;
    segment->Init(owner);
    for (const Field& field : fields) {
        const Field::Member& member = field.member;
        switch (field.kind) {
        case 0:
            if (auto* m = std::get_if<std::int32_t CVXHTSegment::*>(&member))
                segment->**m = TruncateToInt32(ValueOfText(field.value));
            break;
        case 1:
            if (auto* m = std::get_if<double CVXHTSegment::*>(&member)) segment->**m = ValueOfText(field.value);
            break;
        case 2:
            if (auto* m = std::get_if<CVXString CVXHTSegment::*>(&member))
                segment->**m = field.value.toLatin1().constData();
            break;
        case 3:
            if (auto* m = std::get_if<CVXFunction CVXHTSegment::*>(&member))
                (segment->**m).SetFuncDesc(field.value.toLatin1().constData(), &CVX_coreApp::instance().defaultGibbs);
            break;
        case 4:
            if (auto* m = std::get_if<bool CVXHTSegment::*>(&member)) segment->**m = field.value == QLatin1String("1");
            break;
        default: break;
        }
    }
    return segment;
}

bool CVXHTSegment::GetStrainRateTensor(double tensor[9]) const
{
    if (!tensor || !strainRateTensorValid) return false;
    std::copy(std::begin(strainRateTensor), std::end(strainRateTensor), tensor);
    return true;
}

bool CVXHTSegment::Write(ChunkedDataStream& stream) const
{
    QDataStream& s = *stream.stream;
    constexpr qint32 more = 1;
    s << qint32(index) << T_start << qint32(segment_code) << T_end << T_dot << delta_time << start_time;
    s << inherit_prec_domain;
    prec_domain_name.Write(stream);
    pre_segment_script.Write(stream);
    post_segment_script.Write(stream);
    s << more;
    comment.Write(stream);
    s << more << qint32(store_intervals) << store_increment << is_log_interval;
    s << more;
    eps_dot.Write(stream);
    s << more << acc_eps;
    s << more << qint32(reset_excess_va_fraction) << qint32(reset_recrystallized_fraction);
    s << more << qint32(break_up_particles) << qint32(release_gb_precipitates);
    s << more << qint32(reset_trap_partitioning);
    s << more << qint32(reset_store_counter);
    s << more << log_scale_factor;
    s << more << qint32(def_mode);
    s << more << qint32(def_axis);
    s << more;
    for (double v : deformation_tensor) s << v;
    s << more << qint32(init_ms_data);
    s << more << qint32(load_control_mode);
    stress_load.Write(stream);
    s << qint32(0);
    return core::expr::record::inOrder(stream);
}

bool CVXHTSegment::Read(ChunkedDataStream& stream)
{
    namespace record = core::expr::record;
    auto i32 = [&stream] { return record::read<qint32>(stream); };
    auto f64 = [&stream] { return record::read<double>(stream); };

    index = i32();
    T_start = f64();
    segment_code = i32();
    T_end = f64();
    T_dot = f64();
    delta_time = f64();
    start_time = f64();
    inherit_prec_domain = record::read<bool>(stream);
    prec_domain_name.Read(stream);
    pre_segment_script.Read(stream);
    post_segment_script.Read(stream);

    // Groups 3 to 16 each follow a marker 1; a 0 ends an older record early.
    for (int group = 3; group <= 16; ++group) {
        if (!record::inOrder(stream)) return false;
        if (i32() == 0) return record::inOrder(stream);
        switch (group) {
        case 3: comment.Read(stream); break;
        case 4:
            store_intervals = i32();
            store_increment = f64();
            is_log_interval = record::read<bool>(stream);
            break;
        case 5: eps_dot.Read(stream); break;
        case 6: acc_eps = f64(); break;
        case 7:
            reset_excess_va_fraction = i32();
            reset_recrystallized_fraction = i32();
            break;
        case 8:
            break_up_particles = i32();
            release_gb_precipitates = i32();
            break;
        case 9: reset_trap_partitioning = i32(); break;
        case 10: reset_store_counter = i32(); break;
        case 11: log_scale_factor = f64(); break;
        case 12: def_mode = i32(); break;
        case 13: def_axis = i32(); break;
        case 14:
            for (double& v : deformation_tensor) v = f64();
            break;
        case 15: init_ms_data = i32(); break;
        case 16:
            load_control_mode = i32();
            stress_load.Read(stream);
            break;
        }
    }
    if (i32() != 0) i32(); // an extension of a newer writer, not known here
    return record::inOrder(stream);
}
