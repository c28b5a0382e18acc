#pragma once

#include "CVXString.h"

class CVXGibbs;

// The text that every information topic builds and then outputs. One text
// for the whole process: topics are asked for from one thread at a time.
namespace vx::states {

CVXString& ListingText();
// Hands the listing text to the receiver hook of a windowed host, or prints
// it as a Message followed by a line break when none takes it.
void OutputListing(void* receiver);
// Sets the listing text to the line and outputs it.
void OutputListingLine(void* receiver, const char* line);
// Whether the kernel flag of a linked Gibbs system (0x10000) is set: the
// topics that read the equation system or evaluate anew answer only then.
bool IsSystemLinked(const CVXGibbs& gibbs);

// Topics of the equation system; each answers what its topic answers.
bool ListJacobianCheck(CVXGibbs& gibbs, void* receiver);
bool ListNumericalJacobian(CVXGibbs& gibbs, void* receiver);
// Topic 14: potentials per element in the system and the phases; a negative
// sublattice asks for each phase's default.
bool ListChemicalPotentials(CVXGibbs& gibbs, void* receiver, int sublattice);
// Topic 20: the current values of the descriptors.
bool ListVariableValues(CVXGibbs& gibbs, void* receiver, const char* const* descriptors, int count);
// Topic 21: the descriptors' values on every line of the buffer.
bool ListBufferVariables(CVXGibbs& gibbs, void* receiver, const char* const* descriptors, int count, int buffer);

// Topic 38: the kinetic accelerator's summary and records, newest first.
bool ListAcceleratorSummary(CVXGibbs& gibbs, void* receiver);
// Topics 30 (precipitate size classes) and 31 (grain-size classes).
bool ListArrayVariables(CVXGibbs& gibbs, void* receiver, const char* const* descriptors, int count, bool grains);

// Topic 60: the solute traps and couples/pairs of the domain with that index.
bool ListSoluteTraps(CVXGibbs& gibbs, void* receiver, int domain);
// Topic 120: the solute drag of the active domain, evaluated anew at its
// grain-growth (mode 0) or recrystallisation driving force (mode 1).
bool ListSoluteDrag(CVXGibbs& gibbs, void* receiver, int mode);

} // namespace vx::states
