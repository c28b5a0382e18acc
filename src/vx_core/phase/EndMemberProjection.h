#pragma once

#include <vector>

class CVXPhase;

// Chemical potentials of a phase whose end members do not span its elements.
//
// A sublattice holding a single constituent ties that element to the others
// ((Cr,Fe)3C: every formula unit has one C per three metal atoms), so the
// phase's composition space is smaller than its element space and only
// combinations of potentials along it are fixed by the Gibbs energy: the
// tangent-plane energy of every end member, G_e = sum_i A[e][i] mu_i. Reading
// single elements off chosen end members then gives values that break the
// Gibbs-Duhem sum sum_i x_i mu_i = gm.
//
// Here the potentials are the anchor (the system's potentials when all of the
// phase's elements have one, else 0) moved by the smallest step that meets
// the end-member relations; only the undefined part keeps the anchor's value,
// so a stable phase at equilibrium shows the system's potentials. Where the
// relations cannot all hold at once (a reciprocal phase away from internal
// equilibrium) they are met in the least-squares sense under the exact
// Gibbs-Duhem constraint.
//
// The end-member table and the singular value decomposition of A depend only
// on the phase's structure and are made once; solving allocates nothing.
class EndMemberProjection
{
public:
    // Phases with more end members than this keep the per-element methods.
    static constexpr int kMaxEndMembers = 4096;

    // Sets up the tables for the phase's constituents and numbered unknowns.
    // True when the phase's potentials are underdetermined, so that Solve is
    // to be used; otherwise the tables are dropped.
    bool Build(const CVXPhase& phase);
    void Clear();
    bool IsActive() const { return n_ > 0; }

    // The potentials of the phase's elements from its last Gibbs-energy
    // evaluation, written into `potentials` (one entry per element of the
    // Gibbs system; entries of other elements are left alone).
    void Solve(const CVXPhase& phase, double* potentials);

    // The potential of one element as Solve gives it; 0 when the element is
    // not among the phase's elements.
    double SolveFor(const CVXPhase& phase, int element);

    // The derivative of that potential by the phase's unknown `unknown`, or
    // by temperature when `unknown` is negative, with the anchor held.
    double DerivativeFor(const CVXPhase& phase, int element, int unknown);

    // Whether the end members fix the element's potential on its own (an
    // element whose potential is no combination along the phase's
    // compositions takes part of its value from the anchor).
    bool Defines(int element) const;

private:
    // Fills values_ with the potentials of elements_; false when inactive or
    // the phase has not been evaluated.
    bool Compute(const CVXPhase& phase);

    int m_ = 0; // end members
    int n_ = 0; // elements of the phase other than the vacancy
    int S_ = 0; // sublattices
    std::vector<int> elements_;   // n: element indices
    std::vector<bool> defined_;   // n: the potential needs no anchor
    std::vector<int> positions_;  // m x S: the constituent of each end member on each sublattice
    std::vector<double> atoms_;   // m: atoms per formula unit of each end member
    std::vector<double> A_;       // m x n: atoms of each element in each end member
    std::vector<double> U_;       // max(m, n) x n, left singular vectors
    std::vector<double> w_;       // n: singular values, 0 for the undefined directions
    std::vector<double> V_;       // n x n, right singular vectors
    std::vector<double> anchor_;  // n
    std::vector<double> residual_; // m
    std::vector<double> weight_;  // m
    std::vector<double> step_;    // n
    std::vector<double> values_;  // n: the last potentials, in the order of elements_
    std::vector<double> residualDerivative_; // m
    std::vector<double> weightDerivative_;   // m
    // Of the last Compute: the multiplier of the Gibbs-Duhem constraint and
    // U^T p, U^T r in the defined directions.
    double lambda_ = 0.0;
    std::vector<double> projectedWeight_;   // n
    std::vector<double> projectedResidual_; // n
    std::vector<double> projectedWeightDerivative_;   // n: U^T dp
    std::vector<double> projectedResidualDerivative_; // n: U^T dr
};
