// The check that a converged equilibrium is the global minimum of the Gibbs
// energy over the selected phases: no phase outside the set may lie above
// the tangent plane of the system's chemical potentials, and no stable phase
// may have a second constitution above it (a miscibility gap that needs a
// further composition set).
#include "gibbs/CVXGibbs.h"

#include "gibbs/for_each_phase.h"
#include "io/category.h"
#include "io/print.h"
#include "phase/CVXPhase.h"
#include "api/vx_core.h"

#include <QByteArray>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr double kR = 8.31451;
// A driving force above this share of RT counts; below it is the noise of a
// converged solution.
constexpr double kRelativeTolerance = 1e-6;
// A second constitution is another state of the phase when a site fraction
// differs by more than this; another composition when a mole fraction does.
constexpr double kDistinctSiteFraction = 1e-2;
constexpr double kDistinctMoleFraction = 1e-4;
// Interior grid starts per mixed sublattice of a phase with one mixed sublattice.
constexpr int kGridStarts = 3;

bool has(const CVXPhase& phase, std::uint32_t bits) { return (phase.flags & bits) != 0; }

constexpr std::uint32_t kOutOfRun = CVXPhase::FlagSuspended | CVXPhase::FlagFixed | CVXPhase::FlagDormant |
                                    CVXPhase::FlagFixedAtZero | CVXPhase::FlagFixedFormulaUnits | 0x1000;

std::vector<double> siteFractions(const CVXPhase& phase)
{
    std::vector<double> out;
    for (int s = 0; s < phase.GetNumSublattices(); ++s)
        for (int k = 0; k < phase.NumConstituentsOn[s]; ++k) out.push_back(phase.y(s, k));
    return out;
}

void setSiteFractions(CVXPhase& phase, const std::vector<double>& values)
{
    size_t i = 0;
    for (int s = 0; s < phase.GetNumSublattices(); ++s)
        for (int k = 0; k < phase.NumConstituentsOn[s]; ++k) phase.y(s, k) = values[i++];
}

std::vector<double> moleFractions(const CVXPhase& phase)
{
    return std::vector<double>(phase.x.GetData(), phase.x.GetData() + phase.x.GetSize());
}

double largestDifference(const std::vector<double>& a, const std::vector<double>& b)
{
    double d = 0.0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) d = std::max(d, std::fabs(a[i] - b[i]));
    return d;
}

int mixedSublattices(const CVXPhase& phase)
{
    int mixed = 0;
    for (int s = 0; s < phase.GetNumSublattices(); ++s) mixed += phase.NumConstituentsOn[s] > 1 ? 1 : 0;
    return mixed;
}

// The root of a composition set: the phase its sets are numbered from.
const CVXPhase* rootOf(const CVXPhase& phase)
{
    const CVXPhase* p = &phase;
    while (p->Parent) p = p->Parent.unchecked();
    return p;
}

struct Constitution
{
    std::vector<double> y;
    std::vector<double> x;
    double drivingForce = 0.0;
    // The lowest other constitution on the far side of the phase's own
    // composition, when the phase sits between two minima (inside its
    // spinodal): the phase moves there and the new set takes the share the
    // lever rule gives it.
    std::vector<double> ownSideY;
    double share = 0.0;
};

// The constitution of a stable phase with the largest driving force at the
// system's potentials that differs from its own: the phase-local solve from
// each end member of every mixed sublattice and, with one mixed sublattice,
// from a grid over it. The phase keeps its own state.
// Of the phase's other minima, the one on the far side of its own
// composition from `target`, with the largest driving force; the lever gives
// the share of `target` when the phase moves there. False when there is none.
bool farSide(const std::vector<Constitution>& minima, const std::vector<double>& ownX,
             const std::vector<double>& target, std::vector<double>& y, double& share)
{
    // The element that differs most between the two compositions measures
    // the lever.
    size_t e = 0;
    for (size_t i = 0; i < ownX.size() && i < target.size(); ++i)
        if (std::fabs(target[i] - ownX[i]) > std::fabs(target[e] - ownX[e])) e = i;
    const double side = e < target.size() && e < ownX.size() ? target[e] - ownX[e] : 0.0;
    double largest = -1e300;
    bool found = false;
    for (const Constitution& c : minima) {
        const double far = c.x[e] - ownX[e];
        if (far * side >= 0.0 || std::fabs(far) < kDistinctMoleFraction || c.drivingForce <= largest) continue;
        largest = c.drivingForce;
        y = c.y;
        share = -far / (side - far);
        found = true;
    }
    return found;
}

bool findSecondConstitution(CVXGibbs& g, CVXPhase& phase, double tolerance, Constitution& best,
                            std::vector<Constitution>* all = nullptr)
{
    const int S = phase.GetNumSublattices();
    const std::vector<double> own = siteFractions(phase);
    const std::vector<double> ownX = moleFractions(phase);
    const double ownF = phase.f;
    std::vector<std::vector<double>> starts;
    const auto startWith = [&](int s0, const std::vector<double>& values) {
        std::vector<double> y = own;
        size_t i = 0;
        for (int s = 0; s < s0; ++s) i += static_cast<size_t>(phase.NumConstituentsOn[s]);
        for (size_t k = 0; k < values.size(); ++k) y[i + k] = values[k];
        starts.push_back(std::move(y));
    };
    const bool grid = mixedSublattices(phase) == 1;
    for (int s = 0; s < S; ++s) {
        const int n = phase.NumConstituentsOn[s];
        if (n < 2) continue;
        const double minor = 1e-3 / n;
        // The corner of the phase's own dominant constituent leads back to
        // its own state.
        int dominant = 0;
        for (int k = 1; k < n; ++k)
            if (phase.y(s, k) > phase.y(s, dominant)) dominant = k;
        for (int k = 0; k < n; ++k) {
            if (k == dominant && phase.y(s, k) > 0.5) continue;
            std::vector<double> v(static_cast<size_t>(n), minor);
            v[static_cast<size_t>(k)] = 1.0 - (n - 1) * minor;
            startWith(s, v);
        }
        if (!grid) continue;
        // Interior points between each pair of constituents.
        for (int a = 0; a < n; ++a)
            for (int b = a + 1; b < n; ++b)
                for (int i = 1; i <= kGridStarts; ++i) {
                    std::vector<double> v(static_cast<size_t>(n), minor);
                    const double t = static_cast<double>(i) / (kGridStarts + 1);
                    v[static_cast<size_t>(a)] = t * (1.0 - (n - 2) * minor);
                    v[static_cast<size_t>(b)] = (1.0 - t) * (1.0 - (n - 2) * minor);
                    startWith(s, v);
                }
    }

    bool found = false;
    std::vector<Constitution> minima;
    for (const std::vector<double>& start : starts) {
        setSiteFractions(phase, start);
        const int code = phase.SetSFWithChemPot(CVXPhase::SetSFKeepStart);
        if (code == VXS_STATUS_USER_BREAK) break;
        if (code >= 1) continue;
        phase.UpdateChemicalPotentials();
        const double d = g.GetDrivingForce(&phase, nullptr, true);
        if (!std::isfinite(d)) continue;
        const std::vector<double> y = siteFractions(phase);
        if (largestDifference(y, own) <= kDistinctSiteFraction) continue;
        minima.push_back({y, moleFractions(phase), d});
        if (d <= tolerance || (found && d <= best.drivingForce)) continue;
        best = minima.back();
        found = true;
    }
    setSiteFractions(phase, own);
    phase.f = ownF;
    phase.CalcGibbsEnergy(2);
    phase.UpdateChemicalPotentials();
    if (all) *all = minima;
    if (!found) return false;
    if (largestDifference(best.x, ownX) <= kDistinctMoleFraction) {
        best.x.clear();
        return true;
    }
    farSide(minima, ownX, best.x, best.ownSideY, best.share);
    return true;
}

} // namespace

int CVXGibbs::CheckGlobalMinimum(bool afterFailedRun)
{
    if (!CalcSystemChemicalPotentials()) return 0;
    const double tolerance = kRelativeTolerance * kR * (Temperature + TemperatureOffset);
    CVXPhase* const reference = RefPhase.unchecked();

    // Phases outside the set: the multi-start constitution search at the
    // system's potentials; the one with the largest driving force joins.
    CVXPhase* candidate = nullptr;
    double best = tolerance;
    for (CVXPhase* p = PhaseList.unchecked(); p; p = p->Next.unchecked()) {
        if (p == reference || has(*p, kOutOfRun | CVXPhase::FlagActive)) continue;
        p->SetSFWithMaxDrivingForce(0);
        if (VXS_GetSolverResultPtr()->code == VXS_STATUS_USER_BREAK) return 0;
        const double d = GetDrivingForce(p, nullptr, true);
        if (std::isfinite(d) && d > best) {
            best = d;
            candidate = p;
        }
    }

    // Stable phases: a second constitution above the tangent plane. At
    // another composition it is a miscibility gap and needs a composition
    // set of its own; at the same composition the phase takes it over.
    CVXPhase* gapPhase = nullptr;
    Constitution second;
    forEachPhase(*this, [&](CVXPhase& p) {
        if (!has(p, CVXPhase::FlagActive) || has(p, kOutOfRun) || mixedSublattices(p) == 0) return;
        Constitution c;
        if (findSecondConstitution(*this, p, std::max(best, tolerance), c) && c.drivingForce > best) {
            best = c.drivingForce;
            gapPhase = &p;
            second = std::move(c);
        }
    });

    // The largest driving force wins, as in the addition scan of the run.
    if (!gapPhase) {
        if (!candidate) return 0;
        candidate->flags |= CVXPhase::FlagActive;
        candidate->f = 0.0;
        // After a failed run a single phase may sit on a saddle inside its
        // spinodal, where the linearised step drains any phase that joins:
        // it moves to its minimum on the far side of the candidate and the
        // candidate takes its lever-rule share.
        if (afterFailedRun) {
            std::vector<CVXPhase*> present;
            forEachPhase(*this, [&](CVXPhase& p) {
                if (&p != candidate && has(p, CVXPhase::FlagActive) && !has(p, kOutOfRun)) present.push_back(&p);
            });
            if (present.size() == 1 && mixedSublattices(*present[0]) > 0) {
                CVXPhase& single = *present[0];
                Constitution unused;
                std::vector<Constitution> minima;
                findSecondConstitution(*this, single, -1e300, unused, &minima);
                std::vector<double> y;
                double share = 0.0;
                if (farSide(minima, moleFractions(single), moleFractions(*candidate), y, share) && share > 0.0 &&
                    share < 1.0) {
                    setSiteFractions(single, y);
                    single.CalcGibbsEnergy(2);
                    candidate->f = single.f * share;
                    single.f -= candidate->f;
                }
            }
        }
        return 1;
    }
    // The same composition, or a phase alone with no minimum on the far side
    // of its own composition (no gap to split across, e.g. an ordered phase
    // left on its disordered saddle): the phase itself restarts from the
    // constitution found.
    int present = 0;
    forEachPhase(*this, [&](CVXPhase& p) {
        if (has(p, CVXPhase::FlagActive) && !has(p, kOutOfRun)) ++present;
    });
    if (second.x.empty() || (present == 1 && second.ownSideY.empty())) {
        setSiteFractions(*gapPhase, second.y);
        return 1;
    }
    // A set of the same phase that collapsed onto its composition, or an
    // inactive one, takes the state before a new set is made.
    CVXPhase* set = nullptr;
    const CVXPhase* root = rootOf(*gapPhase);
    const std::vector<double> gapX = moleFractions(*gapPhase);
    forEachPhase(*this, [&](CVXPhase& q) {
        if (set || &q == gapPhase || rootOf(q) != root || has(q, kOutOfRun)) return;
        if (!has(q, CVXPhase::FlagActive) || largestDifference(moleFractions(q), gapX) <= kDistinctMoleFraction)
            set = &q;
    });
    // The amount the two sets share.
    const double shared = gapPhase->f + (set && has(*set, CVXPhase::FlagActive) ? set->f : 0.0);
    if (!set) {
        set = CreateNewPhaseFrom(gapPhase, CVXPhase::KindNone, 0).unchecked();
        if (!set) return 0;
        const QByteArray line = QStringLiteral("composition set %1 created: %2 has a second composition "
                                               "with positive driving force\n")
                                    .arg(set->GetName(0), gapPhase->GetName(0))
                                    .toUtf8();
        vx::io::print(vx::io::Message, line.constData());
    }
    setSiteFractions(*set, second.y);
    set->CalcGibbsEnergy(2);
    set->flags |= CVXPhase::FlagActive;
    set->f = shared - gapPhase->f;
    if (!second.ownSideY.empty()) {
        setSiteFractions(*gapPhase, second.ownSideY);
        gapPhase->CalcGibbsEnergy(2);
        set->f = shared * second.share;
        gapPhase->f = shared - set->f;
    }
    return 1;
}
