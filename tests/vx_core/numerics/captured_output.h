#pragma once

// Collects what the engine prints in the given categories while it lives.

#include "printed_text.h"

#include <QString>

#include <cstdint>

namespace vx::numerics::test {

class CapturedOutput
{
public:
    explicit CapturedOutput(std::uint64_t categories) : categories_(categories) {}

    // Everything printed so far in the categories, lines joined.
    QString text() const { return QString::fromStdString(printed_.In(categories_)); }

private:
    vx::test::PrintedText printed_;
    std::uint64_t categories_;
};

} // namespace vx::numerics::test
