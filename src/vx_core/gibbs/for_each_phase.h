#pragma once

#include "gibbs/CVXGibbs.h"
#include "phase/CVXPhase.h"

// Calls f for every phase of the system, in list order.
template <typename F>
void forEachPhase(const CVXGibbs& gibbs, F&& f)
{
    for (CVXPhase* phase = gibbs.PhaseList.unchecked(); phase; phase = phase->Next.unchecked()) f(*phase);
}
