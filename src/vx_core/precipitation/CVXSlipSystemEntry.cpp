#include "precipitation/CVXSlipSystemEntry.h"

#include <cstring>

void CVXSlipSystemEntry::SetText(char*& target, const char* text)
{
    char* copy = nullptr;
    if (text) {
        const size_t n = std::strlen(text) + 1;
        copy = new char[n];
        std::memcpy(copy, text, n);
    }
    delete[] target;
    target = copy;
}

CVXSlipSystemEntry::CVXSlipSystemEntry(const CVXSlipSystemEntry& other)
{
    *this = other;
}

CVXSlipSystemEntry& CVXSlipSystemEntry::operator=(const CVXSlipSystemEntry& other)
{
    if (this == &other) return *this;
    SetText(name, other.name);
    SetText(CRSS, other.CRSS);
    active = other.active;
    slip_type = other.slip_type;
    load_type = other.load_type;
    sd_U = other.sd_U;
    sd_V = other.sd_V;
    sd_T = other.sd_T;
    sd_W = other.sd_W;
    sn_h = other.sn_h;
    sn_k = other.sn_k;
    sn_i = other.sn_i;
    sn_l = other.sn_l;
    std::memcpy(further, other.further, sizeof further);
    sigma_i = other.sigma_i;
    return *this;
}

CVXSlipSystemEntry::~CVXSlipSystemEntry()
{
    delete[] name;
    delete[] CRSS;
}
