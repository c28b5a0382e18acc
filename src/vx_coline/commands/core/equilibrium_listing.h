#pragma once

namespace vx::io {
class Sink;
}

namespace coline2::command {

// ---- The listing of "list-equilibrium" after its header block ----
// Topic 10 is the equilibrium listing (flags 1 weight percent, 2 percent, 4
// u-fraction), topic 11 the summary. The library writes them as text to the
// line's sink; a windowed host installs its own listing in their place and
// both builds keep the same command.
using EquilibriumListing = void (*)(vx::io::Sink& sink, int topic, int flags);

// Null brings the text form back.
void setEquilibriumListing(EquilibriumListing listing);
EquilibriumListing equilibriumListing();

// The library's text form. For each stable phase (largest first): its amount
// in moles of atoms (per mole of the system) and grams, and for topic 10 its
// composition as mole fractions (mole percent with flag 2) and weight
// percent, with flag 4 also u-fractions and site fractions; then the phases
// that are not stable with their driving forces, largest first, and the
// suspended ones by name. Numbers in fixed notation.
void writeEquilibriumText(vx::io::Sink& sink, int topic, int flags);

} // namespace coline2::command
