// Constituents, sublattices and the numbering of a phase's unknowns.

#include "phase/CVXPhase.h"

#include "database/CVXDataMgr.h"
#include "database/TThermFkt.h"
#include "database/TThermFktMgr.h"
#include "database/constituent_text.h"
#include "gibbs/CVXGibbs.h"
#include "app/app_services.h"
#include "phase/linking_from_stream.h"
#include "precipitation/CVXPrecipitationDomain.h"

#include "kernel_helpers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>

namespace {

// The sublattices of a constituent text; empty on a malformed text.
vx::database::ConstituentLists ParseText(const char* text, bool* ok)
{
    vx::database::ConstituentLists lists;
    *ok = text && vx::database::parseConstituentText(QByteArrayView(text), lists);
    return lists;
}

} // namespace

int CVXPhase::SetupFromDBPhase(const CVXDBPhase& record, CVXDataMgr* dataMgr, CVXGibbs* gibbs)
{
    DataMgr = dataMgr;
    Gibbs = gibbs;
    DBPhase = record;
    if (!dataMgr || !gibbs) return -1;
    const int S = DBPhase.NumSublattices;
    if (S < 1 || S > CVXDBPhase::kMaxSublattices) return -1;

    // A negative site number marks the split-site sublattice, which shares
    // the sites of the sublattice before it; the first sublattice has none
    // to share with, so such a record is refused.
    TotalSites = 0.0;
    for (int s = 0; s < S; ++s) {
        if (DBPhase.Sites[s] < 0.0) {
            if (s == 0) return -1;
            SplitSites = DBPhase.Sites[s - 1];
            SplitSublattice = s;
            DBPhase.Sites[s] = -DBPhase.Sites[s];
        }
        TotalSites += std::fabs(DBPhase.Sites[s]);
    }

    SetBaseName(record.Name);
    std::strncpy(FullName, BaseName, kFullNameSize - 1);

    const int n = gibbs->GetNumElements();
    NumConstituentsOn.SetSize(0);
    NumConstituentsOn.SetSize(S);
    ElementStatus.SetSize(0);
    ElementStatus.SetSize(n);
    NumMergedSublattices = 0;

    if (record.DisorderedIndex >= 0) {
        const CVXDBPhase* disordered = dataMgr->GetPhase(record.DisorderedIndex);
        if (!disordered || disordered->NumSublattices < 1 || disordered->NumSublattices > S) return -1;
        DisorderedDBPhase = *disordered;
        NumMergedSublattices = S - disordered->NumSublattices + 1;
        NumDisorderedConstituentsOn.SetSize(0);
        NumDisorderedConstituentsOn.SetSize(disordered->NumSublattices);
    }

    if (SetupConstituents(nullptr, 0) < 0) return -1;

    if (record.DisorderedIndex >= 0) {
        Ydis.Resize(DisorderedDBPhase.NumSublattices, MaxConstituents);
        if (DisorderedConstituents.IsEmpty()) DisorderedConstituents.Resize(DisorderedDBPhase.NumSublattices, MaxConstituents);
    }

    auto zeroed = [](auto& array, int size) {
        array.SetSize(0);
        array.SetSize(size);
    };
    for (int i = 0; i < SignValues.GetSize(); ++i) SignValues[i] = 0.0;
    zeroed(IsFixedElementType, n);
    zeroed(Fixed_X, n);
    zeroed(x, n);
    zeroed(FE_C, n);
    zeroed(ChemicalPotentials, n);
    zeroed(ChemPotMethod, n);
    zeroed(ChemPotSublattice, n);
    zeroed(PureElementChemPot, n);
    zeroed(PureElementG, n);
    zeroed(PureElementTC, n);
    zeroed(PureElementBMAGN, n);
    zeroed(mf_sum, n);
    zeroed(mq_sum, n);
    zeroed(cr_sum, n);
    y.Resize(S, MaxConstituents);
    SavedY.Resize(S, MaxConstituents);
    beta_regular.Resize(S, MaxConstituents);
    beta_trap.Resize(S, MaxConstituents);
    zeroed(TrapSublattice, S);
    zeroed(TrapValues, n);
    zeroed(TrapElement, n);
    TrapFactor = 1.0;
    HasTrap = 0;
    NumTrapKinds = 0;
    KinMgr.SetupElementArrays(n, S, MaxConstituents);

    StateLines.RemoveAllLines();
    BufferLines.RemoveAllLines();
    BufferLines.SetDimensions(MaxConstituents * S, n, n);
    BufferLines.SetSoluteTrapCount(KinMgr.GetNumSoluteTraps());
    BufferLines.SetCouplePairCount(KinMgr.GetNumCoupledPairs());

    if (NumConstituents <= 0) return -1;
    VariableIndex.Resize(S, MaxConstituents);
    UnknownPosition.Resize(2, NumConstituents);
    zeroed(MagneticAlpha2, n);
    Parent.clear();
    CompositionSetNumber = 0;
    NumChildren = 0;
    Kind = KindNone;
    zeroed(NucleusY, NumConstituents);
    KinMgr.ResetElementFactors(n);
    return 0;
}

int CVXPhase::SetupConstituents(const char* majorText, int mode)
{
    if (!DataMgr || !Gibbs) return -1;
    const QList<QByteArray>& texts = DataMgr->GetConstituentTexts();
    if (DBPhase.TextIndex < 0 || DBPhase.TextIndex >= texts.size()) return -1;
    const int S = DBPhase.NumSublattices;

    bool ok = false;
    const vx::database::ConstituentLists own = ParseText(texts[DBPhase.TextIndex].constData(), &ok);
    if (!ok) return -1;

    if (!majorText) {
        // The constituents that are selected elements, sublattice by sublattice.
        MaxConstituents = 0;
        NumConstituents = 0;
        std::vector<std::vector<int>> lists(static_cast<size_t>(S));
        for (int s = 0; s < S && s < own.size(); ++s) {
            for (const vx::database::Constituent& c : own[s]) {
                const int el = Gibbs->GetElementIndex(c.name.constData());
                if (el < 0) continue;
                if (std::find(lists[s].begin(), lists[s].end(), el) != lists[s].end()) continue;
                ElementStatus[el] = ElementSubstitutional;
                lists[s].push_back(el);
            }
            MaxConstituents = std::max(MaxConstituents, static_cast<std::int32_t>(lists[s].size()));
            NumConstituents += static_cast<std::int32_t>(lists[s].size());
        }
        // A sublattice left without constituents (species, unselected
        // elements, an ionic model) cannot be modelled.
        for (const std::vector<int>& list : lists)
            if (list.empty()) return -1;

        Constituents.Resize(S, MaxConstituents);
        Major.Resize(S, MaxConstituents);
        for (int s = 0; s < S; ++s) {
            NumConstituentsOn[s] = static_cast<std::int32_t>(lists[s].size());
            for (size_t j = 0; j < lists[s].size(); ++j) Constituents(s, static_cast<int>(j)) = lists[s][j];
        }
        if (NumMergedSublattices > 0) {
            const int D = DisorderedDBPhase.NumSublattices;
            DisorderedConstituents.Resize(D, MaxConstituents);
            for (int d = 0; d < D; ++d) {
                const int s = d == 0 ? 0 : NumMergedSublattices - 1 + d;
                NumDisorderedConstituentsOn[d] = NumConstituentsOn[s];
                for (int j = 0; j < NumConstituentsOn[s]; ++j) DisorderedConstituents(d, j) = Constituents(s, j);
            }
        }
    }

    ElementMajor.SetSize(0);
    ElementMajor.SetSize(Gibbs->GetNumElements());

    vx::database::ConstituentLists majors = own;
    bool listedCounts = false; // mode 0 of a major text: every listed name is major
    if (majorText) {
        majors = ParseText(majorText, &ok);
        if (!ok) return -1;
        listedCounts = mode == 0;
    }
    for (int s = 0; s < S; ++s) {
        for (int j = 0; j < NumConstituentsOn[s]; ++j) {
            int flag = 0;
            if (s < majors.size()) {
                for (const vx::database::Constituent& c : majors[s]) {
                    if (Gibbs->GetElementIndex(c.name.constData()) != Constituents(s, j)) continue;
                    flag = listedCounts || c.major ? 1 : 0;
                    break;
                }
            }
            Major(s, j) = flag;
            ElementMajor[Constituents(s, j)] |= flag;
        }
    }

    if (majorText) UpdateMatrixFlag(true);
    return NumConstituents;
}

int CVXPhase::SetupPhase(int /*start*/)
{
    try {
        const int S = DBPhase.NumSublattices;
        const int n = Gibbs->GetNumElements();
        const int va = Gibbs->VacancyIndex;
        const int ref = Gibbs->ReferenceElement;

        NumUnknowns = NumSublatticeRows = NumTrapRows = NumTrapUnknowns = NumFixedElementRows = 0;
        PopIndex.SetSize(0);
        PopIndex.SetSize(S);
        RefSublattice = VaSublattice = RefPosition = VaPosition = -1;

        for (int s = 0; s < S; ++s) {
            bool refSeen = false;
            for (int j = 0; j < NumConstituentsOn[s]; ++j) {
                const int el = Constituents(s, j);
                if (el == ref || el == va) {
                    PopIndex[s] = j;
                    (el == ref ? RefSublattice : VaSublattice) = s;
                    (el == ref ? RefPosition : VaPosition) = j;
                    if (el == ref) refSeen = true;
                } else if (Major(s, j) && !refSeen) {
                    PopIndex[s] = j;
                }
            }
            const bool holdsRef = GetConstituentPosition(s, ref) > 0;
            const bool holdsVa = GetConstituentPosition(s, va) > 0;
            const bool holdsC = GetConstituentPosition(s, Gibbs->GetElementIndex("C")) > 0;
            const bool holdsN = GetConstituentPosition(s, Gibbs->GetElementIndex("N")) > 0;
            for (int j = 0; j < NumConstituentsOn[s]; ++j) {
                const int el = Constituents(s, j);
                std::int32_t& status = ElementStatus[el];
                const double mass = Gibbs->Elements[el].Mass;
                if (holdsRef) {
                    status = ElementSubstitutional;
                } else if (holdsVa) {
                    status = ElementInterstitial;
                } else if (mass > 11.0 && mass <= 18.0) {
                    status = ElementInterstitial;
                } else if (S > 1 && (holdsC || holdsN)) {
                    status = ElementInterstitial;
                }
                if (status == ElementAbsent) status = ElementUnclassified;
            }
        }

        if (ThermFunctions && Gibbs->OwnsSolverWorkArea != 0) MarkEndMemberParameters();

        int result = 1;
        if (!(flags & FlagNoInternalUnknowns) && S > 0) {
            result = 1 + NumConstituents;
            NumUnknowns = NumConstituents;
            NumSublatticeRows = S;
        }

        bool allSingle = S > 0;
        for (int s = 0; s < S; ++s) allSingle = allSingle && NumConstituentsOn[s] == 1;
        const int c = NumConstituents + (allSingle ? S : 0);
        for (myCArray<double>* v : {&dgf, &dgm, &dgtrap, &dgmagn, &dtc, &dbmagn}) {
            v->SetSize(0);
            v->SetSize(c + 1);
        }
        for (DoubleMatrix* m : {&d2gm, &d2gmagn, &d2tc, &d2bmagn, &d2gconf}) m->Resize(c + 2, c + 2);
        d3gT.Resize(c, c);
        d3g_magnT.Resize(c, c);
        dXdY.Resize(n, c);
        d2XdY2.Resize(n, c, c);
        SignFlags.SetSize(0);
        SignFlags.SetSize(3 * c);
        SignPositions.SetSize(0);
        SignPositions.SetSize(3 * c);
        SignValues.SetSize(0);
        SignValues.SetSize(3 * c);
        FixedElementMultipliers.SetSize(0);
        FixedElementMultipliers.SetSize(n);
        FixedAmountMultiplier = 0.0;

        LocalUnknownCount = NumUnknowns;
        LocalMultiplierCount = S + n;
        LocalExtraCount = NumUnknowns;
        LocalWorkSize = S + n + 3 * NumUnknowns;
        NumWorkRows = NumWorkCols = LocalWorkSize;
        NewtonX.SetSize(NumWorkRows);
        for (myCArray<double>* v : {&NewtonStep, &NewtonF, &NewtonXTrial, &NewtonFSaved}) {
            v->SetSize(0);
            v->SetSize(NumWorkRows);
        }
        SublatticeMultipliers.SetSize(0);
        SublatticeMultipliers.SetSize(S);
        SublatticeMultipliers2.SetSize(0);
        SublatticeMultipliers2.SetSize(S);
        NewtonJacobian.Resize(3 * NumWorkRows, 3 * NumWorkCols);

        TrapFactor = 1.0;
        for (int i = 0; i < TrapValues.GetSize(); ++i) TrapValues[i] = 1.0;
        HasTrap = 0;
        for (int s = 0; s < TrapSublattice.GetSize(); ++s) TrapSublattice[s] = 0;
        for (int i = 0; i < TrapElement.GetSize(); ++i) TrapElement[i] = 0;
        NumTrapKinds = 0;

        const bool lastHasVa = S > 0 && GetConstituentPosition(S - 1, va) > 0;
        std::vector<int> perSublattice(static_cast<size_t>(S));
        for (int s = 0; s < S; ++s) perSublattice[s] = NumConstituentsOn[s] - (GetConstituentPosition(s, va) > 0 ? 1 : 0);
        KinMgr.SetupSublattices(S, NumUnknowns - (lastHasVa ? 1 : 0), lastHasVa, perSublattice);

        StateLines.SetDimensions(S * MaxConstituents, n, NumUnknowns - (lastHasVa ? 1 : 0));
        StateLines.SetSoluteTrapCount(KinMgr.GetNumSoluteTraps());
        StateLines.SetCouplePairCount(KinMgr.GetNumCoupledPairs());
        if (!LinkingFromStream()) StateLines.InsertLine(0);

        if (NumMergedSublattices > 0) {
            const int D = DisorderedDBPhase.NumSublattices;
            NumDisorderedConstituents = 0;
            for (int d = 0; d < D; ++d) {
                NumDisorderedConstituentsOn[d] = NumConstituentsOn[d == 0 ? 0 : NumMergedSublattices - 1 + d];
                NumDisorderedConstituents += NumDisorderedConstituentsOn[d];
            }
            DisorderedVariableIndex.Resize(D, MaxConstituents);
            DisorderedUnknownPosition.Resize(2, NumDisorderedConstituents);
            DisorderedOffset.SetSize(0);
            DisorderedOffset.SetSize(NumConstituents);
            for (myCArray<double>* v : {&dgm_dis, &dtc_dis, &dbmagn_dis}) {
                v->SetSize(0);
                v->SetSize(c + 1);
            }
            for (DoubleMatrix* m : {&d2gm_dis, &d2tc_dis, &d2bmagn_dis}) m->Resize(c + 2, c + 2);
            dYdisdY.Resize(NumDisorderedConstituents, NumUnknowns);
        }
        return result;
    } catch (const std::exception&) {
        vx::app::reportError("VantrelKernel: generel exception caught in \nfunction CVXPhase::SetupPhase(void)");
        return 0;
    }
}

void CVXPhase::MarkEndMemberParameters()
{
    const int S = DBPhase.NumSublattices;
    const int va = Gibbs->VacancyIndex;
    for (int p = 0; p < ThermFunctions->GetSize(); ++p) {
        TThermFkt* parameter = ThermFunctions->At(p);
        const TThermFkt::Sublattices& names = parameter->Constituents();
        if (names.size() != S) continue;
        bool single = true;
        for (const QList<QByteArray>& list : names) single = single && list.size() == 1;
        if (!single) continue;
        int mark = -2; // no element seen yet
        for (const QList<QByteArray>& list : names) {
            const int el = Gibbs->GetElementIndex(list.front().constData());
            if (el == va) continue;
            if (mark == -2)
                mark = el;
            else if (mark != el)
                mark = -1;
        }
        parameter->elementMark = mark == -2 ? Gibbs->ReferenceElement : mark;
    }
}

int CVXPhase::SetupVariableIndex(int start)
{
    const int S = DBPhase.NumSublattices;
    const int va = Gibbs->VacancyIndex;
    const int ref = Gibbs->ReferenceElement;
    const bool amountFromBalance = Gibbs->RefPhaseAmountFromBalance != 0 && Gibbs->RefPhase.unchecked() == this;

    NumUnknowns = NumSublatticeRows = NumTrapRows = NumTrapUnknowns = NumFixedElementRows = 0;
    AmountPos = start;
    SiteFractionPos = amountFromBalance ? start : start + 1;

    if (!(flags & FlagNoInternalUnknowns)) {
        HasTrap = 0;
        CVXPrecipitationDomain* domain = KinMgr.PrecDomain;
        for (int s = 0; s < S; ++s) {
            bool trapped = false;
            for (int j = 0; j < NumConstituentsOn[s]; ++j) {
                VariableIndex(s, j) = NumUnknowns;
                UnknownPosition(0, NumUnknowns) = s;
                UnknownPosition(1, NumUnknowns) = j;
                ++NumUnknowns;
                const int el = Constituents(s, j);
                if (el == va || el == ref || KinMgr.soluteTrapModel == 3) continue;
                // The mark tells whether the element has an active trap of
                // its own, whatever the order of the trap records.
                TrapElement[el] = 0;
                for (const struct_Solute_Trap& trap : KinMgr.fsd_traps) {
                    if (trap.element != el || !trap.active) continue;
                    trapped = true;
                    if (domain) {
                        TrapFactor = 1.0 / domain->ReciprocalRegularSiteFraction;
                        TrapValues[el] = domain->GetTrapOccupancyFactor(el);
                        HasTrap = 1;
                        TrapElement[el] = 1;
                        NumTrapKinds = domain->NumTrapKinds;
                    }
                }
            }
            ++NumSublatticeRows;
            TrapSublattice[s] = trapped ? 1 : 0;
            if (trapped && !Gibbs->TrapsFollowSiteFractions) {
                NumTrapRows += 2 * NumConstituentsOn[s] - 2;
                NumTrapUnknowns += NumConstituentsOn[s] - 1;
            }
        }

        if (NumMergedSublattices > 0) {
            // Offsets of each unknown inside its disordered sublattice block.
            for (int s = 0; s < S; ++s) {
                int base = 0;
                if (s >= NumMergedSublattices)
                    for (int t = NumMergedSublattices - 1; t < s; ++t) base += NumConstituentsOn[t];
                for (int j = 0; j < NumConstituentsOn[s]; ++j) DisorderedOffset[VariableIndex(s, j)] = base + j;
            }
            int number = 0;
            for (int d = 0; d < DisorderedDBPhase.NumSublattices; ++d) {
                for (int j = 0; j < NumDisorderedConstituentsOn[d]; ++j) {
                    DisorderedVariableIndex(d, j) = number;
                    DisorderedUnknownPosition(0, number) = d;
                    DisorderedUnknownPosition(1, number) = j;
                    ++number;
                }
            }
        }
    }

    TrapUnknownPos = SiteFractionPos + NumUnknowns;

    const bool counts = !(flags & (FlagSuspended | FlagDormant)) && (flags & (FlagActive | FlagFixed));
    if (counts) {
        for (int i = 0; i < IsFixedElementType.GetSize(); ++i)
            if (IsFixedElementType[i] != 0 && HasConstituent(i)) ++NumFixedElementRows;
    }

    NumLinkedFunctions = LinkParameters();
    UpdateMatrixFlag(true);

    if (flags & FlagDormant) return 0;
    if (flags & FlagFixed) return 1;
    return (amountFromBalance ? 0 : 1) + NumUnknowns;
}

int CVXPhase::GetConstituentPosition(int s, int el) const
{
    if (s < 0 || s >= DBPhase.NumSublattices || s >= NumConstituentsOn.GetSize() || el < 0) return 0;
    for (int j = 0; j < NumConstituentsOn[s]; ++j)
        if (Constituents(s, j) == el) return j + 1;
    return 0;
}

int CVXPhase::GetVariableIndex(int s, int el) const
{
    const int pos = GetConstituentPosition(s, el);
    return pos > 0 ? VariableIndex(s, pos - 1) : -1;
}

int CVXPhase::GetDisorderedConstituentPosition(int s, int el) const
{
    if (s < 0 || s >= NumDisorderedConstituentsOn.GetSize() || el < 0) return 0;
    for (int j = 0; j < NumDisorderedConstituentsOn[s]; ++j)
        if (DisorderedConstituents(s, j) == el) return j + 1;
    return 0;
}

int CVXPhase::GetDisorderedVariableIndex(int s, int el) const
{
    const int pos = GetDisorderedConstituentPosition(s, el);
    return pos > 0 && !DisorderedVariableIndex.IsEmpty() ? DisorderedVariableIndex(s, pos - 1) : -1;
}

double* CVXPhase::GetSiteFractionPtr(int s, int el)
{
    const int pos = GetConstituentPosition(s, el);
    return pos > 0 ? &y(s, pos - 1) : nullptr;
}

double* CVXPhase::GetDisorderedSiteFractionPtr(int s, int el)
{
    const int pos = GetDisorderedConstituentPosition(s, el);
    return pos > 0 && !Ydis.IsEmpty() ? &Ydis(s, pos - 1) : nullptr;
}

bool CVXPhase::HasConstituent(int el) const
{
    for (int s = 0; s < DBPhase.NumSublattices; ++s)
        if (GetConstituentPosition(s, el) > 0) return true;
    return false;
}

bool CVXPhase::IsElementOnSingleSites(int el) const
{
    for (int s = 0; s < DBPhase.NumSublattices; ++s)
        if (GetConstituentPosition(s, el) > 0 && NumConstituentsOn[s] >= 2) return false;
    return true;
}

bool CVXPhase::CanFixElement(int type, int el) const
{
    if (type == 0) return true;
    if (type >= 1 && type <= 3) return !IsElementOnSingleSites(el);
    return false;
}

void CVXPhase::GetConstituentsText(CVXString& out, int options) const
{
    if (!Gibbs) return;
    CVXString text;
    if (options & 4) text += ":";
    for (int s = 0; s < DBPhase.NumSublattices; ++s) {
        int written = 0;
        for (int j = 0; j < NumConstituentsOn[s]; ++j) {
            const bool major = Major(s, j) != 0;
            if ((options & 2) && !major) continue;
            text += Gibbs->Elements[Constituents(s, j)].Name;
            if (major && !(options & 1)) text += "%";
            text += ",";
            ++written;
        }
        if (written > 0)
            text.SetAt(text.GetLength() - 1, ':');
        else
            text += ":";
    }
    if (!(options & 4) && text.GetLength() > 0 && text[text.GetLength() - 1] == ':') text.Truncate(text.GetLength() - 1);
    out += text;
}

void CVXPhase::UpdateMatrixFlag(bool withRoutes)
{
    if (!Gibbs) return;
    bool all = true;
    for (int i = 0; i < Gibbs->GetNumElements() && i < ElementStatus.GetSize(); ++i)
        if (i != Gibbs->VacancyIndex && ElementStatus[i] == ElementAbsent) all = false;
    // The route set-up always runs: a phase that lacks an element still needs
    // the methods for the elements it holds, even though it is no matrix.
    if (withRoutes) all = ClassifyChemicalPotentialMethods() != 0 && all;

    bool majorUnknown = false;
    bool refMajor = false;
    int ref = DataMgr ? DataMgr->GetReferenceElementIndex() : -1;
    if (ref < 0) ref = Gibbs->ReferenceElement;
    for (int s = 0; s < DBPhase.NumSublattices; ++s) {
        for (int j = 0; j < NumConstituentsOn[s]; ++j) {
            if (!Major(s, j)) continue;
            majorUnknown = true;
            if (Constituents(s, j) == ref) refMajor = true;
        }
    }
    const bool majorOk = !majorUnknown || refMajor;

    if (all && majorOk)
        flags |= FlagMatrix;
    else
        flags &= ~static_cast<std::uint32_t>(FlagMatrix);
}
