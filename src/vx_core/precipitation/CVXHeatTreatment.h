#pragma once

#include "CVXString.h"

#include <QList>

#include <cstdint>

class CVXGibbs;

// One segment of a heat treatment: the settings the deformation control reads.
struct CVXHTSegment
{
    std::int32_t def_mode = 0;
    std::int32_t load_control_mode = 0;
    std::int32_t def_axis = 0;
};

// A heat treatment of a Gibbs system: a name and its segments.
class CVXHeatTreatment
{
public:
    explicit CVXHeatTreatment(CVXGibbs* gibbs) : Gibbs(gibbs) {}

    CVXGibbs* Gibbs = nullptr;
    CVXString Name;
    QList<CVXHTSegment> Segments;
};
