// A phase's share of the equilibrium equations: the stationarity conditions of
// the Lagrangian of the system's Gibbs energy under mass, site, fixed-element
// and fixed-amount constraints, and their exact derivatives. Each phase fills
// the rows of its own terms completely; the reference phase whose amount
// follows from the balance passes the derivatives by its amount on to the
// amounts of the other phases.
//
// Separate trap unknowns (TrapsFollowSiteFractions clear) have no Jacobian
// terms here: while a phase has trap unknowns the Newton runs take the
// numerical Jacobian (CVXGibbs::NeedsNumericalJacobian).
//
// A phase held at zero amount by a phase-boundary search closes the condition
// of an unknown temperature or element amount with its driving force DF. DF is
// taken against the potentials the solver is converging to (its multipliers),
// so that it is a function of the unknowns and refreshed with every
// evaluation: against a stable reference phase S DF = -(S (gm - gm_ref) +
// sum mu~_l (x_l - x_ref,l)), without one -(S gm + sum mu~_l x_l +
// AmountMultiplier). Its weight by the element amount is the ideal-solution
// slope R T x_step (DF per relative change of the step element's amount); it
// only scales the condition's multiplier, never the converged state.
#include "phase/CVXPhase.h"

#include "database/ThermFktRange.h"
#include "gibbs/CVXGibbs.h"
#include "numerics/CVXSolverWorkArea.h"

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
    // The solver column of element l's potential, -1 when it has none.
    int componentColumn(int element) const
    {
        int column = -1;
        forEachComponent([&](int l, int c) {
            if (l == element) column = c;
        });
        return column;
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

// The energy arrays keep d/dT after the derivatives by all constituents,
// also in a phase whose fractions are not unknowns (NumUnknowns 0).
bool hasSiteColumns(const CVXPhase& p)
{
    return takesPart(p) && !(p.flags & CVXPhase::FlagNoInternalUnknowns) && p.SiteFractionPos >= 0;
}

// The driving force of a phase held by a search, scaled by S, with its
// weights by temperature and element amount and the exact derivatives of all
// three by the unknowns.
class HeldCondition
{
public:
    explicit HeldCondition(const Equations& eq)
        : eq_(eq)
        , p_(eq.p)
        , R_(comparedWith(eq))
        , T_(eq.p.TemperatureDerivativeIndex())
    {
    }

    // S DF.
    double Value() const
    {
        double v = -eq_.S * p_.gm;
        if (R_)
            v += eq_.S * R_->gm;
        else
            v -= eq_.w->AmountMultiplier;
        eq_.forEachComponent([&](int l, int) { v -= eq_.mu(l) * (p_.x[l] - (R_ ? R_->x[l] : 0.0)); });
        return v;
    }
    // S dDF/dT and S dDF/dn.
    double ByTemperature() const { return -eq_.S * p_.dgm[T_] + (R_ ? eq_.S * R_->dgm[R_->TemperatureDerivativeIndex()] : 0.0); }
    double ByAmount() const { return eq_.S * kThermFktGasConstant * temperature() * stepFraction(); }

    // J[row][.] += factor times the gradient of Value(), ByTemperature() or
    // ByAmount().
    void AddValueGradient(double** J, int row, double factor) const
    {
        if (eq_.g.TemperatureUnknown) J[row][0] += factor * ByTemperature();
        if (eq_.sites)
            for (int j = 0; j < p_.NumUnknowns; ++j) {
                double d = eq_.S * p_.dgm[j];
                eq_.forEachComponent([&](int l, int) { d += eq_.mu(l) * p_.dXdY(l, j); });
                J[row][p_.SiteFractionPos + j] -= factor * d;
            }
        if (R_ && hasSiteColumns(*R_))
            for (int j = 0; j < R_->NumUnknowns; ++j) {
                double d = eq_.S * R_->dgm[j];
                eq_.forEachComponent([&](int l, int) { d += eq_.mu(l) * R_->dXdY(l, j); });
                J[row][R_->SiteFractionPos + j] += factor * d;
            }
        eq_.forEachComponent(
            [&](int l, int column) { J[row][column] -= factor * (p_.x[l] - (R_ ? R_->x[l] : 0.0)); });
        if (!R_ && eq_.amountMultiplierRow >= 0) J[row][eq_.amountMultiplierRow] -= factor;
    }
    void AddByTemperatureGradient(double** J, int row, double factor) const
    {
        const double S = eq_.S;
        J[row][0] += factor * S * (-p_.d2gm(T_, T_) + (R_ ? R_->d2gm(R_->TemperatureDerivativeIndex(), R_->TemperatureDerivativeIndex()) : 0.0));
        if (eq_.sites)
            for (int j = 0; j < p_.NumUnknowns; ++j) J[row][p_.SiteFractionPos + j] -= factor * S * p_.d2gm(T_, j);
        if (R_ && hasSiteColumns(*R_))
            for (int j = 0; j < R_->NumUnknowns; ++j)
                J[row][R_->SiteFractionPos + j] += factor * S * R_->d2gm(R_->TemperatureDerivativeIndex(), j);
    }
    void AddByAmountGradient(double** J, int row, double factor) const
    {
        const double c = factor * eq_.S * kThermFktGasConstant;
        if (eq_.g.TemperatureUnknown) J[row][0] += c * stepFraction();
        const int s = eq_.g.StepElement;
        if (eq_.sites && s >= 0 && s < p_.dXdY.Rows())
            for (int j = 0; j < p_.NumUnknowns; ++j)
                J[row][p_.SiteFractionPos + j] += c * temperature() * p_.dXdY(s, j);
    }

private:
    double temperature() const { return p_.Conditions.T; }
    double stepFraction() const
    {
        const int s = eq_.g.StepElement;
        return s >= 0 && s < p_.x.GetSize() ? p_.x[s] : 0.0;
    }

    // The phase DF is taken against. Against the amount multiplier alone a
    // phase whose energy does not depend on T (a pure reference solid) would
    // give a condition without a T derivative, so the temperature's
    // multiplier row could not be met; against a stable reference phase DF
    // is the same at the solution but follows T through both energies.
    static const CVXPhase* comparedWith(const Equations& eq)
    {
        if (eq.ref) return eq.ref != &eq.p ? eq.ref : nullptr;
        const CVXPhase* r = eq.g.RefPhase.unchecked();
        const bool usable = r && r != &eq.p && takesPart(*r) && isActive(*r) && !isFixed(*r) &&
                            !(r->flags & kHeldBySearch);
        return usable ? r : nullptr;
    }

    const Equations& eq_;
    const CVXPhase& p_;
    const CVXPhase* R_; // the stable phase DF is taken against, if any
    int T_;             // index of temperature in dgm and d2gm
};

// Which condition rows a held phase closes: with both unknowns PrecPhase takes
// the temperature's multiplier row and PrecPhase1 the element amount's.
struct HeldRoles
{
    bool temperature = false; // adds its DF to the row after T (both unknowns: the PrecPhase role)
    bool amount = false;      // adds its DF to the row after n (both unknowns: the PrecPhase1 role)
};

HeldRoles heldRoles(const CVXPhase& p)
{
    HeldRoles roles;
    if (!(p.flags & kHeldBySearch) || isOutOfSystem(p)) return roles;
    const CVXGibbs& g = *p.Gibbs;
    if (g.TemperatureUnknown && g.ElementAmountUnknown) {
        roles.temperature = g.PrecPhase.unchecked() == &p;
        roles.amount = !roles.temperature && g.PrecPhase1.unchecked() == &p;
    } else {
        roles.temperature = g.TemperatureUnknown;
        roles.amount = g.ElementAmountUnknown;
    }
    return roles;
}

// Positions of the condition unknowns: T and its multiplier, then the element
// amount and its multiplier.
int amountPosition(const CVXGibbs& g) { return g.TemperatureUnknown ? 2 : 0; }

} // namespace

void CVXPhase::AddResiduals(double* r)
{
    if ((flags & FlagSuspended) || !Gibbs->SolverWorkArea) return;
    const Equations eq(*this);
    if (flags & FlagDormant) {
        // A dormant phase keeps its amount and composition: no unknowns of
        // its own, but its matter still counts in the balances.
        eq.forEachComponent([&](int l, int row) { r[row] += f * x[l]; });
        if (eq.amountMultiplierRow >= 0) r[eq.amountMultiplierRow] += f;
        return;
    }
    CVXGibbs& g = eq.g;
    const int ny = NumUnknowns;
    const bool part = takesPart(*this);

    // Temperature condition.
    const int tIndex = this->TemperatureDerivativeIndex();
    if (g.TemperatureUnknown && !(flags & kHeldBySearch) && tIndex < dgm.GetSize()) r[0] += eq.S * f * dgm[tIndex];

    // Element-amount condition of a phase that is not held.
    const int k = amountPosition(g);
    if (g.ElementAmountUnknown && part && !(flags & kHeldBySearch))
        r[k] += eq.S * f * GetRelativeChemicalPotential(g.StepElement);

    // Conditions closed by a held phase.
    if (const HeldRoles roles = heldRoles(*this); roles.temperature || roles.amount) {
        const HeldCondition df(eq);
        const double lambdaT = eq.w->TemperatureMultiplier;
        const double lambdaN = eq.w->ElementAmountMultiplier;
        const double muStep = eq.componentColumn(g.StepElement) >= 0 ? eq.mu(g.StepElement) : 0.0;
        const bool both = g.TemperatureUnknown && g.ElementAmountUnknown;
        if (roles.temperature) {
            r[0] += lambdaT * df.ByTemperature();
            r[1] += df.Value();
            if (both) r[k] += lambdaN * df.ByAmount() - muStep;
        }
        if (roles.amount) {
            if (both) {
                r[0] += lambdaN * df.ByTemperature();
                r[k] += lambdaT * df.ByAmount();
            } else {
                r[k] += lambdaN * df.ByAmount() - muStep;
            }
            r[k + 1] += df.Value();
        }
    }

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
            r[sign] = -(y(s, UnknownPosition(1, j)) - Conditions.MinSiteFraction);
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
    const int tIndex = this->TemperatureDerivativeIndex();
    if (T && !(flags & kHeldBySearch) && tIndex < dgm.GetSize()) {
        J[0][0] += S * f * d2gm(tIndex, tIndex);
        addByAmount(0, S * dgm[tIndex]);
        for (int j = 0; j < ny; ++j) siteColumn(0, j, S * f * d2gm(tIndex, j));
    }

    // Element-amount condition of a phase that is not held.
    const int k = amountPosition(g);
    if (g.ElementAmountUnknown && part && !(flags & kHeldBySearch)) {
        const int step = g.StepElement;
        addByAmount(k, S * GetRelativeChemicalPotential(step));
        if (T) J[k][0] += S * f * GetRelativeChemicalPotentialDerivative(step, -1, 0);
        for (int j = 0; j < ny; ++j) {
            const double d = GetRelativeChemicalPotentialDerivative(step, UnknownPosition(0, j), UnknownPosition(1, j));
            siteColumn(k, j, S * f * d);
        }
    }

    // Conditions closed by a held phase.
    if (const HeldRoles roles = heldRoles(*this); roles.temperature || roles.amount) {
        const HeldCondition df(eq);
        const double lambdaT = eq.w->TemperatureMultiplier;
        const double lambdaN = eq.w->ElementAmountMultiplier;
        const int stepColumn = eq.componentColumn(g.StepElement);
        const bool both = T && g.ElementAmountUnknown;
        // J[row] += d(lambda c)/d(unknowns) for the multiplier at `column`.
        const auto addWeighted = [&](int row, int column, double lambda, bool byTemperature) {
            if (byTemperature) {
                J[row][column] += df.ByTemperature();
                df.AddByTemperatureGradient(J, row, lambda);
            } else {
                J[row][column] += df.ByAmount();
                df.AddByAmountGradient(J, row, lambda);
            }
        };
        if (roles.temperature) {
            addWeighted(0, 1, lambdaT, true);
            df.AddValueGradient(J, 1, 1.0);
            if (both) {
                addWeighted(k, k + 1, lambdaN, false);
                if (stepColumn >= 0) J[k][stepColumn] -= 1.0;
            }
        }
        if (roles.amount) {
            if (both) {
                addWeighted(0, k + 1, lambdaN, true);
                addWeighted(k, 1, lambdaT, false);
            } else {
                addWeighted(k, k + 1, lambdaN, false);
                if (stepColumn >= 0) J[k][stepColumn] -= 1.0;
            }
            df.AddValueGradient(J, k + 1, 1.0);
        }
    }

    // Amount row.
    if (eq.amountRow) {
        const int row = AmountPos;
        const double a = eq.share;
        if (T) {
            J[row][0] += a * S * dgm[tIndex];
            if (eq.ref) J[row][0] -= a * S * eq.ref->dgm[eq.ref->TemperatureDerivativeIndex()];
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
        if (T) J[row][0] += S * F * d2gm(j, tIndex);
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
