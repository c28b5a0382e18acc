// Information topics of the kinetic state: the kinetic accelerator's summary
// with its stored records, newest first (38), and the last solute-drag
// evaluation of the active precipitation domain (120).
#include "gibbs/CVXGibbs.h"

#include "kinetics/CVXKineticAccelerator.h"
#include "kinetics/CVXPhaseKineticAccelerator.h"
#include "phase/CVXPhase.h"
#include "precipitation/CVXPrecipitationDomain.h"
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

bool ListSoluteDrag(CVXGibbs& gibbs, void* receiver, int mode)
{
    if (!IsSystemLinked(gibbs)) return false;
    CVXString& text = ListingText();
    text.Empty();
    CVXPrecipitationDomain* domain = gibbs.ActivePrecipitationDomain;
    if (!domain) {
        OutputListingLine(receiver, "No active precipitation domain...\n");
        return true;
    }
    // Only these two modes name a driving force; no evaluation at an
    // undefined one.
    double drivingForce = 0.0;
    if (mode == 0) {
        drivingForce = domain->GetGrainGrowthDrivingForce(0);
    } else if (mode == 1) {
        double dislocationPart = 0.0;
        double subgrainPart = 0.0;
        drivingForce = domain->GetRecrystallizationDrivingForce(dislocationPart, subgrainPart, -1);
    } else {
        return false;
    }
    // Evaluated anew, so that the listed values belong to this driving force.
    domain->EvaluateSoluteDrag(0, drivingForce, false);

    CVXPhase& matrix = *domain->matrixPhase.unchecked();
    const CVXKineticsMgr& kinetics = matrix.KinMgr;
    const CVXKineticsMgr::SFGSoluteDragState& state = kinetics.sd_SFG_state;
    const int element = state.element;
    const bool known = gibbs.IsValidElementIndex(element);
    text = "internal parameters for last SFG solute drag evaluation\n\n";
    text.AppendFormat("evaluated element: %s\n", known ? gibbs.Elements[element].Name : "");
    text.AppendFormat("kappa = %g\n", state.kappa);
    text.AppendFormat("delta_mu_B_tilde(A4) = %g\n", state.delta_mu_B_tilde_A4);
    text.AppendFormat("driving force = %g\n", drivingForce);
    text.AppendFormat("drag force = %g\n", state.drag_force);
    text.AppendFormat("solute drag mobility = %g\n", kinetics.dynamic_solute_drag_mobility);
    text.AppendFormat("velocity normalized = %g\n", kinetics.sd_SFG_vt);
    text.AppendFormat("absolute velocity = %g\n", state.velocity);
    text.AppendFormat("dissipation Q = %g\n", state.dissipation_Q);
    text += "\n";
    text += "bisection vars:\n";
    text.AppendFormat("bisection value1 = %g\n", state.bisection[0]);
    text.AppendFormat("bisection value4 = %g\n", state.bisection[3]);
    text.AppendFormat("delta_mu_B_tilde1 = %g\n", state.delta_mu_B_tilde1);
    text.AppendFormat("bisection value2 = %g\n", state.bisection[1]);
    text.AppendFormat("bisection value5 = %g\n", state.bisection[4]);
    text.AppendFormat("delta_mu_B_tilde2 = %g\n", state.delta_mu_B_tilde2);
    text.AppendFormat("bisection value3 = %g\n", state.bisection[2]);

    // The profile relative to the matrix content of the evaluated element.
    const double matrixContent = known && element < matrix.x.GetSize() ? matrix.x[element] : 0.0;
    text += "\nX/X_alpha:\n";
    for (std::size_t k = 0; k < state.profile.size(); ++k)
        text.AppendFormat("%d\t%g\n", static_cast<int>(k), state.profile[k] / matrixContent);
    OutputListing(receiver);
    return true;
}

} // namespace vx::states
