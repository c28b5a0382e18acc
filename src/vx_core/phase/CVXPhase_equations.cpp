// A phase's share of the equilibrium equations: the stationarity conditions of
// the Lagrangian of the system's Gibbs energy under mass, site, fixed-element
// and fixed-amount constraints, and their exact derivatives. Each phase fills
// the rows of its own terms completely; the reference phase whose amount
// follows from the balance passes the derivatives by its amount on to the
// amounts of the other phases.
//
// Separate trap unknowns (TrapsFollowSiteFractions clear) have no terms here:
// that mode is solved with the numerical Jacobian on the trap rows of the
// kinetic model.
#include "phase/CVXPhase.h"

#include "gibbs/CVXGibbs.h"
#include "gibbs/CVXSolverWorkArea.h"

#include <algorithm>
#include <vector>

namespace {

// Held at zero amount by a phase-boundary search.
constexpr std::uint32_t kHeldBySearch = 0x1000;

bool isOutOfSystem(const CVXPhase& p) { return (p.flags & (CVXPhase::FlagSuspended | CVXPhase::FlagDormant)) != 0; }
bool isActive(const CVXPhase& p) { return (p.flags & CVXPhase::FlagActive) != 0; }
bool isFixed(const CVXPhase& p) { return (p.flags & CVXPhase::FlagFixed) != 0; }
bool takesPart(const CVXPhase& p) { return !isOutOfSystem(p) && (isActive(p) || isFixed(p)); }
bool holdsFormulaUnits(const CVXPhase& p) { return (p.flags & CVXPhase::FlagFixedFormulaUnits) != 0; }

// The solver values and switches every term needs.
struct Equations
{
    explicit Equations(CVXPhase& phase)
        : p(phase)
        , g(*phase.Gibbs)
        , w(g.SolverWorkArea)
        , S(g.EquationScale)
        , F(g.SiteEquationsWithoutAmount ? 1.0 : phase.f)
        , share(1.0 - phase.SiteShareExpression.GetCurrentValue(true))
        , ref(g.RefPhaseAmountFromBalance ? g.RefPhase.unchecked() : nullptr)
        , isBalanceRef(ref == &phase)
        , amountRow(!isOutOfSystem(phase) && isActive(phase) && !isFixed(phase) && !isBalanceRef)
        , sites(takesPart(phase) && !(phase.flags & CVXPhase::FlagNoInternalUnknowns) && phase.SiteFractionPos >= 0)
        , formulaUnits(holdsFormulaUnits(phase) && phase.FixedAmountPos >= 0)
        , amountMultiplierRow(g.RefPhaseAmountFromBalance ? -1 : g.NumPrimaryUnknowns + g.NumPotentialUnknowns)
        , xs(formulaUnits ? g.GetSubstitutionalElementFraction(true) : 1.0)
    {
        if (xs <= 0.0) xs = 1.0;
    }

    double mu(int l) const { return l < w->ElementPotentials.GetSize() ? w->ElementPotentials[l] : 0.0; }

    // Calls fn(element, row) for every component element in row order.
    template <class Fn>
    void forEachComponent(Fn&& fn) const
    {
        int row = g.NumPrimaryUnknowns;
        const int n = std::min(g.ComponentFlags.GetSize(), p.x.GetSize());
        for (int l = 0; l < n; ++l)
            if (g.ComponentFlags[l]) fn(l, row++);
    }

    // Derivative of the substitutional fraction sum by unknown j.
    double dSubst(int j) const
    {
        double d = 0.0;
        for (int e = 0; e < p.ElementStatus.GetSize() && e < p.dXdY.Rows(); ++e)
            if (p.ElementStatus[e] == CVXPhase::ElementSubstitutional) d += p.dXdY(e, j);
        return d;
    }
    double d2Subst(int j, int l) const
    {
        double d = 0.0;
        for (int e = 0; e < p.ElementStatus.GetSize() && e < p.d2XdY2.A(); ++e)
            if (p.ElementStatus[e] == CVXPhase::ElementSubstitutional) d += p.d2XdY2(e, j, l);
        return d;
    }

    // The sublattice of unknown j and its site-balance multiplier.
    int sublattice(int j) const { return p.UnknownPosition(0, j); }
    double siteMultiplier(int s) const
    {
        const int k = p.SiteBalanceOffset + s;
        return k >= 0 && k < w->SiteBalanceMultipliers.GetSize() ? w->SiteBalanceMultipliers[k] : 0.0;
    }
    int signPosition(int j) const
    {
        return j < p.SignFlags.GetSize() && p.SignFlags[j] && j < p.SignPositions.GetSize() ? p.SignPositions[j] : -1;
    }

    CVXPhase& p;
    CVXGibbs& g;
    CVXSolverWorkArea* w;
    double S;
    double F;
    double share; // the amount-row weight 1 - SiteShareExpression
    CVXPhase* ref; // the reference phase whose amount follows from the balance
    bool isBalanceRef;
    bool amountRow;
    bool sites;
    bool formulaUnits;
    int amountMultiplierRow;
    double xs; // substitutional fraction of the system
};

// A fixed-element target v = c x_i / D with D = sum over k of a_k x_k
// (D = 1 without weights): the mole fraction (type 1), the weight percent
// (type 2) or the u-fraction (type 3) of element i, with its exact first and
// second derivatives by the phase's unknowns.
class FixedElementTarget
{
public:
    FixedElementTarget(const CVXPhase& p, int i)
        : p_(p)
        , i_(i)
    {
        const CVXGibbs& g = *p.Gibbs;
        const int n = std::min(p.x.GetSize(), p.dXdY.Rows());
        a_.assign(static_cast<size_t>(n), 0.0);
        switch (p.IsFixedElementType[i]) {
        case 2:
            c_ = 100.0 * g.Elements[i].Mass;
            for (int k = 0; k < n; ++k)
                if (k != g.VacancyIndex) a_[k] = g.Elements[k].Mass;
            weighted_ = true;
            break;
        case 3:
            for (int k = 0; k < n; ++k)
                if (k < p.ElementStatus.GetSize() && p.ElementStatus[k] == CVXPhase::ElementSubstitutional) a_[k] = 1.0;
            weighted_ = true;
            break;
        default: break;
        }
        D_ = 1.0;
        if (weighted_) {
            D_ = 0.0;
            for (int k = 0; k < n; ++k) D_ += a_[k] * p.x[k];
            if (D_ <= 0.0) D_ = 1.0;
        }
        const int ny = p.NumUnknowns;
        A_.assign(static_cast<size_t>(ny), 0.0);
        if (weighted_)
            for (int j = 0; j < ny; ++j)
                for (int k = 0; k < n; ++k) A_[j] += a_[k] * p.dXdY(k, j);
    }

    double Value() const { return c_ * p_.x[i_] / D_; }
    double Derivative(int j) const { return c_ * (p_.dXdY(i_, j) / D_ - p_.x[i_] * A_[j] / (D_ * D_)); }
    double SecondDerivative(int j, int l) const
    {
        const double xi = p_.x[i_];
        double v = p_.d2XdY2(i_, j, l) / D_;
        if (!weighted_) return c_ * v;
        double B = 0.0;
        for (size_t k = 0; k < a_.size(); ++k) B += a_[k] * p_.d2XdY2(static_cast<int>(k), j, l);
        const double D2 = D_ * D_;
        v += -xi * B / D2 - (p_.dXdY(i_, j) * A_[l] + A_[j] * p_.dXdY(i_, l)) / D2 + 2.0 * xi * A_[j] * A_[l] / (D2 * D_);
        return c_ * v;
    }

private:
    const CVXPhase& p_;
    int i_;
    double c_ = 1.0;
    bool weighted_ = false;
    double D_ = 1.0;
    std::vector<double> a_;
    std::vector<double> A_;
};

// Calls fn(element, row) for every fixed element of the phase in row order.
template <class Fn>
void forEachFixedElement(const CVXPhase& p, Fn&& fn)
{
    if (p.FixedElementPos < 0) return;
    int t = 0;
    for (int i = 0; i < p.IsFixedElementType.GetSize() && t < p.NumFixedElementRows; ++i)
        if (p.IsFixedElementType[i] != 0 && p.HasConstituent(i)) fn(i, p.FixedElementPos + t++);
}

} // namespace

void CVXPhase::AddResiduals(double* r)
{
    if (isOutOfSystem(*this) || !Gibbs->SolverWorkArea) return;
    const Equations eq(*this);
    CVXGibbs& g = eq.g;
    const int ny = NumUnknowns;
    const bool part = takesPart(*this);

    // Temperature condition.
    if (g.TemperatureUnknown && !(flags & kHeldBySearch) && ny < dgm.GetSize()) r[0] += eq.S * f * dgm[ny];

    // Amount row.
    if (eq.amountRow) {
        double v = eq.share * eq.S * gm;
        if (eq.ref)
            v -= eq.share * eq.S * eq.ref->gm;
        else
            v += eq.share * eq.w->AmountMultiplier;
        eq.forEachComponent([&](int l, int) { v += eq.share * eq.mu(l) * (x[l] - (eq.ref ? eq.ref->x[l] : 0.0)); });
        if (eq.formulaUnits && !isFixed(*this))
            v += eq.share * FixedAmountMultiplier * SubstitutionalFractionSum / eq.xs;
        r[AmountPos] += v;
    }

    // The phase's share of the mass balances and of the amount sum.
    if (part) {
        eq.forEachComponent([&](int l, int row) { r[row] += f * x[l]; });
        if (eq.amountMultiplierRow >= 0) r[eq.amountMultiplierRow] += f;
    }

    if (!eq.sites) return;

    // Site-fraction rows, site balances and sign rows.
    std::vector<FixedElementTarget> targets;
    forEachFixedElement(*this, [&](int i, int row) {
        targets.emplace_back(*this, i);
        r[row] += targets.back().Value() - Fixed_X[i];
    });
    for (int j = 0; j < ny; ++j) {
        const int s = eq.sublattice(j);
        double d = eq.S * eq.F * dgm[j] + eq.siteMultiplier(s);
        const int sign = eq.signPosition(j);
        if (sign >= 0) {
            r[sign] = -(y(s, UnknownPosition(1, j)) - g.MinSiteFraction);
            d -= SignValues[j];
        }
        eq.forEachComponent([&](int l, int) { d += eq.mu(l) * dXdY(l, j) * eq.F; });
        if (eq.formulaUnits) d += FixedAmountMultiplier * f / eq.xs * eq.dSubst(j);
        size_t t = 0;
        forEachFixedElement(*this, [&](int i, int) { d += FixedElementMultipliers[i] * targets[t++].Derivative(j); });
        r[SiteFractionPos + j] += d;
    }
    for (int s = 0; s < NumSublatticeRows; ++s) {
        double sum = -1.0;
        for (int k = 0; k < NumConstituentsOn[s]; ++k) sum += y(s, k);
        r[SiteBalancePos + s] += sum;
    }

    // Fixed number of formula units.
    if (eq.formulaUnits && !(flags & FlagSuspended))
        r[FixedAmountPos] += f * SubstitutionalFractionSum / eq.xs - FixedFormulaUnits;
}

void CVXPhase::AddJacobian(double** J)
{
    if (isOutOfSystem(*this) || !Gibbs->SolverWorkArea) return;
    const Equations eq(*this);
    CVXGibbs& g = eq.g;
    const int ny = NumUnknowns;
    const bool part = takesPart(*this);
    const bool T = g.TemperatureUnknown;
    const double S = eq.S;
    const double F = eq.F;

    // The derivative of one of this phase's rows by its own amount: into the
    // amount column, or, for the reference phase whose amount is 1 minus the
    // others', with opposite sign into every other amount column.
    const auto addByAmount = [&](int row, double value) {
        if (eq.amountRow) J[row][AmountPos] += value;
        if (!eq.isBalanceRef) return;
        for (CVXPhase* o = g.PhaseList.unchecked(); o; o = o->Next.unchecked())
            if (o != this && !isOutOfSystem(*o) && isActive(*o) && !isFixed(*o)) J[row][o->AmountPos] -= value;
    };
    const auto siteColumn = [&](int row, int j, double value) {
        if (eq.sites) J[row][SiteFractionPos + j] += value;
    };

    // Temperature condition.
    if (T && !(flags & kHeldBySearch) && ny < dgm.GetSize()) {
        J[0][0] += S * f * d2gm(ny, ny);
        addByAmount(0, S * dgm[ny]);
        for (int j = 0; j < ny; ++j) siteColumn(0, j, S * f * d2gm(ny, j));
    }

    // Amount row.
    if (eq.amountRow) {
        const int row = AmountPos;
        const double a = eq.share;
        if (T) {
            J[row][0] += a * S * dgm[ny];
            if (eq.ref) J[row][0] -= a * S * eq.ref->dgm[eq.ref->NumUnknowns];
        }
        for (int j = 0; j < ny; ++j) {
            double e = S * dgm[j];
            eq.forEachComponent([&](int l, int) { e += eq.mu(l) * dXdY(l, j); });
            if (eq.formulaUnits && !isFixed(*this)) e += FixedAmountMultiplier / eq.xs * eq.dSubst(j);
            siteColumn(row, j, a * e);
        }
        if (eq.ref && eq.ref->SiteFractionPos >= 0 && takesPart(*eq.ref) &&
            !(eq.ref->flags & FlagNoInternalUnknowns)) {
            const CVXPhase& R = *eq.ref;
            for (int j = 0; j < R.NumUnknowns; ++j) {
                double e = S * R.dgm[j];
                eq.forEachComponent([&](int l, int) { e += eq.mu(l) * R.dXdY(l, j); });
                J[row][R.SiteFractionPos + j] -= a * e;
            }
        }
        eq.forEachComponent([&](int l, int col) { J[row][col] += a * (x[l] - (eq.ref ? eq.ref->x[l] : 0.0)); });
        if (!eq.ref) J[row][eq.amountMultiplierRow] += a;
        if (eq.formulaUnits && !isFixed(*this)) J[row][FixedAmountPos] += a * SubstitutionalFractionSum / eq.xs;
    }

    // Mass balances and amount sum.
    if (part) {
        eq.forEachComponent([&](int l, int row) {
            addByAmount(row, x[l]);
            for (int j = 0; j < ny; ++j) siteColumn(row, j, f * dXdY(l, j));
        });
        if (eq.amountMultiplierRow >= 0) addByAmount(eq.amountMultiplierRow, 1.0);
    }

    if (!eq.sites) return;

    std::vector<FixedElementTarget> targets;
    forEachFixedElement(*this, [&](int i, int row) {
        targets.emplace_back(*this, i);
        for (int j = 0; j < ny; ++j) J[row][SiteFractionPos + j] += targets.back().Derivative(j);
    });

    // Site-fraction rows.
    for (int j = 0; j < ny; ++j) {
        const int row = SiteFractionPos + j;
        if (T) J[row][0] += S * F * d2gm(j, ny);
        double byAmount = 0.0;
        if (!g.SiteEquationsWithoutAmount) {
            byAmount = S * dgm[j];
            eq.forEachComponent([&](int l, int) { byAmount += eq.mu(l) * dXdY(l, j); });
        }
        if (eq.formulaUnits) byAmount += FixedAmountMultiplier / eq.xs * eq.dSubst(j);
        addByAmount(row, byAmount);

        for (int l = 0; l < ny; ++l) {
            double h = S * F * d2gm(j, l);
            eq.forEachComponent([&](int m, int) { h += F * eq.mu(m) * d2XdY2(m, j, l); });
            if (eq.formulaUnits) h += FixedAmountMultiplier * f / eq.xs * eq.d2Subst(j, l);
            size_t t = 0;
            forEachFixedElement(*this, [&](int i, int) { h += FixedElementMultipliers[i] * targets[t++].SecondDerivative(j, l); });
            J[row][SiteFractionPos + l] += h;
        }

        const int s = eq.sublattice(j);
        J[row][SiteBalancePos + s] += 1.0;
        J[SiteBalancePos + s][row] += 1.0;
        if (const int sign = eq.signPosition(j); sign >= 0) {
            J[row][sign] -= 1.0;
            J[sign][row] -= 1.0;
        }
        eq.forEachComponent([&](int l, int col) { J[row][col] += F * dXdY(l, j); });
        if (eq.formulaUnits) J[row][FixedAmountPos] += f / eq.xs * eq.dSubst(j);
        size_t t = 0;
        forEachFixedElement(*this, [&](int, int col) { J[row][col] += targets[t++].Derivative(j); });
    }

    // Fixed number of formula units.
    if (eq.formulaUnits && !(flags & FlagSuspended)) {
        addByAmount(FixedAmountPos, SubstitutionalFractionSum / eq.xs);
        for (int j = 0; j < ny; ++j) J[FixedAmountPos][SiteFractionPos + j] += f / eq.xs * eq.dSubst(j);
    }
}
