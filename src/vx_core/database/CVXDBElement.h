#pragma once

#include <cstdint>
#include <type_traits>

// One element of the open thermodynamic database. The layout is part of the
// engine's interface: the Gibbs system copies whole records, and the exported
// interface hands out record addresses that callers read as the element's
// name (the first field).
struct CVXDBElement
{
    static constexpr int kNameSize = 32;

    char Name[kNameSize] = {};
    char ReferencePhase[kNameSize] = {};
    double Mass = 0.0;          // molar mass, g/mol
    double H298 = 0.0;          // H(298.15 K) - H(0 K), J/mol
    double S298 = 0.0;          // S(298.15 K), J/(mol K)
    double MoleFraction = 0.0;  // kept by the Gibbs system's copies
    double WeightPercent = 0.0; // kept by the Gibbs system's copies
    std::int32_t Selected = 0;
    std::int32_t SelectedAtRead = 0; // Selected as it was at the last read
};

static_assert(std::is_standard_layout_v<CVXDBElement> && std::is_trivially_copyable_v<CVXDBElement>);
