// The "_S" companions of a Scheil run: one per solid that can form from the
// dependent phase. What a solid forms in one step moves into its companion,
// which keeps that composition: it takes no further part in the equilibrium,
// or, with back diffusion, takes part only with the back-diffusing elements.
#include "gibbs/CVXGibbs.h"

#include "app/CVX_coreApp.h"
#include "phase/CVXPhase.h"
#include "equilibrium/CVXSolidTransformation.h"

#include "io/category.h"
#include "io/print.h"

#include "CVXString.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr int kCreateWithoutAsking = 0x1000; // step flag "scheil-create-phases-automatically"
constexpr int kQuestionCreatePhases = 1152;
constexpr std::uint32_t kQuietOutput = 0x10000;
constexpr int kUserBreak = 5;
// Below this difference the mixed composition is the companion's own and no
// solve is needed (a stoichiometric solid has nothing to solve for).
constexpr double kSameComposition = 1e-14;

bool has(const CVXPhase& p, std::uint32_t bits) { return (p.flags & bits) != 0; }

CVX_coreApp& appOf(const CVXGibbs& g) { return g.App ? *g.App : CVX_coreApp::instance(); }

bool sameStructure(const CVXPhase& a, const CVXPhase& b)
{
    if (a.DBPhase.NumSublattices != b.DBPhase.NumSublattices) return false;
    for (int s = 0; s < a.DBPhase.NumSublattices; ++s) {
        if (a.NumConstituentsOn[s] != b.NumConstituentsOn[s]) return false;
        for (int j = 0; j < a.NumConstituentsOn[s]; ++j)
            if (a.Constituents(s, j) != b.Constituents(s, j)) return false;
    }
    return true;
}

bool declaresMajorConstituents(const CVXPhase& p)
{
    for (int s = 0; s < p.DBPhase.NumSublattices; ++s)
        for (int j = 0; j < p.NumConstituentsOn[s]; ++j)
            if (p.Major(s, j)) return true;
    return false;
}

} // namespace

int CVXPhase::TakeOverParentAmount()
{
    CVXPhase* const parent = Parent.unchecked();
    if (!parent || parent->f <= 0.0) return 1;
    const double own = f;
    const double taken = parent->f;
    f = own + taken;
    parent->f = 0.0;

    if (own <= 0.0 && sameStructure(*this, *parent)) {
        // A companion without amount takes the parent's constitution as it is.
        for (int s = 0; s < DBPhase.NumSublattices; ++s)
            for (int j = 0; j < NumConstituentsOn[s]; ++j) y(s, j) = parent->y(s, j);
        CalcMoleFractions(1);
        return 1;
    }
    const int n = std::min({Gibbs->GetNumElements(), x.GetSize(), parent->x.GetSize()});
    std::vector<double> mixed(static_cast<size_t>(Gibbs->GetNumElements()), 0.0);
    double change = 0.0;
    for (int i = 0; i < n; ++i) {
        mixed[i] = (own * x[i] + taken * parent->x[i]) / (own + taken);
        change = std::max(change, std::fabs(mixed[i] - x[i]));
    }
    if (change < kSameComposition) return 1;
    const int status = SolveAtComposition(mixed.data(), kQuietOutput, false);
    if (status == kUserBreak) return kUserBreak;
    return status <= 0 ? 1 : 0;
}

bool CVXGibbs::CreateScheilSolidPhases(int withBackDiffusion)
{
    CVX_coreApp& app = appOf(*this);
    CVXPhase* const dependent = ScheilDepPhaseHandle.unchecked();
    if (!dependent) {
        app.ReportError("Error: no dependent phase available. Operation canceled");
        return false;
    }
    std::vector<CVXPhase*> candidates;
    for (CVXPhase* p = PhaseList.unchecked(); p; p = p->Next.unchecked())
        if (p->Kind == CVXPhase::KindNone && p != dependent && !has(*p, CVXPhase::FlagSuspended)) candidates.push_back(p);
    if (candidates.empty()) {
        app.ReportError("Error: there are no phases other than the dependent phase available. Operation canceled");
        return false;
    }
    // A suspended companion does not count: its parent gets a new one.
    std::vector<CVXPhase*> missing;
    for (CVXPhase* c : candidates) {
        bool found = false;
        for (CVXPhase* p = PhaseList.unchecked(); p && !found; p = p->Next.unchecked())
            found = p->Kind != CVXPhase::KindNone && !has(*p, CVXPhase::FlagSuspended) && p->Parent.unchecked() == c;
        if (!found) missing.push_back(c);
    }

    if (!missing.empty()) {
        if (!(stepFlags & kCreateWithoutAsking)) {
            CVXString question;
            question.Format("Vantrel needs to create %d solid phases. Do you want to continue?",
                            static_cast<int>(missing.size()));
            if (!app.AskQuestion(kQuestionCreatePhases, question.GetString())) return false;
        }
        vx::io::print(vx::io::Message, "creating phases: ");
        for (CVXPhase* source : missing) {
            CVXString status;
            status.Format("creating phase '%s' ...", source->GetName(0).toLatin1().constData());
            app.ShowStatusString(status.GetString(), true);
            CVXPhase* const created = CreateNewCompositionSet(source, CVXPhase::KindS, nullptr, nullptr, {}).unchecked();
            if (!created) {
                vx::io::print(vx::io::Message, "Error creating phase. Operation canceled", vx::io::endl);
                return false;
            }
            if (declaresMajorConstituents(*source)) {
                CVXString constituents;
                source->GetConstituentsText(constituents, 4);
                created->SetupConstituents(constituents.GetString(), 0);
            }
            vx::io::print(vx::io::Message, ".");
        }
        vx::io::print(vx::io::Message, "- OK -\n");
    }

    for (int i = 0; i < Transformations.GetSize(); ++i)
        if (Transformations[i]) Transformations[i]->LastTransferredAmount = 0.0;
    SetScheilSolidPhaseStatus(withBackDiffusion);
    SetupEquilibriumVariables();
    return true;
}

int CVXGibbs::SetScheilSolidPhaseStatus(int withBackDiffusion)
{
    constexpr std::uint32_t kInOrOut =
        CVXPhase::FlagSuspended | CVXPhase::FlagFixed | CVXPhase::FlagDormant | CVXPhase::FlagActive;
    for (CVXPhase* p = PhaseList.unchecked(); p; p = p->Next.unchecked()) {
        if (p->Kind == CVXPhase::KindNone || has(*p, CVXPhase::FlagSuspended)) continue;
        if (!withBackDiffusion) {
            p->flags = (p->flags & ~(CVXPhase::FlagSuspended | CVXPhase::FlagFixed | CVXPhase::FlagActive)) |
                       CVXPhase::FlagDormant;
            continue;
        }
        p->flags = (p->flags & ~kInOrOut) | (p->f > 0.0 ? CVXPhase::FlagFixed : CVXPhase::FlagDormant);
        const bool allBack = has(*p, CVXPhase::FlagAllElementsBackdiffusion);
        if (!allBack) p->CalcMoleFractions(0);
        const int n = std::min(p->IsFixedElementType.GetSize(), p->Fixed_X.GetSize());
        for (int i = 0; i < n; ++i) {
            const bool diffusesBack = i < backDiffusion.GetSize() && backDiffusion[i] != 0;
            const bool held = !diffusesBack && i != ReferenceElement && i != VacancyIndex && !allBack;
            p->IsFixedElementType[i] = held ? 3 : 0;
            // The kind-3 constraint holds the u-fraction, so it is held at the
            // present u-fraction: the content the solid formed with.
            if (held) p->Fixed_X[i] = p->GetUFraction(i);
        }
    }
    return 1;
}
