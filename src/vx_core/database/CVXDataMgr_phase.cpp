// The thermodynamic parameter manager a new phase of a Gibbs system owns.
#include "database/CVXDataMgr.h"

#include "phase/CVXPhase.h"

std::unique_ptr<TThermFktMgr> CVXDataMgr::GetPhaseFunctionManager(common::null::Checker<CVXPhase> phase,
                                                                  common::null::Checker<CVXPhase> parent) const
{
    CVXPhase* ph = phase.unchecked();
    if (!ph) return nullptr;
    const QByteArray name = ph->GetName(0).toLatin1();

    if (CVXPhase* root = parent.unchecked()) {
        // A phase's Parent chain ends at a phase created from the database;
        // the step bound only guards against a damaged chain.
        for (int steps = 0; root->Parent.unchecked() && steps < 1000; ++steps)
            root = root->Parent.unchecked();
        if (!root->ThermFunctions) return nullptr;
        auto copy = std::make_unique<TThermFktMgr>(*root->ThermFunctions, name.constData());
        // The copies belong to the new phase: its linking points them at it.
        for (int i = 0; i < copy->GetSize(); ++i) {
            copy->At(i)->myPh.clear();
            copy->At(i)->phaseLink = TThermFkt::PhaseLink{};
        }
        return copy;
    }

    const TThermFktMgr* own = GetParameterManager(Thermodynamic, name.constData());
    const int disorderedIndex = ph->DBPhase.DisorderedIndex;
    const TThermFktMgr* disorderedPart =
        disorderedIndex >= 0 && disorderedIndex < GetNumPhases()
            ? GetParameterManager(Thermodynamic, GetPhase(disorderedIndex)->Name)
            : nullptr;
    if (!own && !disorderedPart) return nullptr;

    auto manager = own ? std::make_unique<TThermFktMgr>(*own, name.constData())
                       : std::make_unique<TThermFktMgr>(name.constData());
    if (disorderedPart) {
        for (int i = 0; i < disorderedPart->GetSize(); ++i) {
            auto copy = std::make_unique<TThermFkt>(*disorderedPart->At(i));
            copy->disordered = true;
            manager->Add(std::move(copy));
        }
    }
    return manager;
}
