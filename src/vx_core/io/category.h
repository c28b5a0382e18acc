#pragma once

#include "common/exceptions.h"

#include <QString>

#include <cstdint>
#include <map>

namespace vx::io {

// One bit per kind of message. Sinks choose what they receive by masks of
// these bits; bits 0..13 are reserved for the built-in kinds, bit 14 upward
// is handed out at run time by registerCategory.
enum Category : std::uint64_t {
    Message = 0x1,
    Warning = 0x2,
    CalcWarning = 0x4,
    Error = 0x8,
    CalcError = 0x10,
    Debug = 0x20,
    Status = 0x40,
    LogMessage = Message << 7,
    LogWarning = Warning << 7,
    LogCalcWarning = CalcWarning << 7,
    LogError = Error << 7,
    LogCalcError = CalcError << 7,
};

// Every bit set: a mask that matches any category.
inline constexpr std::uint64_t AllCategories = ~std::uint64_t{0};

// The value of the category with this name; a new category (the smallest free
// power of two from 0x4000 up) when there is none; 0 when bits 14..63 are all
// taken.
std::uint64_t registerCategory(const QString& name);

// Removes a run-time category (the 14 built-in bits of the value are ignored)
// and clears it from every sink's routing mask. False when there is none.
bool unregisterCategory(std::uint64_t value);

// A copy of the entries whose value shares a bit with the mask, ascending.
std::map<std::uint64_t, QString> categoriesIn(std::uint64_t mask);

// The value of the category with exactly this name, 0 when there is none.
std::uint64_t categoryByName(const QString& name);

} // namespace vx::io

namespace common::exc {
VX_DECLARE_EXCEPTION(InvalidCategoryException);
} // namespace common::exc
