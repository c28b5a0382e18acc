// The information topics of a Gibbs system: each topic builds the shared
// listing text and outputs it (printed, or handed to a windowed host's
// receiver).
#include "gibbs/CVXGibbs.h"

#include "database/CVXDataMgr.h"
#include "phase/CVXPhase.h"
#include "states/info_topics.h"

#include <QByteArray>

#include <cmath>
#include <utility>
#include <vector>

namespace {

using vx::states::ListingText;
using vx::states::OutputListing;
using vx::states::OutputListingLine;

constexpr const char* kNoPhases = "Sorry, no phases available ...";
constexpr const char* kNoPhaseSelected = "Sorry, no phase selected ...";
constexpr int kStatusNameLength = 12;
constexpr double kNegligibleDrivingForce = 1e-4;

using PhaseListing = void (*)(CVXPhase&, CVXString&, int);

template <void (CVXPhase::*List)(CVXString&, int)>
void listWithOption(CVXPhase& phase, CVXString& out, int option)
{
    (phase.*List)(out, option);
}

// The diffusion listing takes no option.
void listDiffusion(CVXPhase& phase, CVXString& out, int /*option*/) { phase.ListDiffusionData(out); }

// The growth-rate listing belongs to the phase's kinetic data.
void listGrowthRate(CVXPhase& phase, CVXString& out, int option) { phase.KinMgr.ListGrowthRateInfo(out, option); }

// The listing of one phase for each topic that names a phase.
PhaseListing phaseListingOf(int topic)
{
    switch (topic) {
    case 12: return &listWithOption<&CVXPhase::ListPhaseData>;
    case 15: return &listWithOption<&CVXPhase::ListNeuralNetworkAlias>;
    case 22: return &listDiffusion;
    case 36: return &listWithOption<&CVXPhase::ListNucleationEnergy>;
    case 37: return &listWithOption<&CVXPhase::ListKineticAccelerator>;
    case 39: return &listWithOption<&CVXPhase::ListEquilibriumClusterDistribution>;
    case 40: return &listWithOption<&CVXPhase::ListKineticallyConstrainedNucleation>;
    case 102: return &listWithOption<&CVXPhase::CheckGibbsEnergyDerivatives>;
    case 103: return &listWithOption<&CVXPhase::CheckDrivingForceDerivatives>;
    case 104: return &listWithOption<&CVXPhase::CheckChemicalPotentialDerivatives>;
    case 105: return &listWithOption<&CVXPhase::CheckMoleFractionDerivatives>;
    case 110: return &listGrowthRate;
    default: return nullptr;
    }
}

// Swaps neighbours in the wrong order and starts again from the front, so
// that phases comparing equal keep the system order.
// `before(later, earlier)` tells whether the later entry moves ahead.
template <class Entry, class Before>
void exchangeSort(std::vector<Entry>& entries, Before before)
{
    for (std::size_t i = 0; i + 1 < entries.size();) {
        if (before(entries[i + 1], entries[i])) {
            std::swap(entries[i], entries[i + 1]);
            i = 0;
        } else {
            ++i;
        }
    }
}

QByteArray shortName(CVXPhase& phase, int length) { return phase.GetName(length).toLatin1(); }

// The suspended phases after a heading; `assignHeading` replaces the text
// instead of appending to it. Ends with an empty line when one was listed.
void appendSuspended(CVXGibbs& gibbs, CVXString& text, bool assignHeading)
{
    bool first = true;
    for (CVXPhase* phase = gibbs.PhaseList.unchecked(); phase; phase = phase->Next.unchecked()) {
        if (!(phase->flags & CVXPhase::FlagSuspended)) continue;
        if (first && assignHeading)
            text = "### suspended ###\n";
        else
            text += first ? "### suspended ###\n" : ", ";
        text += shortName(*phase, kStatusNameLength).constData();
        first = false;
    }
    if (!first) text += "\n\n";
}

} // namespace

bool CVXGibbs::ListPhasesWithCompositions(void* receiver, int compositionFlags)
{
    CVXString& text = ListingText();
    std::vector<CVXPhase*> active;
    std::vector<CVXPhase*> inactive;
    for (CVXPhase* phase = PhaseList.unchecked(); phase; phase = phase->Next.unchecked()) {
        if (phase->flags & CVXPhase::FlagSuspended) continue;
        (phase->f > 0.0 ? active : inactive).push_back(phase);
    }
    text.Empty();
    exchangeSort(active, [](const CVXPhase* a, const CVXPhase* b) { return a->f > b->f; });
    for (CVXPhase* phase : active) {
        phase->ListStatus(text, compositionFlags);
        text += "\n";
    }
    OutputListing(receiver);

    text = "### inactive ###\n\n";
    if (RefPhase.unchecked()) {
        std::vector<std::pair<CVXPhase*, double>> forces;
        for (CVXPhase* phase : inactive) forces.emplace_back(phase, GetDrivingForce(phase, CVXPhaseHandle(), false));
        exchangeSort(forces, [](const auto& later, const auto& earlier) { return later.second > earlier.second; });
        for (std::size_t i = 0; i < forces.size(); ++i) inactive[i] = forces[i].first;
    }
    for (CVXPhase* phase : inactive) {
        phase->ListStatus(text, compositionFlags);
        text += "\n";
    }
    appendSuspended(*this, text, false);
    OutputListing(receiver);
    return true;
}

bool CVXGibbs::ListPhaseStatusSummary(void* receiver)
{
    CVXString& text = ListingText();
    text.Empty();
    std::vector<CVXPhase*> active;
    std::vector<CVXPhase*> inactive;
    for (CVXPhase* phase = PhaseList.unchecked(); phase; phase = phase->Next.unchecked()) {
        if (phase->flags & CVXPhase::FlagSuspended) continue;
        phase->CalcGibbsEnergy(2);
        (phase->f > 0.0 ? active : inactive).push_back(phase);
    }
    const auto appendValues = [&](CVXPhase& phase, double drivingForce) {
        if (std::fabs(drivingForce) < kNegligibleDrivingForce) drivingForce = 0.0;
        text.AppendFormat("\t%5.5e  dfm: %+5.5e\n", phase.f, drivingForce);
    };

    exchangeSort(active, [](const CVXPhase* a, const CVXPhase* b) { return a->f > b->f; });
    for (CVXPhase* phase : active) {
        text.AppendFormat("%-13s", shortName(*phase, kStatusNameLength).constData());
        if (RefPhase.unchecked() == phase) text += "*";
        const std::uint32_t flags = phase->flags;
        if (flags & CVXPhase::FlagFixed)
            text += (flags & CVXPhase::FlagFixedAtZero) ? "\tfix_0" : "\tfixed";
        else if (flags & CVXPhase::FlagFixedFormulaUnits)
            text += "\tfix_fu";
        else if (flags & CVXPhase::FlagDormant)
            text += "\tdorm.";
        else
            text += phase->CheckMajorConstituents() ? "\tact" : "\t*maj!*";
        appendValues(*phase, ReferenceElement >= 0 ? GetDrivingForce(phase, CVXPhaseHandle(), false) : 0.0);
    }
    OutputListing(receiver);

    text = "### inactive ###\n";
    std::vector<std::pair<CVXPhase*, double>> rows;
    for (CVXPhase* phase : inactive) rows.emplace_back(phase, GetDrivingForce(phase, CVXPhaseHandle(), false));
    exchangeSort(rows, [](const auto& later, const auto& earlier) {
        const double a = earlier.first->f;
        const double b = later.first->f;
        return b > a || (a == 0.0 && b == 0.0 && later.second > earlier.second);
    });
    for (const auto& [phase, drivingForce] : rows) {
        text.AppendFormat("%-13s", shortName(*phase, kStatusNameLength).constData());
        const std::uint32_t flags = phase->flags;
        if (flags & CVXPhase::FlagDormant)
            text += "\tdorm.";
        else if (flags & CVXPhase::FlagFixed)
            text += "\tfixed";
        else if (flags & CVXPhase::FlagFixedFormulaUnits)
            text += "\tfix_fu";
        else
            text += phase->HasPositiveDrivingForce() == 2 ? "\tDFM_ERR" : "\t- OK -";
        appendValues(*phase, drivingForce);
    }
    OutputListing(receiver);

    text.Empty();
    appendSuspended(*this, text, true);
    OutputListing(receiver);
    return true;
}

bool CVXGibbs::ListFunctions(void* receiver, int option)
{
    CVXString& text = ListingText();
    text.Empty();
    if (DataMgr) {
        DataMgr->GetFunctionManager(CVXDataMgr::Thermodynamic).List(text, option);
        text += "\n------------ DiffusionData -------------\n";
        DataMgr->GetFunctionManager(CVXDataMgr::Diffusion).List(text, option);
        text += "\n------------ PhysicalData -------------\n";
        DataMgr->GetFunctionManager(CVXDataMgr::Physical).List(text, option);
    }
    OutputListing(receiver);
    return true;
}

int CVXGibbs::SendInfoOn(void* receiver, int topic, const char* text, void* /*unused*/, int option, int index)
{
    if (const PhaseListing listing = phaseListingOf(topic)) {
        if (!PhaseList.unchecked()) {
            OutputListingLine(receiver, kNoPhases);
            return 1;
        }
        if (!text) {
            OutputListingLine(receiver, kNoPhaseSelected);
            return 1;
        }
        // The growth-rate listing evaluates the size class given as the option.
        if (topic == 110) GrowthDebugSizeClass = option;
        CVXString& out = ListingText();
        out.Empty();
        const QByteArray wanted(text);
        for (CVXPhase* phase = PhaseList.unchecked(); phase; phase = phase->Next.unchecked())
            if (phase->GetName(0).toLatin1() == wanted) listing(*phase, out, option);
        OutputListing(receiver);
        return 1;
    }
    switch (topic) {
    case 10:
    case 11:
    case 38:
        if (!PhaseList.unchecked()) {
            OutputListingLine(receiver, kNoPhases);
            return 1;
        }
        if (topic == 38) return vx::states::ListAcceleratorSummary(*this, receiver);
        return topic == 10 ? ListPhasesWithCompositions(receiver, option) : ListPhaseStatusSummary(receiver);
    case 13: return ListFunctions(receiver, option);
    case 14: return vx::states::ListChemicalPotentials(*this, receiver, option);
    // The variable topics get an array of descriptors in place of the text.
    case 20: return vx::states::ListVariableValues(*this, receiver, reinterpret_cast<const char* const*>(text), option);
    case 21:
        return vx::states::ListBufferVariables(*this, receiver, reinterpret_cast<const char* const*>(text), option,
                                               index);
    case 30:
    case 31:
        return vx::states::ListArrayVariables(*this, receiver, reinterpret_cast<const char* const*>(text), option,
                                              topic == 31);
    case 60: return vx::states::ListSoluteTraps(*this, receiver, option);
    case 100: return vx::states::ListJacobianCheck(*this, receiver);
    case 101: return vx::states::ListNumericalJacobian(*this, receiver);
    case 120: return vx::states::ListSoluteDrag(*this, receiver, option);
    default: OutputListingLine(receiver, "topic not abvailable!\n"); return 1;
    }
}
