// Information topic 60: the solute traps and the couples/pairs of a
// precipitation domain's matrix, as partitioning ratios, site fractions and
// mole fractions per element.
#include "gibbs/CVXGibbs.h"

#include "kinetics/CVXKineticsMgr.h"
#include "phase/CVXPhase.h"
#include "precipitation/CVXPrecipitationDomain.h"
#include "states/info_topics.h"

#include <QByteArray>

#include <functional>
#include <vector>

namespace vx::states {
namespace {

using Trap = struct_Solute_Trap;
using CouplePair = CVXKineticsMgr::CouplePairState;

constexpr const char* kValue = "%.08e\t";

constexpr int kDislocations = 1000;
constexpr int kGrainBoundaries = 1001;
constexpr int kSubgrainBoundaries = 1005;
constexpr int kCouplePairs = 1050;
constexpr int kPrecipitates = 1100;
constexpr int kClusterPrecipitates = 1150;
constexpr int kCouplePairCodes = 50;

// The kind column differs between the sections of the listing.
enum class Section { PartitioningRatios, SiteFractions, MoleFractions };

const char* elementName(const CVXGibbs& gibbs, int element)
{
    return gibbs.IsValidElementIndex(element) ? gibbs.Elements[element].Name : nullptr;
}

// The k-th kinetic precipitate in system order, counting only those with
// the vacancy-rich-cluster flag when asked; null when there is none.
CVXPhase* kineticPrecipitate(const CVXGibbs& gibbs, int k, bool clustersOnly)
{
    for (CVXPhase* p = gibbs.PhaseList.unchecked(); p; p = p->Next.unchecked()) {
        if (!p->KinMgr.IsKineticPrecipitate(p, true)) continue;
        if (clustersOnly && !(p->flags & CVXPhase::FlagVacancyRichCluster)) continue;
        if (k-- == 0) return p;
    }
    return nullptr;
}

// What names the trapping site of a trap; empty for a code without a
// meaning here.
void appendKind(CVXString& text, const CVXGibbs& gibbs, int code, Section section)
{
    if (code == gibbs.VacancyIndex && code >= 0) {
        text += "SV\t";
        return;
    }
    switch (code) {
    case kDislocations: text += "disl\t"; return;
    case kGrainBoundaries: text += "gb\t"; return;
    case kSubgrainBoundaries: text += "sgb\t"; return;
    default: break;
    }
    if (code >= kCouplePairs && code < kCouplePairs + kCouplePairCodes) {
        text.AppendFormat(section == Section::PartitioningRatios ? "cc#%d\t" : "cp#%d\t", code - kCouplePairs);
        return;
    }
    // The mole-fraction section counts every precipitate site from 1100 by
    // its plain position; the others tell the cluster form from 1150 apart.
    if (code >= kPrecipitates) {
        const bool clusterForm = section != Section::MoleFractions && code >= kClusterPrecipitates;
        const int k = code - (clusterForm ? kClusterPrecipitates : kPrecipitates);
        if (CVXPhase* p = kineticPrecipitate(gibbs, k, clusterForm))
            text.AppendFormat(clusterForm ? "%s_VRC\t" : "%s\t", p->GetName(0).toLatin1().constData());
        return;
    }
    if (const char* name = elementName(gibbs, code)) text.AppendFormat("%s\t", name);
}

void appendTrapRows(CVXString& text, const CVXGibbs& gibbs, const std::vector<Trap>& traps, Section section,
                    const std::function<double(const Trap&)>& value)
{
    for (std::size_t t = 0; t < traps.size(); ++t) {
        const Trap& trap = traps[t];
        text.AppendFormat("#%d, ", static_cast<int>(t));
        appendKind(text, gibbs, trap.trap_site, section);
        for (int e = 0; e < gibbs.GetNumElements(); ++e) {
            if (e == trap.element)
                text.AppendFormat(kValue, value(trap));
            else
                text += "-\t";
        }
        text += "\n";
    }
}

// `value(pair, true)` is the first element's value, `value(pair, false)` the
// second's.
void appendCoupleRows(CVXString& text, const CVXGibbs& gibbs, const std::vector<CouplePair>& pairs,
                      const std::function<double(const CouplePair&, bool)>& value)
{
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        const CouplePair& pair = pairs[i];
        const char* first = elementName(gibbs, pair.first_element);
        const char* second = elementName(gibbs, pair.second_element);
        text.AppendFormat("#%d(%s,%s)\t", static_cast<int>(i), first ? first : "", second ? second : "");
        for (int e = 0; e < gibbs.GetNumElements(); ++e) {
            if (e == pair.first_element)
                text.AppendFormat(kValue, value(pair, true));
            else if (e == pair.second_element)
                text.AppendFormat(kValue, value(pair, false));
            else
                text += "-\t";
        }
        text += "\n";
    }
}

double latticeSiteFraction(const CVXPrecipitationDomain& domain, int element)
{
    return element >= 0 && element < static_cast<int>(domain.y_L.size()) ? domain.y_L[static_cast<std::size_t>(element)]
                                                                           : 0.0;
}

} // namespace

bool ListSoluteTraps(CVXGibbs& gibbs, void* receiver, int domainIndex)
{
    CVXString& text = ListingText();
    text.Empty();
    if (domainIndex < 0 || domainIndex >= gibbs.PrecipitationDomains.GetSize()) {
        OutputListingLine(receiver, "invalid precipitation domain ...");
        return false;
    }
    const CVXPrecipitationDomain& domain = *gibbs.PrecipitationDomains[domainIndex];
    // A domain without a matrix phase has nowhere to keep traps.
    CVXPhase* matrix = domain.matrixPhase.unchecked();
    const CVXKineticsMgr* kinetics = matrix ? &matrix->KinMgr : nullptr;
    if (!kinetics || (kinetics->fsd_traps.empty() && kinetics->couples_pairs.empty())) {
        OutputListingLine(receiver, "no fsk traps defined ...");
        return false;
    }
    const std::vector<Trap>& traps = kinetics->fsd_traps;
    const std::vector<CouplePair>& pairs = kinetics->couples_pairs;
    const int elements = gibbs.GetNumElements();

    text += "\t";
    for (int e = 0; e < elements; ++e) {
        if (e == gibbs.VacancyIndex)
            text += "SV\t";
        else
            text.AppendFormat("%s\t", gibbs.Elements[e].Name);
    }
    text += "\n";

    text += "partitioning ratios ...\n";
    appendTrapRows(text, gibbs, traps, Section::PartitioningRatios,
                   [](const Trap& t) { return t.trap_partitioning_ratio; });

    text += "\ntrapping site fraction (y_L, y_Tk) ...\n";
    text += "lattice\t";
    for (int e = 0; e < elements; ++e) text.AppendFormat(kValue, latticeSiteFraction(domain, e));
    text += "\n";
    appendTrapRows(text, gibbs, traps, Section::SiteFractions, [](const Trap& t) { return t.y_T; });

    text += "\ntrapping mole fractions (X_L, X_Tk) ...\n";
    text += "total\t";
    for (int e = 0; e < elements; ++e) {
        // The matrix keeps no mole fraction of vacancies; its kinetic data do.
        const double x = e == gibbs.VacancyIndex ? kinetics->X_Va_act : e < matrix->x.GetSize() ? matrix->x[e] : 0.0;
        text.AppendFormat(kValue, x);
    }
    text += "\n";
    text += "lattice\t";
    // The domain's normalisation turns lattice site fractions into mole fractions.
    const double latticeNormalisation = domain.ReciprocalRegularSiteFraction;
    for (int e = 0; e < elements; ++e) text.AppendFormat(kValue, latticeSiteFraction(domain, e) / latticeNormalisation);
    text += "\n";
    appendTrapRows(text, gibbs, traps, Section::MoleFractions,
                   [](const Trap& t) { return t.y_T * t.effective_trap_density; });

    text += "\n\nCouples&Pairs ...\n";
    text += "\npartitioning ratios ...\n";
    appendCoupleRows(text, gibbs, pairs, [](const CouplePair& p, bool first) {
        return first ? p.partitioning_ratio_0 : p.partitioning_ratio_1;
    });

    text += "\ntrapping site fraction (y_L, y_Tk) ...\n";
    text += "lattice ...\n";
    appendCoupleRows(text, gibbs, pairs,
                     [](const CouplePair& p, bool first) { return first ? p.y_L_first : p.y_L_second; });
    text += "\n";
    text += "trap ...\n";
    appendCoupleRows(text, gibbs, pairs,
                     [](const CouplePair& p, bool first) { return first ? p.y_T_first : p.y_T_second; });

    text += "\n";
    text += "\ntrapping mole fractions (X_L, X_Tk) ...\n";
    text += "\n";
    text += "lattice ...\n";
    appendCoupleRows(text, gibbs, pairs, [](const CouplePair& p, bool first) {
        return first ? p.y_L_first * p.lattice_sites_first : p.y_L_second * p.lattice_sites_second;
    });
    text += "\n";
    text += "trap ...\n";
    appendCoupleRows(text, gibbs, pairs, [](const CouplePair& p, bool first) {
        return first ? p.y_T_first * p.trap_sites_first : p.y_T_second * p.trap_sites_second;
    });

    OutputListing(receiver);
    return true;
}

} // namespace vx::states
