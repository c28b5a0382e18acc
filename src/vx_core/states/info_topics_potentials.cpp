// Information topic 14: the chemical potentials of every element in the
// system and in each phase, relative to the system, and the reference
// energies of the pure elements.
#include "gibbs/CVXGibbs.h"

#include "phase/CVXPhase.h"
#include "states/info_topics.h"

#include <QByteArray>

#include <cmath>
#include <vector>

namespace vx::states {
namespace {

constexpr const char* kValue = "\t%+5.5e";
constexpr double kNegligible = 0.001;
constexpr int kPhaseNameLength = 9;

// How a phase obtained an element's potential.
const char* sourceCode(int method)
{
    switch (method) {
    case 0: return "def";
    case 2: return "equ";
    case 5: return "com";
    case 7: return "ssl";
    case 10: return "sva";
    case 11: return "mva";
    case 50: return "eok";
    case 1000: return "000";
    default: return "unk";
    }
}

enum class Block { Absolute, Relative, Reference };

double shown(double value) { return std::fabs(value) < kNegligible ? 0.0 : value; }

} // namespace

bool ListChemicalPotentials(CVXGibbs& gibbs, void* receiver, int sublattice)
{
    if (!IsSystemLinked(gibbs)) return false;
    CVXString& text = ListingText();
    text.Empty();
    gibbs.CalcSystemChemicalPotentials();
    gibbs.UpdatePhaseChemicalPotentials();

    std::vector<CVXPhase*> phases;
    text += "\t# global #";
    for (CVXPhase* p = gibbs.PhaseList.unchecked(); p; p = p->Next.unchecked()) {
        if (p->flags & CVXPhase::FlagSuspended) continue;
        text.AppendFormat("\t%-10s", p->GetName(kPhaseNameLength).toLatin1().constData());
        p->UpdateChemicalPotentials();
        phases.push_back(p);
    }
    text += "\n";

    const bool byDefault = sublattice < 0;
    for (const Block block : {Block::Absolute, Block::Relative, Block::Reference}) {
        text += block == Block::Absolute ? "\nmu(absolute)" : block == Block::Relative ? "\nmu(relative)" : "\ngm0";
        if (block == Block::Reference || byDefault)
            text += ", default";
        else
            text.AppendFormat(", sublattice = %d", sublattice);
        text += " ...\n";
        for (int e = 0; e < gibbs.GetNumElements(); ++e) {
            if (e == gibbs.VacancyIndex) continue;
            const double system = e < gibbs.SystemChemicalPotentials.GetSize() ? gibbs.SystemChemicalPotentials[e] : 0.0;
            text += gibbs.Elements[e].Name;
            text.AppendFormat(kValue, block == Block::Reference ? 0.0 : system);
            for (CVXPhase* p : phases) {
                if (e >= p->x.GetSize() || p->x[e] == 0.0) {
                    text += "\t\t";
                    continue;
                }
                const double mu = block == Block::Reference ? 0.0 : p->GetChemicalPotential(e, sublattice, !byDefault);
                double value = mu;
                if (block == Block::Relative) value = system - mu;
                if (block == Block::Reference) value = e < p->PureElementG.GetSize() ? p->PureElementG[e] : 0.0;
                text.AppendFormat(kValue, shown(value));
                if (block != Block::Absolute) continue;
                if (mu != 0.0) {
                    const int method = e < p->ChemPotMethod.GetSize() ? p->ChemPotMethod[e] : -1;
                    const int recorded = e < p->ChemPotSublattice.GetSize() ? p->ChemPotSublattice[e] : -1;
                    text.AppendFormat(" %s%d", sourceCode(method), byDefault ? recorded : sublattice);
                } else {
                    text.AppendFormat(" unk%d", sublattice);
                }
            }
            text += "\n";
        }
    }
    OutputListing(receiver);
    return true;
}

} // namespace vx::states
