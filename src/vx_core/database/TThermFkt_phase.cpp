// The parameters of a phase as terms of its Gibbs energy: linking each
// parameter to the phase's constituents and evaluating it with its
// derivatives by the site fractions at the phase's current state.
#include "database/TThermFkt.h"
#include "database/TThermFktMgr.h"

#include "gibbs/CVXGibbs.h"
#include "phase/CVXPhase.h"

#include <algorithm>
#include <cmath>

namespace {

using Link = TThermFkt::PhaseLink;
constexpr int kMax = Link::kMaxConstituents;

// The composition part P(y) of a parameter (product of its constituents'
// fractions times the Redlich-Kister or ternary factor) with its first and
// second derivatives by those fractions, indexed like the link.
struct CompositionPart
{
    int n = 0;
    double value = 0.0;
    double d1[kMax];
    double d2[kMax][kMax];
};

// The ternary factor of order k (paired parameters) is
// v_k = y_k + (1 - y_i - y_j - y_k) / 3; a lone ternary of order 0 has none.
bool HasTernaryFactor(const TThermFkt& f) { return !(f.ternary && f.Order() == 0); }

void ComputeComposition(const TThermFkt& f, const double* y, CompositionPart& c)
{
    const Link& link = f.phaseLink;
    const int n = link.count;
    c.n = n;

    // Product Q with its derivatives, without dividing by a fraction (which
    // may be 0).
    double q = 1.0;
    for (int a = 0; a < n; ++a)
        q *= y[a];
    double q1[kMax];
    for (int a = 0; a < n; ++a) {
        double p = 1.0;
        for (int k = 0; k < n; ++k)
            if (k != a) p *= y[k];
        q1[a] = p;
    }

    // Composition factor R over the factor constituents.
    double r = 1.0;
    double r1[3] = {0.0, 0.0, 0.0};
    double r2[3][3] = {};
    const int first = link.factorFirst;
    const int order = f.Order();
    if (link.factorSize == 2 && order > 0) {
        const double t = y[first] - y[first + 1];
        r = std::pow(t, order);
        const double dr = order * std::pow(t, order - 1);
        r1[0] = dr;
        r1[1] = -dr;
        const double ddr = order > 1 ? order * (order - 1) * std::pow(t, order - 2) : 0.0;
        r2[0][0] = r2[1][1] = ddr;
        r2[0][1] = r2[1][0] = -ddr;
    } else if (link.factorSize == 3 && HasTernaryFactor(f)) {
        const double rest = (1.0 - y[first] - y[first + 1] - y[first + 2]) / 3.0;
        r = y[first + order] + rest;
        for (int k = 0; k < 3; ++k)
            r1[k] = (k == order ? 2.0 : -1.0) / 3.0;
    }
    const auto inFactor = [&](int a) { return a >= first && a < first + link.factorSize; };

    c.value = q * r;
    for (int a = 0; a < n; ++a)
        c.d1[a] = q1[a] * r + (inFactor(a) ? q * r1[a - first] : 0.0);
    for (int a = 0; a < n; ++a) {
        for (int b = 0; b < n; ++b) {
            double qab = 0.0;
            if (a != b) {
                qab = 1.0;
                for (int k = 0; k < n; ++k)
                    if (k != a && k != b) qab *= y[k];
            }
            double v = qab * r;
            if (inFactor(b)) v += q1[a] * r1[b - first];
            if (inFactor(a)) v += q1[b] * r1[a - first];
            if (inFactor(a) && inFactor(b)) v += q * r2[a - first][b - first];
            c.d2[a][b] = v;
        }
    }
}

// The unknowns of the ordered sublattices that a disordered constituent
// stands for, with the weight dYdis/dy of each (site share on the merged
// sublattices, 1 on the later ones).
int OrderedUnknownsOf(const CVXPhase& ph, int disorderedSublattice, int position, int* unknowns,
                      double* weights)
{
    const int merged = ph.NumMergedSublattices;
    if (disorderedSublattice > 0) {
        unknowns[0] = ph.VariableIndex(merged - 1 + disorderedSublattice, position);
        weights[0] = 1.0;
        return 1;
    }
    const double total = ph.MergedSites;
    for (int s = 0; s < merged; ++s) {
        unknowns[s] = ph.VariableIndex(s, position);
        weights[s] = total != 0.0 ? ph.DBPhase.Sites[s] / total : 0.0;
    }
    return merged;
}

// Where a term's derivatives go: a vector and a matrix indexed by unknowns
// with temperature at `t`, optionally d3/dy dy dT.
struct Target
{
    double* d1 = nullptr;
    DoubleMatrix* d2 = nullptr;
    DoubleMatrix* d3 = nullptr;
};

} // namespace

double TThermFkt::CalcSiteFractionTerm(int order, int sign)
{
    termValue_ = 0.0;
    CVXPhase* ph = myPh.unchecked();
    if (!ph || disabled || !phaseLink.applies) return 0.0;

    const Link& link = phaseLink;
    const bool dis = disordered;
    const DoubleMatrix& fractions = dis ? ph->Ydis : ph->y;
    const IntMatrix& numbers = dis ? ph->DisorderedVariableIndex : ph->VariableIndex;

    double y[kMax];
    int u[kMax];
    for (int a = 0; a < link.count; ++a) {
        y[a] = fractions(link.sublattice[a], link.position[a]);
        u[a] = numbers(link.sublattice[a], link.position[a]);
    }
    CompositionPart c;
    ComputeComposition(*this, y, c);

    const double s = sign;
    const ThermJet& L = result_;
    termValue_ = s * c.value * L.value;
    if (order < 1) return termValue_;

    const int t = ph->NumConstituents;
    const auto valid = [t](int k) { return k >= 0 && k < t; };

    Target target;
    bool perAtom = false;
    switch (type_) {
    case TypeG:
        target = dis ? Target{ph->dgm_dis.GetData(), &ph->d2gm_dis, nullptr}
                     : Target{ph->dgm.GetData(), &ph->d2gm, &ph->d3gT};
        break;
    case TypeSE:
        target = dis ? Target{ph->dgm_dis.GetData(), &ph->d2gm_dis, nullptr}
                     : Target{ph->dgm.GetData(), &ph->d2gm, &ph->d3gT};
        perAtom = true;
        break;
    case TypeTC:
        target = dis ? Target{ph->dtc_dis.GetData(), &ph->d2tc_dis, nullptr}
                     : Target{ph->dtc.GetData(), &ph->d2tc, nullptr};
        break;
    case TypeBMAGN:
        target = dis ? Target{ph->dbmagn_dis.GetData(), &ph->d2bmagn_dis, nullptr}
                     : Target{ph->dbmagn.GetData(), &ph->d2bmagn, nullptr};
        break;
    default:
        return termValue_;
    }
    if (!target.d1) return termValue_;

    // An SE value is per mole of atoms: the term per formula unit is N x
    // value, N = sum over sublattices of a_s (1 - y(s,Va)).
    const double N = perAtom && ph->InvRealSites != 0.0 ? 1.0 / ph->InvRealSites : 1.0;

    double* d1 = target.d1;
    for (int a = 0; a < link.count; ++a)
        if (valid(u[a])) d1[u[a]] += N * s * c.d1[a] * L.value;
    d1[t] += N * s * c.value * L.dT;

    if (order >= 2) {
        DoubleMatrix& d2 = *target.d2;
        for (int a = 0; a < link.count; ++a) {
            if (!valid(u[a])) continue;
            for (int b = 0; b < link.count; ++b)
                if (valid(u[b])) d2(u[a], u[b]) += N * s * c.d2[a][b] * L.value;
            const double mixed = N * s * c.d1[a] * L.dT;
            d2(u[a], t) += mixed;
            d2(t, u[a]) += mixed;
        }
        d2(t, t) += N * s * c.value * L.d2T;

        // d3/dy dy dT: straight into the phase's d3gT, for a disordered
        // parameter through the unknowns its constituents stand for.
        if (type_ == TypeG || type_ == TypeSE) {
            if (!dis) {
                DoubleMatrix& d3 = *target.d3;
                for (int a = 0; a < link.count; ++a)
                    for (int b = 0; b < link.count; ++b)
                        if (valid(u[a]) && valid(u[b])) d3(u[a], u[b]) += N * s * c.d2[a][b] * L.dT;
            } else {
                int ua[CVXDBPhase::kMaxSublattices], ub[CVXDBPhase::kMaxSublattices];
                double ga[CVXDBPhase::kMaxSublattices], gb[CVXDBPhase::kMaxSublattices];
                for (int a = 0; a < link.count; ++a) {
                    const int na = OrderedUnknownsOf(*ph, link.sublattice[a], link.position[a], ua, ga);
                    for (int b = 0; b < link.count; ++b) {
                        const int nb = OrderedUnknownsOf(*ph, link.sublattice[b], link.position[b], ub, gb);
                        const double v = N * s * c.d2[a][b] * L.dT;
                        for (int i = 0; i < na; ++i)
                            for (int j = 0; j < nb; ++j)
                                if (valid(ua[i]) && valid(ub[j])) ph->d3gT(ua[i], ub[j]) += ga[i] * gb[j] * v;
                    }
                }
            }
        }
    }

    if (!perAtom) return termValue_;

    // The derivatives of N: dN/dy(s,Va) = -a_s, on the unknowns of the
    // ordered phase (so also for an SE parameter of the disordered part).
    const int vacancy = ph->Gibbs ? ph->Gibbs->VacancyIndex : -1;
    if (vacancy < 0) return termValue_;
    for (int sub = 0; sub < ph->GetNumSublattices(); ++sub) {
        for (int k = 0; k < ph->NumConstituentsOn[sub]; ++k) {
            if (ph->Constituents(sub, k) != vacancy) continue;
            const int j = ph->VariableIndex(sub, k);
            if (!valid(j)) continue;
            const double dN = -ph->DBPhase.Sites[sub];
            ph->dgm[j] += dN * termValue_;
            if (order < 2) continue;
            ph->d2gm(j, t) += dN * s * c.value * L.dT;
            ph->d2gm(t, j) += dN * s * c.value * L.dT;
            // Cross terms dN/dy_j x dvalue/dy_a (N is linear: no dN2).
            for (int a = 0; a < link.count; ++a) {
                int ua[CVXDBPhase::kMaxSublattices];
                double ga[CVXDBPhase::kMaxSublattices];
                int na = 1;
                ua[0] = u[a];
                ga[0] = 1.0;
                if (dis) na = OrderedUnknownsOf(*ph, link.sublattice[a], link.position[a], ua, ga);
                for (int i = 0; i < na; ++i) {
                    if (!valid(ua[i])) continue;
                    const double v = dN * s * c.d1[a] * ga[i];
                    ph->d2gm(j, ua[i]) += v * L.value;
                    ph->d2gm(ua[i], j) += v * L.value;
                    ph->d3gT(j, ua[i]) += v * L.dT;
                    ph->d3gT(ua[i], j) += v * L.dT;
                }
            }
        }
    }
    return termValue_;
}

namespace {

// Fills the link of one parameter to the constituents of `ph`; false when
// the parameter cannot be a term of this phase.
bool LinkToConstituents(TThermFkt& f, const CVXPhase& ph, const CVXGibbs& gibbs)
{
    Link& link = f.phaseLink;
    link = Link{};
    const bool dis = f.disordered;
    if (dis && ph.DBPhase.DisorderedIndex < 0) return false;
    const int numSublattices = dis ? ph.DisorderedDBPhase.NumSublattices : ph.DBPhase.NumSublattices;
    const TThermFkt::Sublattices& sublattices = f.Constituents();
    if (sublattices.size() != numSublattices) return false;

    for (int s = 0; s < numSublattices; ++s) {
        const QList<QByteArray>& names = sublattices[s];
        const int first = link.count;
        for (const QByteArray& name : names) {
            if (link.count == kMax) return false;
            const int element = gibbs.GetElementIndex(name.constData());
            if (element < 0) return false; // not selected, or an unexpanded wildcard
            const int position = dis ? ph.GetDisorderedConstituentPosition(s, element)
                                     : ph.GetConstituentPosition(s, element);
            if (position <= 0) return false;
            for (int k = first; k < link.count; ++k)
                if (link.position[k] == position - 1) return false; // named twice
            link.sublattice[link.count] = static_cast<std::int16_t>(s);
            link.position[link.count] = static_cast<std::int16_t>(position - 1);
            ++link.count;
        }
        if (link.factorSize == 0 && names.size() > 1) {
            link.factorFirst = first;
            link.factorSize = static_cast<int>(names.size());
        }
    }
    // Interactions of four and more constituents on one sublattice have no
    // composition factor; ternary ones know the orders 0 to 2 only.
    if (link.factorSize > 3 && f.Order() != 0) return false;
    if (link.factorSize == 3 && HasTernaryFactor(f) && (f.Order() < 0 || f.Order() > 2)) return false;
    if (link.factorSize > 3) link.factorSize = 0;
    link.applies = true;
    return true;
}

} // namespace

int TThermFktMgr::LinkPhaseParameters(common::null::Checker<CVXPhase> phase, CVXGibbs* gibbs)
{
    CVXPhase* ph = phase.unchecked();
    if (!ph || !ph->IsValid() || !gibbs) return -1;
    ReportDuplicates(nullptr);
    PairTernaryParameters();
    for (const std::unique_ptr<TThermFkt>& f : functions_) {
        if (f->IsSymbol()) continue;
        if (f->myPh.isNull()) f->myPh = ph;
        const CVXPhase* own = f->myPh.unchecked();
        if (!own->IsValid() || !LinkToConstituents(*f, *own, *gibbs)) f->phaseLink = TThermFkt::PhaseLink{};
    }
    return GetSize();
}
