#pragma once

#include <cstdint>
#include <type_traits>

// The description of one database phase. A phase of a Gibbs system copies the
// record whole and streams it field by field, so the field order and sizes
// are fixed.
struct CVXDBPhase
{
    static constexpr int kNameSize = 32;
    static constexpr int kTextSize = 400;
    static constexpr int kMaxSublattices = 8;

    // Model codes of an ordered phase with an attached disordered part.
    enum ModelCode : std::int32_t {
        NoModel = 0,
        OrderDisorder = 10,
        NoDisorderEntropy = 20,
        ParentPhase = 30,
    };

    std::int32_t Tag = -1;       // free for the record's holder; -1 unused
    std::int32_t TextIndex = -1; // the phase's constituent text in the database manager
    char Name[kNameSize] = {};
    char Description[kTextSize] = {}; // constituent description as listed, e.g. "AL%,NI:VA"
    char Options[kNameSize] = {};     // option letters of the name ("L" of LIQUID:L)
    std::int32_t NumSublattices = 0;
    double Sites[kMaxSublattices] = {}; // a negative number marks the split-site sublattice
    double StructureFactor = 0.0;       // magnetic p; 0 without a magnetic contribution
    std::int32_t Selected = 0;
    std::int32_t SelectedAtRead = 0; // Selected as it was at the last read
    std::int32_t Possible = 0;       // last result of the possibility test on the own text
    std::int32_t DisorderedIndex = -1;
    std::int32_t Model = NoModel;
    char Comment[kTextSize] = {}; // the text after ">" in the PHASE statement
    std::int32_t Number = 0;      // the integer after ">>", 0 when absent
};

static_assert(std::is_standard_layout_v<CVXDBPhase> && std::is_trivially_copyable_v<CVXDBPhase>);
