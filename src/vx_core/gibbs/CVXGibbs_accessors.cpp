// The phase operations hosts reach through phase handles: list walking,
// names, flags, amounts, constituents, fixed elements and the ortho- and
// para-equilibrium constraints.
#include "gibbs/CVXGibbs.h"

#include "app/CVX_coreApp.h"
#include "database/constituent_text.h"
#include "phase/CVXPhase.h"

#include <QByteArrayView>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

constexpr const char* kInvalidHandle = "VIRiveva exception: Invalid phase handle";

void report(const char* text) { CVX_coreApp::instance().ReportError(text); }

// The one text buffer of the constituent texts. It keeps its storage, so a
// text handed out earlier is overwritten by the next one rather than freed.
std::string& constituentText()
{
    static std::string text = [] {
        std::string t;
        t.reserve(4096);
        return t;
    }();
    return text;
}

// The checked phase together with a valid element index. An index at or past
// the element count is reported; a negative one is simply refused.
CVXPhaseHandle phaseWithElement(const CVXGibbs& gibbs, CVXPhase* phase, int element)
{
    const CVXPhaseHandle checked = CVXGibbs::GetCheckedPhase(phase);
    if (!checked || element < 0) return {};
    if (element >= gibbs.GetNumElements() || element >= checked->ElementStatus.GetSize() ||
        element >= checked->x.GetSize()) {
        report("Invalid element");
        return {};
    }
    return checked;
}

// The phase's constituent text in the shared buffer; null for no phase.
const char* constituentTextOf(const CVXPhaseHandle& phase, int options)
{
    if (!phase) return nullptr;
    CVXString built;
    phase->GetConstituentsText(built, options);
    std::string& text = constituentText();
    text.assign(built.GetString());
    return text.c_str();
}

bool isValidSublattice(const CVXPhase& phase, int s)
{
    return s >= 0 && s < phase.GetNumSublattices() && s < phase.NumConstituentsOn.GetSize();
}

} // namespace

// ---- the list ----

int CVXGibbs::GetNumPhases() const
{
    int count = 0;
    for (CVXPhase* p = PhaseList.unchecked(); p; p = p->Next.unchecked()) ++count;
    return count;
}

CVXPhase* CVXGibbs::GetPhaseHandleByIndex(int index) const
{
    if (index < 0) return nullptr;
    CVXPhase* p = PhaseList.unchecked();
    for (int i = 0; p && i < index; ++i) p = p->Next.unchecked();
    if (!p || !p->IsValid()) {
        report(kInvalidHandle);
        return nullptr;
    }
    return p;
}

CVXPhase* CVXGibbs::GetPrecPhaseHandleByIndex(int index) const
{
    if (index < 0) return nullptr;
    int i = 0;
    for (CVXPhase* p = PhaseList.unchecked(); p; p = p->Next.unchecked()) {
        if (!p->KinMgr.IsKineticPrecipitate(p, true)) continue;
        if (i++ != index) continue;
        if (p->IsValid()) return p;
        break;
    }
    report(kInvalidHandle);
    return nullptr;
}

CVXPhase* CVXGibbs::GetNextPhaseHandle(CVXPhase* phase) const
{
    if (!phase) return PhaseList.unchecked();
    const CVXPhaseHandle checked = GetCheckedPhase(phase);
    return checked ? checked->Next.unchecked() : nullptr;
}

CVXPhase* CVXGibbs::GetParentPhaseHandle(CVXPhase* phase) const
{
    const CVXPhaseHandle checked = GetCheckedPhase(phase);
    return checked ? checked->Parent.unchecked() : nullptr;
}

QString CVXGibbs::GetPhaseName(CVXPhase* phase) const
{
    const CVXPhaseHandle checked = GetCheckedPhase(phase);
    return checked ? checked->GetName(CVXPhase::kFullNameSize) : QString();
}

QString CVXGibbs::GetPhaseNameFromIndex(int index) const
{
    if (index < 0) return {};
    CVXPhase* p = PhaseList.unchecked();
    for (int i = 0; p && i < index; ++i) p = p->Next.unchecked();
    return p ? p->GetName(CVXPhase::kFullNameSize) : QString();
}

// ---- flags and constituents ----

std::uint32_t CVXGibbs::GetPhaseFlags(CVXPhase* phase) const
{
    const CVXPhaseHandle checked = GetCheckedPhase(phase);
    return checked ? checked->flags : 0u;
}

int CVXGibbs::SetPhaseFlags(CVXPhase* phase, std::uint32_t mask, int on)
{
    const CVXPhaseHandle checked = GetCheckedPhase(phase);
    if (!checked) return 0;
    if (on & 0xFF)
        checked->flags |= mask;
    else
        checked->flags &= ~mask;
    return 1;
}

const char* CVXGibbs::GetPhaseConstituents(CVXPhase* phase) const
{
    return constituentTextOf(GetCheckedPhase(phase), 4);
}

const char* CVXGibbs::GetPhaseMajorConstituents(CVXPhase* phase, int options) const
{
    // Majors only, in the ":" frame; the caller may add bit 1 (no "%").
    return constituentTextOf(GetCheckedPhase(phase), options | 6);
}

int CVXGibbs::SetPhaseMajorConstituents(CVXPhase* phase, const char* text)
{
    const CVXPhaseHandle checked = GetCheckedPhase(phase);
    if (!checked || !text) return 0;
    // A name that is no constituent of its sublattice (a typing error, an
    // element of another system) would silently take every major mark of
    // that sublattice away: the text is refused instead.
    vx::database::ConstituentLists sublattices;
    if (!vx::database::parseConstituentText(QByteArrayView(text), sublattices) ||
        sublattices.size() > checked->GetNumSublattices())
        return 0;
    for (int s = 0; s < sublattices.size(); ++s)
        for (const vx::database::Constituent& c : sublattices[s])
            if (checked->GetConstituentPosition(s, GetElementIndex(c.name.constData())) <= 0) return 0;
    return checked->SetupConstituents(text, 0) >= 0 ? 1 : 0;
}

int CVXGibbs::SetPhaseStartValues(CVXPhase* phase)
{
    const CVXPhaseHandle checked = GetCheckedPhase(phase);
    if (!checked) return 0;
    // Repeated until the start values settle (at most six times).
    for (int round = 0; round < 6; ++round) {
        checked->SaveSiteFractions();
        checked->SetStartValues();
        double change = 0.0;
        for (int s = 0; s < checked->GetNumSublattices(); ++s)
            for (int j = 0; j < checked->NumConstituentsOn[s]; ++j)
                change = std::max(change, std::fabs(checked->y(s, j) - checked->SavedY(s, j)));
        if (change <= 1e-8) break;
    }
    return 1;
}

// ---- amounts ----

namespace {

bool storeAmount(CVXPhase* phase, double CVXPhase::*member, double value)
{
    const CVXPhaseHandle checked = CVXGibbs::GetCheckedPhase(phase);
    if (!checked) return false;
    (*checked).*member = value;
    return true;
}

double readAmount(CVXPhase* phase, double CVXPhase::*member)
{
    const CVXPhaseHandle checked = CVXGibbs::GetCheckedPhase(phase);
    return checked ? (*checked).*member : -1.0;
}

} // namespace

bool CVXGibbs::SetPhaseAmount(CVXPhase* phase, double value) { return storeAmount(phase, &CVXPhase::f, value); }
bool CVXGibbs::SetUPhaseAmount(CVXPhase* phase, double value)
{
    return storeAmount(phase, &CVXPhase::PhaseFraction, value);
}
bool CVXGibbs::SetFixedUPhaseAmount(CVXPhase* phase, double value)
{
    return storeAmount(phase, &CVXPhase::FixedFormulaUnits, value);
}
double CVXGibbs::GetPhaseAmount(CVXPhase* phase) const { return readAmount(phase, &CVXPhase::f); }
double CVXGibbs::GetUPhaseAmount(CVXPhase* phase) const { return readAmount(phase, &CVXPhase::PhaseFraction); }
double CVXGibbs::GetFixedUPhaseAmount(CVXPhase* phase) const
{
    return readAmount(phase, &CVXPhase::FixedFormulaUnits);
}

double CVXGibbs::GetAmountOfElementInPhase(CVXPhase* phase, int element, bool inWeightPercent) const
{
    const CVXPhaseHandle checked = phaseWithElement(*this, phase, element);
    if (!checked) return -1.0;
    if (!inWeightPercent) return checked->x[element];
    double sum = 0.0;
    for (int i = 0; i < GetNumElements() && i < checked->x.GetSize(); ++i)
        if (i != VacancyIndex) sum += checked->x[i] * Elements[i].Mass;
    return sum > 0.0 ? 100.0 * checked->x[element] * Elements[element].Mass / sum : 0.0;
}

double CVXGibbs::GetUFractionOfElementInPhase(CVXPhase* phase, int element) const
{
    const CVXPhaseHandle checked = phaseWithElement(*this, phase, element);
    if (!checked) return -1.0;
    const double s = checked->SubstitutionalFractionSum;
    return s > 0.0 ? checked->x[element] / s : checked->x[element];
}

double CVXGibbs::GetStructuralDefectFraction(CVXPhase* phase, const char** text) const
{
    const CVXPhaseHandle checked = GetCheckedPhase(phase);
    if (!checked) {
        if (text) *text = nullptr;
        return 0.0;
    }
    if (text) *text = checked->SiteShareExpression.GetFuncDesc();
    return checked->SiteShareExpression.GetCurrentValue(true);
}

int CVXGibbs::SetStructuralDefectFraction(CVXPhase* phase, const char* text)
{
    const CVXPhaseHandle checked = GetCheckedPhase(phase);
    if (!checked || !text) return 0;
    return checked->SiteShareExpression.SetFuncDesc(text, this) ? 1 : 0;
}

bool CVXGibbs::SetPhaseAsReferencePhase(CVXPhase* phase)
{
    const CVXPhaseHandle checked = GetCheckedPhase(phase);
    if (!checked) return false;
    RefPhase = checked.unchecked();
    return true;
}

// ---- element status, ortho- and para-equilibrium ----

int CVXGibbs::GetElementStatusInPhase(CVXPhase* phase, int element, int* type, double* value) const
{
    const CVXPhaseHandle checked = phaseWithElement(*this, phase, element);
    if (!checked) return 0;
    const bool present = checked->ElementStatus[element] != 0;
    if (type) *type = present ? checked->IsFixedElementType[element] : -1;
    if (value) *value = present ? checked->Fixed_X[element] : 0.0;
    return 1;
}

int CVXGibbs::SetElementStatusInPhase(CVXPhase* phase, int element, int type, double value)
{
    const CVXPhaseHandle checked = phaseWithElement(*this, phase, element);
    if (!checked || checked->ElementStatus[element] == 0 || !checked->CanFixElement(type, element)) return 0;
    checked->IsFixedElementType[element] = type;
    checked->Fixed_X[element] = value;
    checked->CalcMoleFractions(2);
    return 1;
}

int CVXGibbs::SetOrthoEquilibriumConstraints(CVXPhase* phase)
{
    const CVXPhaseHandle checked = GetCheckedPhase(phase);
    if (!checked) return 0;
    // Elements the phase does not hold refuse the call; they are free anyway.
    for (int i = 0; i < GetNumElements(); ++i) SetElementStatusInPhase(checked, i, 0, 0.0);
    return 1;
}

int CVXGibbs::SetParaEquilibriumConstraints(CVXPhase* phase, CVXPhase* reference)
{
    if (!SetOrthoEquilibriumConstraints(phase)) return 0;
    double substitutionalSum = 0.0;
    if (!reference) {
        substitutionalSum = GetSubstitutionalElementFraction(true);
        if (substitutionalSum <= 0.0) return 0;
    }
    for (int i = 0; i < GetNumElements(); ++i) {
        if (i == ReferenceElement || i == VacancyIndex || !IsSubstitutionalElement(i)) continue;
        const double u = reference ? GetUFractionOfElementInPhase(reference, i)
                                   : Elements[i].MoleFraction / substitutionalSum;
        // A failed look-up (-1) leaves the element free.
        if (u >= 0.0) SetElementStatusInPhase(phase, i, 3, u);
    }
    return 1;
}

int CVXGibbs::GetElementSublatticeTypeInPhase(CVXPhase* phase, int element, int* type) const
{
    const CVXPhaseHandle checked = phaseWithElement(*this, phase, element);
    if (!checked) return 0;
    if (type) *type = checked->ElementStatus[element];
    return 1;
}

bool CVXGibbs::ExistsElementInPhase(CVXPhase* phase, const char* element) const
{
    const CVXPhaseHandle checked = GetCheckedPhase(phase);
    if (!checked) return false;
    const int index = GetElementIndex(element);
    if (index < 0) {
        report("Invalid element");
        return false;
    }
    return index < checked->ElementStatus.GetSize() && checked->ElementStatus[index] != 0;
}

int CVXGibbs::ExistsElementOnSublattice(CVXPhase* phase, const char* element, int sublattice) const
{
    const CVXPhaseHandle checked = GetCheckedPhase(phase);
    if (!checked) return 0;
    const int index = GetElementIndex(element);
    if (index < 0) {
        report("Invalid element");
        return 0;
    }
    return checked->GetConstituentPosition(sublattice, index) != 0 ? 1 : 0;
}

// ---- sublattices and site-fraction variables ----

int CVXGibbs::GetNumOfSublattices(CVXPhase* phase) const
{
    const CVXPhaseHandle checked = GetCheckedPhase(phase);
    return checked ? checked->GetNumSublattices() : 0;
}

int CVXGibbs::GetNumOfSiteFractionVars(CVXPhase* phase) const
{
    const CVXPhaseHandle checked = GetCheckedPhase(phase);
    return checked ? checked->NumConstituents : 0;
}

int CVXGibbs::GetNumOfElementsOnSublattice(CVXPhase* phase, int sublattice) const
{
    const CVXPhaseHandle checked = GetCheckedPhase(phase);
    if (!checked || !isValidSublattice(*checked, sublattice)) return 0;
    return checked->NumConstituentsOn[sublattice];
}

int CVXGibbs::GetElementIndexOnSiteFractionPos(CVXPhase* phase, int sublattice, int position) const
{
    const CVXPhaseHandle checked = GetCheckedPhase(phase);
    if (!checked || !isValidSublattice(*checked, sublattice)) return -1;
    if (position < 0 || position >= checked->NumConstituentsOn[sublattice]) return -1;
    return checked->Constituents(sublattice, position);
}

int CVXGibbs::GetElementIndexOfSiteFractionVar(CVXPhase* phase, int variable) const
{
    int s = -1;
    int j = -1;
    if (!GetSublatticeAndPosFromSFVar(phase, variable, &s, &j)) return -1;
    return GetElementIndexOnSiteFractionPos(phase, s, j);
}

int CVXGibbs::GetSublatticeAndPosFromSFVar(CVXPhase* phase, int variable, int* sublattice, int* position) const
{
    const CVXPhaseHandle checked = GetCheckedPhase(phase);
    if (!checked) {
        if (sublattice) *sublattice = -1;
        if (position) *position = -1;
        return 0;
    }
    if (variable < 0 || variable >= checked->NumConstituents || variable >= checked->UnknownPosition.Cols()) return 0;
    if (sublattice) *sublattice = checked->UnknownPosition(0, variable);
    if (position) *position = checked->UnknownPosition(1, variable);
    return 1;
}

// ---- kinetic properties ----

namespace {

// The per-element expression of the composition dependencies: codes 1901 to
// 1906 the coefficients, 1907 to 1912 the exponents of dependencies 0 to 5.
// Null for another code or an element outside the list.
CVXFunction* compositionDependency(CVXKineticsMgr& kinetics, int code, int element)
{
    if (code < 1901 || code > 1912) return nullptr;
    std::vector<CVXFunction>& list = kinetics.elementLists[CVXKineticsMgr::CompositionCoefficient0 + (code - 1901)];
    if (element < 0 || element >= static_cast<int>(list.size())) return nullptr;
    return &list[static_cast<size_t>(element)];
}

} // namespace

int CVXGibbs::GetKineticPropertyFromHandle(CVXPhase* phase, int code, int* intValue, double* /*doubleValue*/,
                                           char** text) const
{
    const CVXPhaseHandle checked = GetCheckedPhase(phase);
    if (!checked) return 0;
    switch (code) {
    case 2:
        if (text) *text = const_cast<char*>(checked->KinMgr.alias.GetString());
        return 1;
    default: {
        // The element comes in through the integer argument.
        CVXFunction* const e = intValue ? compositionDependency(checked->KinMgr, code, *intValue) : nullptr;
        if (!e || !text) return 0;
        *text = const_cast<char*>(e->GetFuncDesc());
        return 1;
    }
    }
}

int CVXGibbs::SetKineticPropertyFromHandle(CVXPhase* phase, int code, int intValue, double /*doubleValue*/,
                                           const char* text)
{
    const CVXPhaseHandle checked = GetCheckedPhase(phase);
    if (!checked) return 0;
    switch (code) {
    case 2:
        checked->KinMgr.alias = text ? text : "";
        return 1;
    default: {
        CVXFunction* const e = compositionDependency(checked->KinMgr, code, intValue);
        // A text that does not parse yet is kept and tried again on use.
        if (!e || !text) return 0;
        CVXGibbs* const owner = checked->KinMgr.GetGibbs() ? checked->KinMgr.GetGibbs() : this;
        return e->SetFuncDesc(text, owner, true, true) ? 1 : 0;
    }
    }
}
