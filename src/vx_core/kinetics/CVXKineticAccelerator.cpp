#include "kinetics/CVXKineticAccelerator.h"

#include "gibbs/CVXGibbs.h"
#include "phase/CVXPhase.h"

bool CVXKineticAccelerator::Setup(CVXGibbs* gibbs, int capacity, int secondSize)
{
    if (!gibbs || capacity < 1) return false;
    gibbs_ = gibbs;
    capacity_ = capacity;
    secondSize_ = secondSize;
    records.clear();
    records.reserve(static_cast<size_t>(capacity));
    position_ = -1;
    bool ok = true;
    for (CVXPhase* p = gibbs->GetFirstPhase().unchecked(); p; p = p->Next.unchecked()) ok = p->KineticAccelerator.Prepare(capacity) && ok;
    return ok;
}

int CVXKineticAccelerator::Restart()
{
    position_ = -1;
    if (!gibbs_ || !gibbs_->UseKineticAccelerator) return 1;
    position_ = 0;
    records.clear();
    for (CVXPhase* p = gibbs_->GetFirstPhase().unchecked(); p; p = p->Next.unchecked())
        if (!p->KineticAccelerator.IsPrepared() && !p->KineticAccelerator.Prepare(capacity_)) return 0;
    return 1;
}
