#include "phase/EndMemberProjection.h"

#include "gibbs/CVXGibbs.h"
#include "phase/CVXPhase.h"
#include "numerics/svd.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

void EndMemberProjection::Clear()
{
    m_ = n_ = S_ = 0;
    for (std::vector<double>* v : {&atoms_, &A_, &U_, &w_, &V_, &anchor_, &residual_, &weight_, &step_, &values_,
                                   &residualDerivative_, &weightDerivative_, &projectedWeight_, &projectedResidual_,
                                   &projectedWeightDerivative_, &projectedResidualDerivative_})
        v->clear();
    lambda_ = 0.0;
    elements_.clear();
    defined_.clear();
    positions_.clear();
}

bool EndMemberProjection::Build(const CVXPhase& phase)
{
    Clear();
    if (!phase.Gibbs || phase.NumUnknowns <= 0 || phase.VariableIndex.IsEmpty()) return false;
    const int va = phase.Conditions.VacancyIndex;
    const int S = phase.GetNumSublattices();
    if (S < 1) return false;

    std::vector<int> elements;
    for (int i = 0; i < phase.ElementStatus.GetSize(); ++i)
        if (phase.ElementStatus[i] != CVXPhase::ElementAbsent && i != va) elements.push_back(i);
    const int n = static_cast<int>(elements.size());
    if (n == 0) return false;

    std::int64_t count = 1;
    for (int t = 0; t < S; ++t) {
        if (phase.NumConstituentsOn[t] < 1) return false;
        count *= phase.NumConstituentsOn[t];
        if (count > kMaxEndMembers) return false;
    }
    const int m = static_cast<int>(count);

    // Every combination of one constituent per sublattice, the last
    // sublattice varying fastest.
    std::vector<int> positions(static_cast<size_t>(m * S));
    std::vector<double> atoms(static_cast<size_t>(m), 0.0);
    std::vector<double> A(static_cast<size_t>(m * n), 0.0);
    std::vector<int> choice(static_cast<size_t>(S), 0);
    for (int e = 0; e < m; ++e) {
        for (int t = 0; t < S; ++t) {
            const int k = choice[static_cast<size_t>(t)];
            positions[static_cast<size_t>(e * S + t)] = k;
            const int element = phase.Constituents(t, k);
            if (element == va) continue;
            const double sites = phase.DBPhase.Sites[t];
            atoms[static_cast<size_t>(e)] += sites;
            const auto column = std::find(elements.begin(), elements.end(), element) - elements.begin();
            A[static_cast<size_t>(e * n + column)] += sites;
        }
        for (int t = S - 1; t >= 0; --t) {
            if (++choice[static_cast<size_t>(t)] < phase.NumConstituentsOn[t]) break;
            choice[static_cast<size_t>(t)] = 0;
        }
    }

    // The decomposition wants at least as many rows as columns: zero rows
    // change nothing but add zero singular values.
    const int rows = std::max(m, n);
    std::vector<double> U(static_cast<size_t>(rows * n), 0.0);
    std::copy(A.begin(), A.end(), U.begin());
    std::vector<double> w(static_cast<size_t>(n)), V(static_cast<size_t>(n * n));
    std::vector<double> b(static_cast<size_t>(rows), 0.0), x(static_cast<size_t>(n));
    if (vx::numerics::svdSolveDense(rows, n, U.data(), b.data(), x.data(), V.data(), w.data()) != 0) return false;
    const int rank = static_cast<int>(std::count_if(w.begin(), w.end(), [](double s) { return s != 0.0; }));
    // End members that span the elements leave nothing undefined.
    if (rank == n) return false;

    // An element is fixed alone when its unit vector has no part in the
    // directions the end members leave open (V is orthonormal).
    defined_.assign(static_cast<size_t>(n), true);
    for (int i = 0; i < n; ++i) {
        double open = 0.0;
        for (int j = 0; j < n; ++j) {
            const double v = V[static_cast<size_t>(i * n + j)];
            if (w[static_cast<size_t>(j)] == 0.0) open += v * v;
        }
        defined_[static_cast<size_t>(i)] = open < 1e-12;
    }

    m_ = m;
    n_ = n;
    S_ = S;
    elements_ = std::move(elements);
    positions_ = std::move(positions);
    atoms_ = std::move(atoms);
    A_ = std::move(A);
    U_ = std::move(U);
    w_ = std::move(w);
    V_ = std::move(V);
    anchor_.assign(static_cast<size_t>(n), 0.0);
    residual_.assign(static_cast<size_t>(m), 0.0);
    weight_.assign(static_cast<size_t>(m), 0.0);
    step_.assign(static_cast<size_t>(n), 0.0);
    values_.assign(static_cast<size_t>(n), 0.0);
    residualDerivative_.assign(static_cast<size_t>(m), 0.0);
    weightDerivative_.assign(static_cast<size_t>(m), 0.0);
    projectedWeight_.assign(static_cast<size_t>(n), 0.0);
    projectedResidual_.assign(static_cast<size_t>(n), 0.0);
    projectedWeightDerivative_.assign(static_cast<size_t>(n), 0.0);
    projectedResidualDerivative_.assign(static_cast<size_t>(n), 0.0);
    return true;
}

void EndMemberProjection::Solve(const CVXPhase& phase, double* potentials)
{
    if (!Compute(phase)) return;
    for (int i = 0; i < n_; ++i) potentials[elements_[static_cast<size_t>(i)]] = values_[static_cast<size_t>(i)];
}

double EndMemberProjection::SolveFor(const CVXPhase& phase, int element)
{
    const auto it = std::find(elements_.begin(), elements_.end(), element);
    if (it == elements_.end() || !Compute(phase)) return 0.0;
    return values_[static_cast<size_t>(it - elements_.begin())];
}

bool EndMemberProjection::Defines(int element) const
{
    const auto it = std::find(elements_.begin(), elements_.end(), element);
    return it != elements_.end() && defined_[static_cast<size_t>(it - elements_.begin())];
}

bool EndMemberProjection::Compute(const CVXPhase& phase)
{
    if (!IsActive() || phase.dgm.GetSize() < phase.NumUnknowns) return false;
    const auto at = [](std::vector<double>& v, int i) -> double& { return v[static_cast<size_t>(i)]; };

    // The anchor: the system's potentials, when every element of the phase
    // has one (a potential of exactly 0 is not yet known).
    const myCArray<double>& system = phase.Gibbs->SystemChemicalPotentials;
    bool known = true;
    for (const int e : elements_) known = known && e < system.GetSize() && system[e] != 0.0;
    for (int i = 0; i < n_; ++i) at(anchor_, i) = known ? system[elements_[static_cast<size_t>(i)]] : 0.0;

    // Tangent-plane energy per formula unit of each end member, less what the
    // anchor gives it, and the end member's weight in the current state.
    // G(y) = N gm and N is linear in y, so G_e = N_e gm + N (dgm_e - Yg).
    const double N = 1.0 / phase.InvRealSites;
    double Yg = 0.0;
    for (int t = 0; t < S_; ++t)
        for (int k = 0; k < phase.NumConstituentsOn[t]; ++k)
            Yg += phase.y(t, k) * phase.dgm[phase.VariableIndex(t, k)];
    double constraint = 0.0;
    for (int e = 0; e < m_; ++e) {
        double slope = -Yg;
        double weight = 1.0;
        for (int t = 0; t < S_; ++t) {
            const int k = positions_[static_cast<size_t>(e * S_ + t)];
            slope += phase.dgm[phase.VariableIndex(t, k)];
            weight *= phase.y(t, k);
        }
        double r = at(atoms_, e) * phase.gm + N * slope;
        for (int i = 0; i < n_; ++i) r -= A_[static_cast<size_t>(e * n_ + i)] * at(anchor_, i);
        at(residual_, e) = r;
        at(weight_, e) = weight;
        constraint += weight * r;
    }

    // With A = U diag(w) V^T, the step is V diag(1/w) (U^T r + lambda U^T p):
    // the least-squares step in the defined directions, corrected along U^T p
    // so that p^T A step = p^T r, which is sum x mu = gm.
    double projected = 0.0; // (U^T p) . (U^T r)
    double norm = 0.0;      // |U^T p|^2
    for (int j = 0; j < n_; ++j) {
        if (at(w_, j) == 0.0) continue;
        double ur = 0.0;
        double up = 0.0;
        for (int e = 0; e < m_; ++e) {
            const double u = U_[static_cast<size_t>(e * n_ + j)];
            ur += u * at(residual_, e);
            up += u * at(weight_, e);
        }
        projected += up * ur;
        norm += up * up;
        at(projectedWeight_, j) = up;
        at(projectedResidual_, j) = ur;
    }
    const double lambda = norm > 0.0 ? (constraint - projected) / norm : 0.0;
    lambda_ = lambda;
    for (int i = 0; i < n_; ++i) at(step_, i) = 0.0;
    for (int j = 0; j < n_; ++j) {
        if (at(w_, j) == 0.0) continue;
        double z = 0.0;
        for (int e = 0; e < m_; ++e) {
            const double u = U_[static_cast<size_t>(e * n_ + j)];
            z += u * (at(residual_, e) + lambda * at(weight_, e));
        }
        z /= at(w_, j);
        for (int i = 0; i < n_; ++i) at(step_, i) += V_[static_cast<size_t>(i * n_ + j)] * z;
    }
    for (int i = 0; i < n_; ++i) at(values_, i) = at(anchor_, i) + at(step_, i);
    return true;
}

double EndMemberProjection::DerivativeFor(const CVXPhase& phase, int element, int unknown)
{
    const auto it = std::find(elements_.begin(), elements_.end(), element);
    if (it == elements_.end() || !Compute(phase)) return 0.0;
    if (phase.d2gm.Rows() <= phase.NumUnknowns || unknown >= phase.NumUnknowns) return 0.0;
    const auto at = [](std::vector<double>& v, int i) -> double& { return v[static_cast<size_t>(i)]; };
    const int va = phase.Conditions.VacancyIndex;
    // The column of d2gm: the unknown, or temperature.
    const int col = unknown >= 0 ? unknown : phase.NumUnknowns;
    const double N = 1.0 / phase.InvRealSites;
    int sub = -1;
    int pos = -1;
    double dN = 0.0;
    if (unknown >= 0) {
        sub = phase.UnknownPosition(0, unknown);
        pos = phase.UnknownPosition(1, unknown);
        // N = sum a_t (1 - y(t, Va)).
        if (phase.Constituents(sub, pos) == va) dN = -phase.DBPhase.Sites[sub];
    }
    const double dgm = phase.dgm[col];

    // d/dtheta of G_e = N_e gm + N (sum_t dgm_e - Yg), and of the weight.
    double Yg = 0.0;
    double dYg = unknown >= 0 ? dgm : 0.0;
    for (int t = 0; t < S_; ++t)
        for (int k = 0; k < phase.NumConstituentsOn[t]; ++k) {
            const int v = phase.VariableIndex(t, k);
            Yg += phase.y(t, k) * phase.dgm[v];
            dYg += phase.y(t, k) * phase.d2gm(v, col);
        }
    double dConstraint = 0.0;
    for (int e = 0; e < m_; ++e) {
        double slope = -Yg;
        double dSlope = -dYg;
        double dWeight = 0.0;
        for (int t = 0; t < S_; ++t) {
            const int k = positions_[static_cast<size_t>(e * S_ + t)];
            slope += phase.dgm[phase.VariableIndex(t, k)];
            dSlope += phase.d2gm(phase.VariableIndex(t, k), col);
        }
        if (unknown >= 0 && positions_[static_cast<size_t>(e * S_ + sub)] == pos) {
            dWeight = 1.0;
            for (int t = 0; t < S_; ++t)
                if (t != sub) dWeight *= phase.y(t, positions_[static_cast<size_t>(e * S_ + t)]);
        }
        at(residualDerivative_, e) = at(atoms_, e) * dgm + N * dSlope + dN * slope;
        at(weightDerivative_, e) = dWeight;
        dConstraint += dWeight * at(residual_, e) + at(weight_, e) * at(residualDerivative_, e);
    }

    // lambda = (p.r - (U^T p).(U^T r)) / |U^T p|^2, differentiated.
    double projected = 0.0, norm = 0.0, dProjected = 0.0, dNorm = 0.0;
    for (int j = 0; j < n_; ++j) {
        if (at(w_, j) == 0.0) continue;
        double udr = 0.0;
        double udp = 0.0;
        for (int e = 0; e < m_; ++e) {
            const double u = U_[static_cast<size_t>(e * n_ + j)];
            udr += u * at(residualDerivative_, e);
            udp += u * at(weightDerivative_, e);
        }
        const double up = at(projectedWeight_, j), ur = at(projectedResidual_, j);
        projected += up * ur;
        norm += up * up;
        dProjected += udp * ur + up * udr;
        dNorm += 2.0 * up * udp;
        at(projectedResidualDerivative_, j) = udr;
        at(projectedWeightDerivative_, j) = udp;
    }
    const double dLambda =
        norm > 0.0 ? ((dConstraint - dProjected) * norm - (lambda_ * norm) * dNorm) / (norm * norm) : 0.0;
    const int i = static_cast<int>(it - elements_.begin());
    double derivative = 0.0;
    for (int j = 0; j < n_; ++j) {
        if (at(w_, j) == 0.0) continue;
        const double dz = (at(projectedResidualDerivative_, j) + dLambda * at(projectedWeight_, j) +
                           lambda_ * at(projectedWeightDerivative_, j)) /
                          at(w_, j);
        derivative += V_[static_cast<size_t>(i * n_ + j)] * dz;
    }
    return derivative;
}
