// The information topics of a Gibbs system: phase listings collected into one
// text and printed (or handed to a windowed host's receiver).
#include "gibbs/CVXGibbs.h"

#include "io/category.h"
#include "io/print.h"
#include "phase/CVXPhase.h"
#include "states/window_events.h"

#include <QByteArray>

namespace {

// The text of the topics, shared as the listings' one output.
CVXString& sharedText()
{
    static CVXString text;
    return text;
}

} // namespace

int CVXGibbs::SendInfoOn(void* receiver, int topic, const char* text, void* /*data*/, int count, int /*extra*/)
{
    CVXString& out = sharedText();
    out.Empty();
    const QByteArray wanted(text ? text : "");
    // The listing of every phase whose full name equals the text.
    const auto forNamed = [&](auto&& list) {
        for (CVXPhase* phase = PhaseList.unchecked(); phase; phase = phase->Next.unchecked())
            if (phase->GetName(0).toLatin1() == wanted) list(*phase);
    };
    switch (topic) {
    case 10:
        for (CVXPhase* phase = PhaseList.unchecked(); phase; phase = phase->Next.unchecked()) {
            phase->ListStatus(out, count);
            out += "\n";
        }
        break;
    case 12: forNamed([&](CVXPhase& phase) { phase.ListPhaseData(out, count); }); break;
    case 15: forNamed([&](CVXPhase& phase) { phase.ListNeuralNetworkAlias(out, count); }); break;
    case 22: forNamed([&](CVXPhase& phase) { phase.ListDiffusionData(out); }); break;
    case 102: forNamed([&](CVXPhase& phase) { phase.CheckGibbsEnergyDerivatives(out, count); }); break;
    case 103: forNamed([&](CVXPhase& phase) { phase.CheckDrivingForceDerivatives(out, count); }); break;
    // The count is the sublattice of the analytical derivatives here.
    case 104: forNamed([&](CVXPhase& phase) { phase.CheckChemicalPotentialDerivatives(out, count); }); break;
    case 105: forNamed([&](CVXPhase& phase) { phase.CheckMoleFractionDerivatives(out, count); }); break;
    default:
        vx::io::print(vx::io::Message, "topic not abvailable!\n");
        return 1;
    }
    if (!vx::states::SendListingToReceiver(receiver, out.GetString()))
        vx::io::print(vx::io::Message, out, vx::io::endl);
    return 1;
}
