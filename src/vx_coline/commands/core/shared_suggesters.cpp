#include "commands/core/shared_suggesters.h"

#include "api/vx_core.h"
#include "app/CVX_coreApp.h"
#include "gibbs/for_each_phase.h"
#include "phase/CVXPhase.h"
#include "precipitation/CVXHeatTreatment.h"
#include "precipitation/CVXPrecipitationDomain.h"
#include "parser/Coline.h"

#include <memory>

namespace coline2::command {

namespace {

// The suggesters answer only while the engine processes a line; outside one
// this raises "Stack is empty.".
void requireContext()
{
    static_cast<void>(Coline::instance()->currentContext());
}

const CVXGibbs& activeSystem() { return *CVX_coreApp::instance().currentGibbs; }

// The full name of the phase: the export hands out a Latin-1 copy to free.
QString phaseName(CVXPhase* phase)
{
    const std::unique_ptr<char[]> name(VXC_GetPhaseName(phase));
    return name ? QString::fromLatin1(name.get()) : QString();
}

// The kinetic roles of a phase: the matrix of a precipitation domain of the
// active system, an active kinetic precipitate, a phase with solute traps.
bool isKineticMatrix(const CVXPhase& phase)
{
    const CVXGibbs& gibbs = *CVX_coreApp::instance().currentGibbs;
    for (int i = 0; i < gibbs.PrecipitationDomains.GetSize(); ++i) {
        const CVXPrecipitationDomain* domain = gibbs.PrecipitationDomains[i];
        if (domain && domain->matrixPhase.unchecked() == &phase) return true;
    }
    return false;
}

bool isKineticPrecipitate(CVXPhase& phase)
{
    return phase.KinMgr.IsKineticPrecipitate(&phase, false);
}

bool isKineticTrapping(const CVXPhase& phase)
{
    return phase.HasTrap != 0;
}

// The heat treatments of the active Gibbs system, each with the prefix.
void appendHeatTreatments(QStringList& list, const QString& prefix)
{
    const CVXGibbs& gibbs = *CVX_coreApp::instance().currentGibbs;
    for (int i = 0; i < gibbs.HeatTreatments.GetSize(); ++i) {
        const CVXHeatTreatment* treatment = gibbs.HeatTreatments[i];
        if (treatment) list << prefix + QString::fromUtf8(treatment->name.GetString());
    }
}

// Selects the node again when the scope ends, whichever way it ends, so a
// failing look-up never leaves the default system selected in its place.
class NodeSelectionGuard
{
public:
    NodeSelectionGuard() : node_(VXC_GetSelectedNodeHandle()) {}
    ~NodeSelectionGuard() { VXC_SetSelectedNode(node_); }
    NodeSelectionGuard(const NodeSelectionGuard&) = delete;
    NodeSelectionGuard& operator=(const NodeSelectionGuard&) = delete;

    bool hadNode() const { return node_ != nullptr; }

private:
    void* node_;
};

} // namespace

QStringList gibbs_all_phases_suggester::suggest(const QString&, const QStringList&) const
{
    requireContext();
    QStringList list;
    forEachPhase(activeSystem(), [&](CVXPhase& phase) { list << phaseName(&phase); });
    return list;
}

QStringList elements_suggester::suggest(const QString&, const QStringList&) const
{
    requireContext();
    QStringList list;
    const int count = VXC_GetNumElements();
    for (int i = 0; i < count; ++i) list << QString::fromUtf8(VXC_GetElement(i));
    return list;
}

QStringList gibbs_all_matrix_phases_suggester::suggest(const QString&, const QStringList&) const
{
    requireContext();
    QStringList list;
    forEachPhase(activeSystem(), [&](CVXPhase& phase) {
        if (isKineticMatrix(phase)) list << phaseName(&phase);
    });
    return list;
}

QStringList kinetic_phase_suggester::suggest(const QString&, const QStringList&) const
{
    requireContext();
    QStringList list;
    forEachPhase(activeSystem(), [&](CVXPhase& phase) {
        if (isKineticPrecipitate(phase) || isKineticTrapping(phase))
            list << phaseName(&phase) + QStringLiteral(" $( phase )$");
    });
    return list;
}

QStringList heat_treatment_suggester::suggest(const QString&, const QStringList&) const
{
    requireContext();
    QStringList list;
    bool hadNode = false;
    {
        const NodeSelectionGuard guard;
        hadNode = guard.hadNode();
        VXC_SetSelectedNode(nullptr);
        appendHeatTreatments(list, hadNode ? QStringLiteral("::") : QString());
    }
    if (hadNode) appendHeatTreatments(list, QString());
    return list;
}

QStringList precipitation_domain_suggester::suggest(const QString&, const QStringList&) const
{
    requireContext();
    QStringList list;
    const CVXGibbs& gibbs = *CVX_coreApp::instance().currentGibbs;
    for (int i = 0; i < gibbs.PrecipitationDomains.GetSize(); ++i) {
        const CVXPrecipitationDomain* domain = gibbs.PrecipitationDomains[i];
        if (domain) list << QString::fromUtf8(domain->Name.GetString()) + QStringLiteral(" $( precipitation domain )$");
    }
    return list;
}

QStringList yes_no_suggester::suggest(const QString&, const QStringList&) const
{
    requireContext();
    return {QStringLiteral("yes"), QStringLiteral("no")};
}

} // namespace coline2::command
