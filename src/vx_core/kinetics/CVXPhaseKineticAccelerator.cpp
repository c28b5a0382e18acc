#include "kinetics/CVXPhaseKineticAccelerator.h"

bool CVXPhaseKineticAccelerator::Prepare(int capacity)
{
    if (capacity < 1) return false;
    records.clear();
    records.reserve(static_cast<size_t>(capacity));
    capacity_ = capacity;
    return true;
}

void CVXPhaseKineticAccelerator::Clear()
{
    records.clear();
    records.shrink_to_fit();
    capacity_ = 0;
}
