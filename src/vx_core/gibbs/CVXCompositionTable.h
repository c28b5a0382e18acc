#pragma once

#include "CVXString.h"
#include "myCArray.h"

#include <cstdint>
#include <type_traits>

// A stored composition of a Gibbs system: one value per element in its unit
// (the codes of CVXGibbs::CompositionUnit) with the reference element it was
// entered against.
struct CVXCompositionTable
{
    myCArray<double> Values;
    std::int32_t ReferenceElement = -1;
    std::int32_t Unit = 1;
    CVXString Name;
};

// The array and the string own their blocks and never point back at the
// record, so moving its bytes moves the ownership.
template <>
struct MovesAsRawMemory<CVXCompositionTable> : std::true_type
{
};
