// Information topic 38: the kinetic accelerator's summary with its stored
// records, newest first.
#include "gibbs/CVXGibbs.h"

#include "kinetics/CVXKineticAccelerator.h"
#include "kinetics/CVXPhaseKineticAccelerator.h"
#include "phase/CVXPhase.h"
#include "states/info_topics.h"

namespace vx::states {

bool ListAcceleratorSummary(CVXGibbs& gibbs, void* receiver)
{
    CVXString& text = ListingText();
    text.Empty();
    if (!gibbs.RefPhase.unchecked()) text += "\n*** error *** no reference phase found ...\n";
    const CVXKineticAccelerator* accelerator = gibbs.KineticAccelerator.get();
    const int inUse = accelerator ? accelerator->GetNumRecords() : 0;
    text += "\n############ kinetic accelerator summary #################\n\n";
    text.AppendFormat("currently used number of records %d/%d\n", inUse, accelerator ? accelerator->GetCapacity() : 0);
    text += "\n\n############ last stored accelerator information #################\n\n";
    text += "its/type/ind/loop\tphase_name\t\tthis_delta_t\tglobal_max_dt\ttotal_t\tmax_dt_string\n";
    constexpr const char* kRow = "%d/%d/%d/%d\t%-24s\t%.4e\t%.4e\t%.4e\t%s\n";
    for (int k = inUse - 1; k >= 0; --k) {
        const struct_kin_acc_data& r = accelerator->records[static_cast<size_t>(k)];
        CVXPhase* phase = r.phase.unchecked();
        // The phase's entry at the record's position tells what limited the step.
        const int entries = phase ? static_cast<int>(phase->KineticAccelerator.records.size()) : 0;
        if (k >= entries) {
            text.AppendFormat(kRow, r.iterations, -1, -1, r.loops, " --- ", 0.0, r.maxTimeStep, r.totalTime, "-/-");
            continue;
        }
        const CVXPhaseKineticAcceleratorRecord& e = phase->KineticAccelerator.records[static_cast<size_t>(k)];
        CVXString limiter;
        phase->KinMgr.GetTimeStepLimitName(e.limitType, limiter);
        CVXString limit;
        limit.AppendFormat("%s/%d", limiter.GetString(), e.index);
        text.AppendFormat(kRow, r.iterations, e.limitType, e.index, r.loops, phase->GetName(0).toLatin1().constData(),
                     e.timeStep, r.maxTimeStep, r.totalTime, limit.GetString());
    }
    OutputListing(receiver);
    return true;
}

} // namespace vx::states
