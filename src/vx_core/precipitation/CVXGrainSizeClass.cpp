#include "precipitation/CVXGrainSizeClass.h"

#include <random>

namespace {

// A uniform double in [0, 1) with 53 random bits; built from two 32-bit draws
// so that 1.0 can never come out, as it can through a rounded float division.
double drawUniform()
{
    static std::mt19937 generator;
    const std::uint32_t a = generator() >> 5;
    const std::uint32_t b = generator() >> 6;
    return (a * 67108864.0 + b) * (1.0 / 9007199254740992.0);
}

} // namespace

CVXGrainSizeClass::CVXGrainSizeClass() { rs_h_i_factor = drawUniform(); }

CVXGrainSizeClass::CVXGrainSizeClass(const CVXGrainSizeClass& other) : CVXGrainSizeClassFields(other)
{
    rs_h_i_factor = drawUniform();
}

CVXGrainSizeClass& CVXGrainSizeClass::operator=(const CVXGrainSizeClass& other)
{
    CVXGrainSizeClassFields::operator=(other);
    rs_h_i_factor = drawUniform();
    return *this;
}
