// The mobility and physical parameter managers a phase owns.

#include "database/CVXDataMgr.h"

#include "gibbs/CVXGibbs.h"
#include "phase/CVXPhase.h"

namespace {

// The phase whose database parameters a derived phase uses: the first phase
// of its Parent chain that has no parent. The chain is short; the bound only
// guards against a corrupted cycle.
CVXPhase* RootPhase(CVXPhase* phase, CVXPhase* parent)
{
    CVXPhase* root = parent ? parent : phase;
    for (int depth = 0; root && root->Parent && depth < 64; ++depth) root = root->Parent.unchecked();
    return root;
}

// A manager named after the root phase with copies of those of its
// parameters of a kind that `keep` accepts.
template <class Keep>
std::unique_ptr<TThermFktMgr> CopyParameters(const CVXDataMgr& data, int kind, CVXPhase* root, Keep keep)
{
    auto manager = std::make_unique<TThermFktMgr>(root ? root->GetName(0).toLatin1().constData() : "");
    if (!root) return manager;
    const TThermFktMgr* source = data.GetParameterManager(kind, root->DBPhase.Name);
    if (!source) return manager;
    for (int i = 0; i < source->GetSize(); ++i) {
        const TThermFkt* parameter = source->At(i);
        if (keep(*parameter)) manager->Add(std::make_unique<TThermFkt>(*parameter));
    }
    return manager;
}

} // namespace

std::unique_ptr<TThermFktMgr> CVXDataMgr::CreateMobilityManager(CVXPhase* phase, CVXPhase* parent, int element) const
{
    CVXPhase* root = RootPhase(phase, parent);
    const CVXGibbs* gibbs = phase ? phase->Gibbs : nullptr;
    const QByteArray name = gibbs && gibbs->IsValidElementIndex(element) ? QByteArray(gibbs->Elements[element].Name) : QByteArray();
    return CopyParameters(*this, Diffusion, root, [&name](const TThermFkt& parameter) {
        return !name.isEmpty() && parameter.MobilityElement().compare(name, Qt::CaseInsensitive) == 0;
    });
}

std::unique_ptr<TThermFktMgr> CVXDataMgr::CreatePhysicalManager(CVXPhase* phase, CVXPhase* parent, int index) const
{
    CVXPhase* root = RootPhase(phase, parent);
    const int type = index >= 0 && index < GetNumPhysicalParameters() ? GetPhysicalParameter(index).TypeCode : -1;
    return CopyParameters(*this, Physical, root, [type](const TThermFkt& parameter) {
        return type >= 0 && parameter.Type() == type;
    });
}
