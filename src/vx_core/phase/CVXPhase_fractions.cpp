// Start values, mole fractions and their derivatives, fraction conversions
// and the exchange of a phase's unknowns with the solver vector.

#include "phase/CVXPhase.h"

#include "database/CVXDataMgr.h"
#include "gibbs/CVXGibbs.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kMajorStart = 1000.0;
constexpr double kMinorStart = 1.0;
// Relative start weight of a vacancy on a substitutional sublattice (against
// 1 for each other minor constituent: about half a percent of the sites next
// to two metals). Started at a third of the sites, a sublattice of (A, B, VA)
// lies near the stationary point of a nearly empty lattice, where the Newton
// runs converge to an energy far above the minimum.
constexpr double kSubstitutionalVacancyStart = 1e-2;
// Interstitials (H, B, C, N, O) weigh at most this (g/mol).
constexpr double kInterstitialMass = 18.0;

} // namespace

// ---- start values and mole fractions ----

int CVXPhase::InitAmount()
{
    if (!DataMgr || DataMgr->FindDBPhase(DBPhase.Name, true) < 0) return -1;
    SwitchCount = 0;
    DeactivationCount = 0;
    if (Kind != KindNone) return 1;

    const std::uint32_t held = FlagFixed | FlagDormant | FlagFixedFormulaUnits;
    if ((flags & FlagMatrix) && !(flags & held)) {
        f = 1.0;
    } else if (flags & FlagDormant) {
        return 1;
    } else if (flags & (FlagFixed | FlagFixedFormulaUnits)) {
        // the amount is held
    } else if (DBPhase.NumSublattices <= 0) {
        if (f > 1.0) f = 0.5;
    } else {
        // Start below the amount that the scarcest constituent allows.
        double c = 1.0;
        for (int s = 0; s < DBPhase.NumSublattices; ++s) {
            for (int j = 0; j < NumConstituentsOn[s]; ++j) {
                const int el = Constituents(s, j);
                if (el == Conditions.VacancyIndex) continue;
                c = std::min(c, Gibbs->Elements[el].MoleFraction * DBPhase.Sites[s] * InvRealSites);
            }
        }
        if (c < f) f = c / 2.0;
    }

    SetStartValues();
    for (int i = 0; i < SignFlags.GetSize(); ++i) SignFlags[i] = 0;
    for (int i = 0; i < SignPositions.GetSize(); ++i) SignPositions[i] = 0;
    for (int i = 0; i < SignValues.GetSize(); ++i) SignValues[i] = 0.0;
    for (int i = 0; i < FixedElementMultipliers.GetSize(); ++i) FixedElementMultipliers[i] = 0.0;
    return 1;
}

void CVXPhase::SetStartValues()
{
    if (flags & FlagSuspended) return;
    CalcMoleFractions(0);

    const int S = DBPhase.NumSublattices;
    for (int s = 0; s < S; ++s) {
        const int n = NumConstituentsOn[s];
        double sum = 0.0;
        const bool vacancyDefect = HasSubstitutionalVacancy(s);
        for (int j = 0; j < n; ++j) {
            y(s, j) = n == 1 ? 1.0 : (Major(s, j) ? kMajorStart : kMinorStart);
            if (vacancyDefect && Constituents(s, j) == Conditions.VacancyIndex) y(s, j) = kSubstitutionalVacancyStart;
            sum += y(s, j);
        }
        if (sum > Conditions.MinSiteFraction)
            for (int j = 0; j < n; ++j) y(s, j) /= sum;
    }

    // An ordered phase that starts disordered: its first two sublattices
    // share one constituent order.
    if ((flags & FlagEqualFirstSublattices) && CompositionSetNumber == 0 && S >= 2 && NumConstituentsOn[0] > 0) {
        const int n = std::min(NumConstituentsOn[0], NumConstituentsOn[1]);
        for (int j = 0; j < n; ++j) y(0, j) = y(1, j) = 0.5 * (y(0, j) + y(1, j));
    }

    if (!Gibbs->TrapsFollowSiteFractions) {
        beta_regular.Copy(y);
        beta_trap.Copy(y);
    }
    CalcMoleFractions(2);

    int k = 0;
    for (int s = 0; s < S; ++s)
        for (int j = 0; j < NumConstituentsOn[s] && k < NewtonX.GetSize(); ++j) NewtonX[k++] = y(s, j);
    for (int s = 0; s < SublatticeMultipliers.GetSize() && k < NewtonX.GetSize(); ++s) NewtonX[k++] = SublatticeMultipliers[s];
}

bool CVXPhase::HasSubstitutionalVacancy(int s) const
{
    if (s < 0 || s >= DBPhase.NumSublattices || !Gibbs) return false;
    const int va = Conditions.VacancyIndex;
    bool vacancy = false;
    bool metal = false;
    for (int j = 0; j < NumConstituentsOn[s]; ++j) {
        const int el = Constituents(s, j);
        if (el == va)
            vacancy = !Major(s, j);
        else if (el >= 0 && el < Gibbs->Elements.GetSize() && Gibbs->Elements[el].Mass > kInterstitialMass)
            metal = true;
    }
    return vacancy && metal;
}

void CVXPhase::CalcMoleFractions(int mode)
{
    if (SubstitutionalFractionSum <= 0.0) SubstitutionalFractionSum = 1.0;
    if (flags & FlagSuspended) return;
    SubstitutionalFractionSum = 0.0;
    UnfixedFractionSum = 0.0;

    const int S = DBPhase.NumSublattices;
    const int va = Conditions.VacancyIndex;

    // Real sites per formula unit; a vacancy fraction above 1 drops the
    // sublattice instead of counting negative sites.
    double sites = 0.0;
    VacancyFraction = 0.0;
    for (int s = 0; s < S; ++s) {
        const int pos = GetConstituentPosition(s, va);
        if (pos > 0) {
            VacancyFraction = y(s, pos - 1);
            if (VacancyFraction <= 1.0) sites += DBPhase.Sites[s] * (1.0 - VacancyFraction);
        } else {
            VacancyFraction = 0.0;
            sites += DBPhase.Sites[s];
        }
    }
    InvRealSites = sites > 0.0 ? 1.0 / sites : 0.0;

    const int n = x.GetSize();
    for (int i = 0; i < n; ++i) x[i] = 0.0;
    for (int s = 0; s < S; ++s) {
        for (int j = 0; j < NumConstituentsOn[s]; ++j) {
            const int el = Constituents(s, j);
            if (el != va) x[el] += InvRealSites * DBPhase.Sites[s] * y(s, j);
        }
    }

    for (int i = 0; i < n; ++i) {
        if (i < ElementStatus.GetSize() && ElementStatus[i] == ElementSubstitutional) SubstitutionalFractionSum += x[i];
        if (i != Conditions.ReferenceElement && i < IsFixedElementType.GetSize() && IsFixedElementType[i] == 0)
            UnfixedFractionSum += x[i];
    }
    if (SubstitutionalFractionSum <= 0.0) SubstitutionalFractionSum = 1.0;
    PhaseFraction = CalcPhaseFraction();

    // The disordered part sees the merged sublattices as one, each weighted
    // with its sites.
    if (DBPhase.Model != CVXDBPhase::NoModel && NumMergedSublattices > 0 && !Ydis.IsEmpty()) {
        MergedSites = 0.0;
        for (int s = 0; s < NumMergedSublattices; ++s) MergedSites += DBPhase.Sites[s];
        const int n0 = NumConstituentsOn[0];
        for (int j = 0; j < n0; ++j) {
            double sum = 0.0;
            for (int s = 0; s < NumMergedSublattices; ++s) sum += DBPhase.Sites[s] * y(s, j);
            Ydis(0, j) = MergedSites > 0.0 ? sum / MergedSites : 0.0;
        }
        for (int d = 1; d < DisorderedDBPhase.NumSublattices; ++d) {
            const int s = NumMergedSublattices - 1 + d;
            for (int j = 0; j < NumConstituentsOn[s]; ++j) Ydis(d, j) = y(s, j);
        }
    }

    if (mode == 0 || (flags & FlagNoInternalUnknowns)) return;

    // Derivatives by the unknowns, numbered sublattice by sublattice.
    dXdY.Zero();
    d2XdY2.Zero();
    const int cols = dXdY.Cols();
    const double q = InvRealSites;
    for (int e = 0; e < n && e < dXdY.Rows(); ++e) {
        if (e == va) continue;
        const double d = SiteSumOf(e);
        int u = 0;
        for (int b = 0; b < S; ++b) {
            for (int k = 0; k < NumConstituentsOn[b]; ++k, ++u) {
                if (u >= cols) continue;
                const int elU = Constituents(b, k);
                const double ab = DBPhase.Sites[b];
                if (elU == e)
                    dXdY(e, u) = ab * q;
                else if (elU == va)
                    dXdY(e, u) = d * ab * q * q;
                if (elU != va) continue;
                // Second derivatives are non-zero only with a vacancy.
                int v = 0;
                for (int c = 0; c < S; ++c) {
                    for (int l = 0; l < NumConstituentsOn[c]; ++l, ++v) {
                        if (v >= cols) continue;
                        const int elV = Constituents(c, l);
                        const double ac = DBPhase.Sites[c];
                        double value = 0.0;
                        if (elV == va)
                            value = 2.0 * d * ab * ac * q * q * q;
                        else if (elV == e)
                            value = ac * ab * q * q;
                        d2XdY2(e, u, v) = value;
                        d2XdY2(e, v, u) = value;
                    }
                }
            }
        }
    }

    if (NumMergedSublattices > 0 && !dYdisdY.IsEmpty()) {
        dYdisdY.Zero();
        const int m = dYdisdY.Rows();
        for (int dj = 0; dj < NumDisorderedConstituentsOn[0] && dj < m; ++dj) {
            const int el = DisorderedConstituents(0, dj);
            int u = 0;
            for (int s = 0; s < S; ++s) {
                for (int j = 0; j < NumConstituentsOn[s]; ++j, ++u) {
                    if (s < NumMergedSublattices && Constituents(s, j) == el && u < dYdisdY.Cols() && MergedSites > 0.0)
                        dYdisdY(dj, u) = DBPhase.Sites[s] / MergedSites;
                }
            }
        }
        for (int d = NumDisorderedConstituentsOn[0]; d < m; ++d) {
            const int u = NumConstituents - NumDisorderedConstituents + d;
            if (u >= 0 && u < dYdisdY.Cols()) dYdisdY(d, u) = 1.0;
        }
    }
}

double CVXPhase::SiteSumOf(int a) const
{
    double d = 0.0;
    for (int s = 0; s < DBPhase.NumSublattices; ++s) {
        const int pos = GetConstituentPosition(s, a);
        if (pos > 0) d += DBPhase.Sites[s] * y(s, pos - 1);
    }
    return d;
}

double CVXPhase::CalcPhaseFraction() const
{
    const double substitutional = Gibbs->GetSubstitutionalElementFraction(true);
    return substitutional > 0.0 ? f * SubstitutionalFractionSum / substitutional : 0.0;
}

void CVXPhase::SaveSiteFractions()
{
    SavedY.Copy(y);
}

void CVXPhase::RestoreSiteFractions()
{
    y.Copy(SavedY);
}

double CVXPhase::GetConstituentFractionOfUnknown(int k) const
{
    if (k < 0 || k >= UnknownPosition.Cols()) return 0.0;
    return GetConstituentFraction(UnknownPosition(0, k), UnknownPosition(1, k));
}

int CVXPhase::StoreNucleusSiteFractions(const double* values)
{
    return KinMgr.StoreNucleusComposition(values, NumUnknowns);
}

void CVXPhase::StoreSiteFractionsOf(common::null::Checker<CVXPhase> source)
{
    if (source->NumUnknowns < NumUnknowns || NucleusY.GetSize() < NumUnknowns) return;
    for (int k = 0; k < NumUnknowns; ++k) NucleusY[k] = source->GetConstituentFractionOfUnknown(k);
    StoreNucleusSiteFractions(NucleusY.GetData());
}

// ---- fraction conversions ----

double CVXPhase::GetUFraction(int i) const
{
    if (i < 0 || i >= x.GetSize()) return 0.0;
    return x[i] / (SubstitutionalFractionSum > 0.0 ? SubstitutionalFractionSum : 1.0);
}

double CVXPhase::GetWeightFraction(int i, bool useFE_C) const
{
    const myCArray<double>& z = useFE_C ? FE_C : x;
    if (i < 0 || i >= z.GetSize()) return 0.0;
    double sum = 0.0;
    for (int j = 0; j < z.GetSize() && j < Gibbs->GetNumElements(); ++j)
        if (j != Gibbs->VacancyIndex && z[j] != 0.0) sum += z[j] * Gibbs->Elements[j].Mass;
    return sum > 0.0 ? z[i] * Gibbs->Elements[i].Mass / sum : 0.0;
}

double CVXPhase::GetFixedBasisFraction(int i) const
{
    if (i < 0 || i >= x.GetSize() || UnfixedFractionSum <= 0.0 || UnfixedFractionSum >= 1.0) return 0.0;
    return x[i] / (1.0 - UnfixedFractionSum);
}

double CVXPhase::GetConstituentFraction(int s, int k) const
{
    if (s < 0 || s >= DBPhase.NumSublattices || k < 0 || k >= NumConstituentsOn[s]) return 0.0;
    if (Constituents(s, k) == Conditions.VacancyIndex) return 0.0;
    return InvRealSites * DBPhase.Sites[s] * y(s, k);
}

double CVXPhase::GetVacancyFromContributions(const double* c, int n) const
{
    const int va = Conditions.VacancyIndex;
    double a0 = 0.0;
    double aVa = 0.0;
    for (int s = 0; s < DBPhase.NumSublattices; ++s) (GetConstituentPosition(s, va) > 0 ? aVa : a0) += DBPhase.Sites[s];
    double sVa = 0.0;
    for (int j = 0; j < n && j < UnknownPosition.Cols(); ++j)
        if (GetConstituentPosition(UnknownPosition(0, j), va) > 0) sVa += c[j];
    if (aVa <= 0.0 || sVa >= 1.0) return 0.0;
    return (1.0 - (a0 / aVa + 1.0) * sVa) / (1.0 - sVa);
}

void CVXPhase::SetFractionOn(int s, int j, double v, bool normalise)
{
    y(s, j) = v;
    if (normalise) {
        double sum = 0.0;
        for (int k = 0; k < NumConstituentsOn[s]; ++k) sum += y(s, k);
        if (sum > 0.0)
            for (int k = 0; k < NumConstituentsOn[s]; ++k) y(s, k) /= sum;
    }
    CalcMoleFractions(2);
}

int CVXPhase::SetLastUnknownFraction(double v, bool normalise)
{
    const int s = DBPhase.NumSublattices - 1;
    if (s < 0 || NumConstituentsOn[s] <= 0) return 1;
    SetFractionOn(s, NumConstituentsOn[s] - 1, v, normalise);
    return 1;
}

int CVXPhase::SetVacancyFromContributions(const double* c, int n, bool normalise)
{
    const double v = GetVacancyFromContributions(c, n);
    if (v <= 0.0) return 0;
    // The vacancy of the last sublattice, wherever the database lists it.
    const int s = DBPhase.NumSublattices - 1;
    const int pos = GetConstituentPosition(s, Conditions.VacancyIndex);
    if (pos > 0)
        SetFractionOn(s, pos - 1, v, normalise);
    else
        SetLastUnknownFraction(v, normalise);
    return 1;
}

int CVXPhase::SetSiteFractionsFromContributions(const double* c, int n)
{
    const int S = DBPhase.NumSublattices;
    const int va = Conditions.VacancyIndex;
    if (S > 0 && GetConstituentPosition(S - 1, va) > 0) SetVacancyFromContributions(c, n, false);

    double sites = 0.0;
    for (int s = 0; s < S; ++s) {
        const int pos = GetConstituentPosition(s, va);
        sites += DBPhase.Sites[s] * (pos > 0 ? 1.0 - y(s, pos - 1) : 1.0);
    }
    if (sites <= 0.0) return 1;
    const double q = 1.0 / sites;
    for (int j = 0; j < n && j < UnknownPosition.Cols(); ++j) {
        const int s = UnknownPosition(0, j);
        const int k = UnknownPosition(1, j);
        if (Constituents(s, k) == va || DBPhase.Sites[s] <= 0.0) continue;
        y(s, k) = c[j] / (q * DBPhase.Sites[s]);
    }
    return 1;
}

double CVXPhase::GetMoleFractionDerivative(int a, int b, int k) const
{
    const int va = Conditions.VacancyIndex;
    if (a < 0 || a == va || b < 0 || b >= DBPhase.NumSublattices || k < 0 || k >= NumConstituentsOn[b]) return 0.0;
    const int el = Constituents(b, k);
    const double q = InvRealSites;
    if (el == a) return DBPhase.Sites[b] * q;
    if (el == va) return SiteSumOf(a) * DBPhase.Sites[b] * q * q;
    return 0.0;
}

double CVXPhase::GetMoleFractionSecondDerivative(int a, int b, int k, int c, int l) const
{
    const int va = Conditions.VacancyIndex;
    const int S = DBPhase.NumSublattices;
    if (a < 0 || a == va || b < 0 || b >= S || c < 0 || c >= S || k < 0 || k >= NumConstituentsOn[b] || l < 0 ||
        l >= NumConstituentsOn[c])
        return 0.0;
    const int el1 = Constituents(b, k);
    const int el2 = Constituents(c, l);
    const double q = InvRealSites;
    const double ab = DBPhase.Sites[b];
    const double ac = DBPhase.Sites[c];
    if (el1 == va && el2 == va) return 2.0 * SiteSumOf(a) * ab * ac * q * q * q;
    if (el1 == va && el2 == a) return ac * ab * q * q;
    if (el2 == va && el1 == a) return ab * ac * q * q;
    return 0.0;
}

// ---- unknown exchange with the solver vector ----

int CVXPhase::GetUnknowns(double* v) const
{
    if (flags & (FlagSuspended | FlagDormant)) return 1;
    const bool amountFromBalance = Gibbs->RefPhaseAmountFromBalance != 0 && Gibbs->RefPhase.unchecked() == this;
    const bool active = (flags & FlagActive) != 0;
    const bool fixed = (flags & FlagFixed) != 0;
    if (active && !fixed && !amountFromBalance && AmountPos >= 0) v[AmountPos] = f;
    if ((flags & FlagFixedFormulaUnits) && FixedAmountPos >= 0) v[FixedAmountPos] = FixedAmountMultiplier;
    if (flags & FlagNoInternalUnknowns) return -1;
    if (!active && !fixed) return 1;

    for (int j = 0; j < NumUnknowns; ++j) v[SiteFractionPos + j] = y(UnknownPosition(0, j), UnknownPosition(1, j));

    if (!Gibbs->TrapsFollowSiteFractions && KinMgr.soluteTrapModel == 1) {
        int pos = TrapUnknownPos;
        for (int s = 0; s < DBPhase.NumSublattices; ++s) {
            if (!TrapSublattice[s]) continue;
            for (int j = 0; j < NumConstituentsOn[s]; ++j) {
                const int el = Constituents(s, j);
                if (el == Conditions.VacancyIndex || el == Conditions.ReferenceElement) continue;
                v[pos++] = beta_regular(s, j);
                v[pos++] = beta_trap(s, j);
            }
        }
    }

    if (FixedElementPos >= 0) {
        int row = 0;
        for (int i = 0; i < IsFixedElementType.GetSize() && row < NumFixedElementRows; ++i)
            if (IsFixedElementType[i] != 0 && HasConstituent(i)) v[FixedElementPos + row++] = FixedElementMultipliers[i];
    }

    for (int i = 0; i < SignFlags.GetSize(); ++i)
        if (SignFlags[i] && SignPositions[i] >= 0) v[SignPositions[i]] = SignValues[i];
    return 1;
}

int CVXPhase::SetUnknowns(const double* v)
{
    if (flags & (FlagSuspended | FlagDormant)) return 1;
    const bool amountFromBalance = Gibbs->RefPhaseAmountFromBalance != 0 && Gibbs->RefPhase.unchecked() == this;
    const bool active = (flags & FlagActive) != 0;
    const bool fixed = (flags & FlagFixed) != 0;
    if (amountFromBalance) {
        double others = 0.0;
        for (CVXPhase* p = Gibbs->GetFirstPhase().unchecked(); p; p = p->Next.unchecked())
            if (p != this && !(p->flags & FlagSuspended)) others += p->f;
        f = 1.0 - others;
    } else if (active && !fixed && AmountPos >= 0) {
        f = std::clamp(v[AmountPos], 0.0, 1.0);
    }
    if ((flags & FlagFixedFormulaUnits) && FixedAmountPos >= 0) FixedAmountMultiplier = v[FixedAmountPos];
    if (flags & FlagNoInternalUnknowns) return -1;
    if (!active && !fixed) return 1;

    const double minY = Conditions.MinSiteFraction;
    for (int j = 0; j < NumUnknowns; ++j) {
        double value = v[SiteFractionPos + j];
        if (!std::isfinite(value) || value < minY)
            value = minY;
        else if (value > 1.0)
            value = 1.0;
        y(UnknownPosition(0, j), UnknownPosition(1, j)) = value;
    }

    if (!Gibbs->TrapsFollowSiteFractions && KinMgr.soluteTrapModel == 1) {
        int pos = TrapUnknownPos;
        for (int s = 0; s < DBPhase.NumSublattices; ++s) {
            if (!TrapSublattice[s]) continue;
            for (int j = 0; j < NumConstituentsOn[s]; ++j) {
                const int el = Constituents(s, j);
                if (el == Conditions.VacancyIndex || el == Conditions.ReferenceElement) continue;
                beta_regular(s, j) = v[pos++];
                beta_trap(s, j) = v[pos++];
            }
        }
    }

    if (FixedElementPos >= 0) {
        int row = 0;
        for (int i = 0; i < IsFixedElementType.GetSize() && row < NumFixedElementRows; ++i)
            if (IsFixedElementType[i] != 0 && HasConstituent(i)) FixedElementMultipliers[i] = v[FixedElementPos + row++];
    }

    for (int i = 0; i < SignFlags.GetSize(); ++i)
        if (SignFlags[i] && SignPositions[i] >= 0) SignValues[i] = v[SignPositions[i]];

    CalcMoleFractions(2);
    return 1;
}

int CVXPhase::MergeParent()
{
    CVXPhase& parent = *Parent; // raises for a phase without parent
    const double fP = parent.f;
    if (fP <= 0.0) return 1;
    if (parent.NumUnknowns < NumUnknowns || NucleusY.GetSize() < NumUnknowns) return 1;

    const int va = Conditions.VacancyIndex;
    const double fOwn = f;
    for (int j = 0; j < NumUnknowns; ++j) {
        const bool vacancy = Constituents(UnknownPosition(0, j), UnknownPosition(1, j)) == va;
        const double cP = vacancy ? 0.0 : parent.GetConstituentFractionOfUnknown(j);
        const double cOwn = vacancy ? 0.0 : GetConstituentFractionOfUnknown(j);
        NucleusY[j] = fOwn <= 0.0 ? cP : (cOwn * fOwn + cP * fP) / (fOwn + fP);
    }
    f = fOwn <= 0.0 ? fP : fOwn + fP;
    const int result = StoreNucleusSiteFractions(NucleusY.GetData());
    parent.f = 0.0;
    return result;
}
