#pragma once

#include <cstdint>

// One slip system as the exported interface and the slip-system state file
// exchange it: plain fields at their natural alignment and two texts that the
// record owns (new[] copies, null allowed). Copies are deep.
struct CVXSlipSystemEntry
{
    CVXSlipSystemEntry() = default;
    CVXSlipSystemEntry(const CVXSlipSystemEntry& other);
    CVXSlipSystemEntry& operator=(const CVXSlipSystemEntry& other);
    ~CVXSlipSystemEntry();

    // Replaces an owned text with a new copy of `text` (null stays null).
    static void SetText(char*& target, const char* text);

    bool active = false;
    char* name = nullptr;
    std::int32_t slip_type = 0; // 0 slip, 1 cross-slip, 2 twinning
    std::int32_t load_type = 0; // 0 tension, 1 compression, 2 symmetric
    std::int32_t sd_U = 0;
    std::int32_t sd_V = 0;
    std::int32_t sd_T = 0;
    std::int32_t sd_W = 0;
    std::int32_t sn_h = 0;
    std::int32_t sn_k = 0;
    std::int32_t sn_i = 0;
    std::int32_t sn_l = 0;
    char* CRSS = nullptr;
    double further[6] = {}; // carried along unchanged
    double sigma_i = 0.0;
};
