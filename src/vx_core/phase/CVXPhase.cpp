#include "phase/CVXPhase.h"

#include "database/TThermFktMgr.h"
#include "gibbs/CVXGibbs.h"

#include <QMutexLocker>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Appends `text` to the zero-terminated buffer, never past its size.
void AppendBounded(char* buffer, size_t size, const char* text)
{
    const size_t used = std::strlen(buffer);
    if (used + 1 >= size) return;
    std::strncat(buffer, text, size - used - 1);
}

void CopyBounded(char* buffer, size_t size, const char* text, size_t maxChars)
{
    const size_t n = std::min({std::strlen(text), maxChars, size - 1});
    std::memcpy(buffer, text, n);
    buffer[n] = '\0';
}

} // namespace

CVXPhase::CVXPhase(CVXGibbs* gibbs)
    : Gibbs(gibbs),
      KinMgr(gibbs),
      SiteShareExpression("0.0"),
      Parent([this] { return QStringLiteral("child ") + GetName(0); }),
      OriginalParent([this] { return QStringLiteral("child ") + GetName(0); })
{
    if (gibbs) {
        SiteShareExpression.SetFuncDesc("0.0", gibbs, true, true);
        Conditions = gibbs->CurrentPhaseConditions();
    }
    Magic = kMagic;
    KinMgr.myPhase = this;
    BaseName[0] = '\0';
    FullName[0] = '\0';
    CreationIndex = -1;
    ThermFunctions = nullptr;
    DataMgr = nullptr;
    Parent.clear();
    OriginalParent.clear();
}

CVXPhase::~CVXPhase()
{
    StateLines.RemoveAllLines();
    BufferLines.RemoveAllLines();
    BufferLineSets.clear();

    if (ThermFunctions) {
        ThermFunctions->Clear();
        delete ThermFunctions;
        ThermFunctions = nullptr;
    }
    RemoveDiffusionData();
    RemovePhysicalData();

    NewtonJacobian.Free();
    EndMemberMatrix.Free();
    EndMemberWork.Free();
    EndMemberScratch.Free();

    // Every named reference that still points here reads "no phase" from now
    // on (or is handed to its callback).
    common::null::Tracker<CVXPhase>::invalidateAll(this);
}

QString CVXPhase::GetName(int maxLen)
{
    const QMutexLocker lock(&Mutex);

    char tag[16];
    std::snprintf(tag, sizeof tag, "#%02d", static_cast<int>(CompositionSetNumber));

    CopyBounded(FullName, sizeof FullName, BaseName, kBaseNameSize);
    if (Kind != KindNone) {
        if (CompositionSetNumber != 0) AppendBounded(FullName, sizeof FullName, tag);
        char suffix[24] = {};
        switch (Kind) {
        case KindS: std::snprintf(suffix, sizeof suffix, "_S"); break;
        case KindT: std::snprintf(suffix, sizeof suffix, "_T"); break;
        case KindTS: std::snprintf(suffix, sizeof suffix, "_TS"); break;
        case KindPrecipitate: std::snprintf(suffix, sizeof suffix, "_P%d", static_cast<int>(PrecipitateNumber)); break;
        default: break;
        }
        AppendBounded(FullName, sizeof FullName, suffix);
    } else if (maxLen <= 0) {
        if (CompositionSetNumber != 0) AppendBounded(FullName, sizeof FullName, tag);
    } else if (maxLen > 2) {
        // Listings cut the base name to the column but keep the set tag, so a
        // composition set may overrun the column by one character.
        if (CompositionSetNumber > 0) {
            if (std::strlen(FullName) > static_cast<size_t>(maxLen - 2)) FullName[maxLen - 2] = '\0';
            AppendBounded(FullName, sizeof FullName, tag);
        } else if (std::strlen(FullName) > static_cast<size_t>(maxLen)) {
            FullName[std::min(maxLen, kFullNameSize - 1)] = '\0';
        }
    }
    return QString::fromLatin1(FullName);
}

void CVXPhase::SetBaseName(const char* name)
{
    CopyBounded(BaseName, sizeof BaseName, name ? name : "", kBaseNameSize - 1);
}

const char* CVXPhase::UpdateCompositionLabel()
{
    CompositionLabel.Empty();
    if (!Gibbs) return CompositionLabel.GetString();

    const int n = std::min({Gibbs->GetNumElements(), ElementStatus.GetSize(), x.GetSize()});
    std::vector<int> lists[2];
    for (int i = 0; i < n; ++i) {
        if (i == Gibbs->VacancyIndex || x[i] <= 0.1) continue;
        if (ElementStatus[i] == ElementSubstitutional) lists[0].push_back(i);
        if (ElementStatus[i] == ElementInterstitial) lists[1].push_back(i);
    }
    for (auto& list : lists) {
        std::stable_sort(list.begin(), list.end(), [this](int a, int b) { return x[a] > x[b]; });
        for (int i : list) {
            CVXString part;
            part.Format("%s%d", Gibbs->Elements[i].Name, static_cast<int>(100.0 * x[i]));
            CompositionLabel += part;
        }
    }
    return CompositionLabel.GetString();
}

int CVXPhase::CopyDataFrom(common::null::Checker<CVXPhase> source)
{
    const CVXPhase& s = *source; // raises "invalid phase" for a null handle

    flags = s.flags;
    SwitchCount = s.SwitchCount;
    DeactivationCount = s.DeactivationCount;
    FixCountdown = s.FixCountdown;

    f = s.f;
    PhaseFraction = s.PhaseFraction;
    VacancyFraction = s.VacancyFraction;
    gm = s.gm;
    sconf = s.sconf;
    MolarMass = s.MolarMass;
    SubstitutionalFractionSum = s.SubstitutionalFractionSum;
    UnfixedFractionSum = s.UnfixedFractionSum;
    gparam = s.gparam;
    gf = s.gf;
    conf_sum = s.conf_sum;
    gmagn = s.gmagn;
    xi_num = s.xi_num;
    xi_den = s.xi_den;
    tc = s.tc;
    bmagn = s.bmagn;
    InvRealSites = s.InvRealSites;
    hmva = s.hmva;
    smva = s.smva;
    x_va_eq = s.x_va_eq;
    SiteShareExpression = s.SiteShareExpression;
    SavedSiteShareExpression = s.SavedSiteShareExpression;
    SplitSublattice = s.SplitSublattice;
    SplitSites = s.SplitSites;
    SignFlags.Copy(s.SignFlags);
    SignPositions.Copy(s.SignPositions);
    IsFixedElementType.Copy(s.IsFixedElementType);
    Fixed_X.Copy(s.Fixed_X);
    FixedFormulaUnits = s.FixedFormulaUnits;
    RefSublattice = s.RefSublattice;
    VaSublattice = s.VaSublattice;
    RefPosition = s.RefPosition;
    VaPosition = s.VaPosition;
    NumConstituents = s.NumConstituents;
    NumUnknowns = s.NumUnknowns;
    NumSublatticeRows = s.NumSublatticeRows;
    NumTrapRows = s.NumTrapRows;
    NumTrapUnknowns = s.NumTrapUnknowns;
    NumFixedElementRows = s.NumFixedElementRows;
    NumWorkRows = s.NumWorkRows;
    NumWorkCols = s.NumWorkCols;
    FixedEnergyOffset = s.FixedEnergyOffset;
    x.Copy(s.x);
    FE_C.Copy(s.FE_C);
    y.Copy(s.y);
    SavedY.Copy(s.SavedY);
    SignValues.Copy(s.SignValues);
    FixedElementMultipliers.Copy(s.FixedElementMultipliers);
    FixedAmountMultiplier = s.FixedAmountMultiplier;
    beta_regular.Copy(s.beta_regular);
    beta_trap.Copy(s.beta_trap);
    TrapFactor = s.TrapFactor;
    HasTrap = s.HasTrap;
    TrapValues.Copy(s.TrapValues);
    TrapSublattice.Copy(s.TrapSublattice);
    TrapElement.Copy(s.TrapElement);
    NumTrapKinds = s.NumTrapKinds;
    UsesCompletionMethod = s.UsesCompletionMethod;
    ChemicalPotentials.Copy(s.ChemicalPotentials);
    ChemPotMethod.Copy(s.ChemPotMethod);
    ChemPotSublattice.Copy(s.ChemPotSublattice);
    PureElementChemPot.Copy(s.PureElementChemPot);
    PureElementG.Copy(s.PureElementG);
    PureElementTC.Copy(s.PureElementTC);
    PureElementBMAGN.Copy(s.PureElementBMAGN);
    EndMemberElements.Copy(s.EndMemberElements);
    EndMemberMatrix.Copy(s.EndMemberMatrix);
    EndMemberWork.Copy(s.EndMemberWork);
    EndMemberScratch.Copy(s.EndMemberScratch);
    EndMemberPivots.Copy(s.EndMemberPivots);
    EndMemberPivots2.Copy(s.EndMemberPivots2);
    EndMembers.Copy(s.EndMembers);
    EndMemberEnergies.Copy(s.EndMemberEnergies);
    EndMemberSolution.Copy(s.EndMemberSolution);
    PotentialProjection = s.PotentialProjection;
    mf_sum.Copy(s.mf_sum);
    mq_sum.Copy(s.mq_sum);
    cr_sum.Copy(s.cr_sum);
    PhysicalValues.Copy(s.PhysicalValues);
    PhysicalIncrements.Copy(s.PhysicalIncrements);
    NucleusY.Copy(s.NucleusY);
    LocalUnknownCount = s.LocalUnknownCount;
    LocalMultiplierCount = s.LocalMultiplierCount;
    LocalExtraCount = s.LocalExtraCount;
    LocalWorkSize = s.LocalWorkSize;
    AmountPos = s.AmountPos;
    SiteFractionPos = s.SiteFractionPos;
    TrapUnknownPos = s.TrapUnknownPos;
    SiteBalancePos = s.SiteBalancePos;
    TrapMultiplierPos = s.TrapMultiplierPos;
    RowBlockPos = s.RowBlockPos;
    SiteBalanceOffset = s.SiteBalanceOffset;
    FixedElementPos = s.FixedElementPos;
    StructuralSlot = s.StructuralSlot;
    PhaseSlot = s.PhaseSlot;
    FixedAmountPos = s.FixedAmountPos;
    TotalSites = s.TotalSites;
    CompositionSetNumber = s.CompositionSetNumber;
    NumChildren = s.NumChildren;
    PrecipitateNumber = s.PrecipitateNumber;
    Kind = s.Kind;
    NeuralNetworkAlias = s.NeuralNetworkAlias;
    ElementStatus.Copy(s.ElementStatus);
    NumConstituentsOn.Copy(s.NumConstituentsOn);
    Constituents.Copy(s.Constituents);
    VariableIndex.Copy(s.VariableIndex);
    UnknownPosition.Copy(s.UnknownPosition);
    Major.Copy(s.Major);
    ElementMajor.Copy(s.ElementMajor);
    dXdY.Copy(s.dXdY);
    d2XdY2.Copy(s.d2XdY2);
    dgf.Copy(s.dgf);
    dgm.Copy(s.dgm);
    dgtrap.Copy(s.dgtrap);
    d2gm.Copy(s.d2gm);
    d3gT.Copy(s.d3gT);
    dgmagn.Copy(s.dgmagn);
    d2gmagn.Copy(s.d2gmagn);
    d3g_magnT.Copy(s.d3g_magnT);
    dtc.Copy(s.dtc);
    d2tc.Copy(s.d2tc);
    dbmagn.Copy(s.dbmagn);
    d2bmagn.Copy(s.d2bmagn);
    d2gconf.Copy(s.d2gconf);
    DisorderedDBPhase = s.DisorderedDBPhase;
    NumMergedSublattices = s.NumMergedSublattices;
    MergedSites = s.MergedSites;
    DisorderedConstituents.Copy(s.DisorderedConstituents);
    DisorderedVariableIndex.Copy(s.DisorderedVariableIndex);
    DisorderedUnknownPosition.Copy(s.DisorderedUnknownPosition);
    NumDisorderedConstituentsOn.Copy(s.NumDisorderedConstituentsOn);
    NumDisorderedConstituents = s.NumDisorderedConstituents;
    dYdisdY.Copy(s.dYdisdY);
    DisorderedOffset.Copy(s.DisorderedOffset);
    Ydis.Copy(s.Ydis);
    dgm_dis.Copy(s.dgm_dis);
    dtc_dis.Copy(s.dtc_dis);
    dbmagn_dis.Copy(s.dbmagn_dis);
    d2gm_dis.Copy(s.d2gm_dis);
    d2tc_dis.Copy(s.d2tc_dis);
    d2bmagn_dis.Copy(s.d2bmagn_dis);
    NewtonX.Copy(s.NewtonX);
    NewtonStep.Copy(s.NewtonStep);
    NewtonF.Copy(s.NewtonF);
    NewtonXTrial.Copy(s.NewtonXTrial);
    NewtonFSaved.Copy(s.NewtonFSaved);
    SublatticeMultipliers.Copy(s.SublatticeMultipliers);
    SublatticeMultipliers2.Copy(s.SublatticeMultipliers2);
    NewtonJacobian.Copy(s.NewtonJacobian);
    SetSFFlags = s.SetSFFlags;
    MagneticAlpha = s.MagneticAlpha;
    MagneticAlpha2.Copy(s.MagneticAlpha2);
    MaxConstituents = s.MaxConstituents;
    PopIndex.Copy(s.PopIndex);

    return KinMgr.CopyFrom(s.KinMgr);
}
