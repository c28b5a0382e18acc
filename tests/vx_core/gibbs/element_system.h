#pragma once

// Gibbs systems without phases, holding only elements: enough for the
// composition conversions, which need the molar masses and the reference
// element.

#include "database/CVXDBElement.h"
#include "gibbs/CVXGibbs.h"

#include "text_helpers.h"

#include <initializer_list>
#include <utility>

namespace vx::test {

// Molar masses (IUPAC), g/mol.
inline constexpr double kMassFe = 55.845;
inline constexpr double kMassC = 12.011;
inline constexpr double kMassCr = 51.996;

// The system holds the elements (name, molar mass) and the reference element
// (none for a null name).
inline void setElements(CVXGibbs& gibbs, std::initializer_list<std::pair<const char*, double>> elements,
                        const char* reference)
{
    gibbs.Elements.SetSize(0);
    for (const auto& [name, mass] : elements) {
        CVXDBElement record;
        CopyString(record.Name, CVXDBElement::kNameSize, name);
        record.Mass = mass;
        gibbs.Elements.SetAtGrow(gibbs.Elements.GetSize(), record);
    }
    gibbs.NumSelectedElements = gibbs.Elements.GetSize();
    gibbs.VacancyIndex = gibbs.GetElementIndex("VA");
    gibbs.ReferenceElement = reference ? gibbs.GetElementIndex(reference) : -1;
}

inline double x(const CVXGibbs& g, const char* name) { return g.Elements[g.GetElementIndex(name)].MoleFraction; }
inline double w(const CVXGibbs& g, const char* name) { return g.Elements[g.GetElementIndex(name)].WeightPercent; }

} // namespace vx::test
