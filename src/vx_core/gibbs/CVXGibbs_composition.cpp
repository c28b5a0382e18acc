// The composition of a Gibbs system: element amounts in six units, the
// reference element as balance, default composition, composition controls and
// the composition block of the stream form.
#include "gibbs/CVXGibbs.h"

#include "app/CVX_coreApp.h"
#include "phase/CVXPhase.h"
#include "phase/linking_from_stream.h"
#include "precipitation/CVXPrecipitationDomain.h"

#include "database/CVXDataMgr.h"
#include "io/category.h"
#include "io/print.h"

#include "ChunkedDataStream.h"
#include "kernel_helpers.h"

#include <cmath>
#include <optional>
#include <vector>

namespace {

// Interstitial elements: above 11 and at most 18 g/mol (C, N, O).
bool isInterstitial(const CVXDBElement& element) { return element.Mass > 11.0 && element.Mass <= 18.0; }

bool isSuspended(const CVXPhase& phase) { return (phase.flags & CVXPhase::FlagSuspended) != 0; }
bool isDormant(const CVXPhase& phase) { return (phase.flags & CVXPhase::FlagDormant) != 0; }

// Sum over all elements of x_j M_j / 1000: the molar mass in kg/mol.
double molarMassOf(const myCArray<CVXDBElement>& elements)
{
    double sum = 0.0;
    for (int j = 0; j < elements.GetSize(); ++j) sum += elements[j].MoleFraction * elements[j].Mass;
    return sum / 1000.0;
}

// The element amounts of a system, kept so that a refused setting can be
// undone.
struct AmountsSnapshot
{
    std::vector<double> moleFractions, weightPercents;
    double molarMass = 0.0;
    int unit = 0;

    explicit AmountsSnapshot(const CVXGibbs& g) : molarMass(g.MolarMass), unit(g.CompositionUnit)
    {
        for (int j = 0; j < g.Elements.GetSize(); ++j) {
            moleFractions.push_back(g.Elements[j].MoleFraction);
            weightPercents.push_back(g.Elements[j].WeightPercent);
        }
    }

    void RestoreInto(CVXGibbs& g) const
    {
        for (int j = 0; j < g.Elements.GetSize(); ++j) {
            g.Elements[j].MoleFraction = moleFractions[static_cast<size_t>(j)];
            g.Elements[j].WeightPercent = weightPercents[static_cast<size_t>(j)];
        }
        g.MolarMass = molarMass;
        g.CompositionUnit = unit;
    }
};

QByteArray number(double value) { return QByteArray::number(value, 'g', 10); }

// False, with the reason recorded as the last error hosts read.
bool refuseAmount(const CVXGibbs& g, const QByteArray& reason)
{
    if (g.App) g.App->lastError = reason;
    return false;
}

// A content must lie in [0, upper]; where the balance sets the reference
// element (`balanced`), the reference element's own content would be
// silently replaced, so it is refused.
bool checkAmountToSet(const CVXGibbs& g, int element, double value, const char* unit, double upper, bool balanced)
{
    const char* name = g.Elements[element].Name;
    if (!std::isfinite(value) || value < 0.0 || value > upper)
        return refuseAmount(g, QByteArray(unit) + " of " + name + " = " + number(value) + " is outside [0, " +
                                       number(upper) + "]");
    if (balanced && element == g.ReferenceElement)
        return refuseAmount(g, QByteArray(name) + " is the reference element: its content is the balance of the "
                                                  "others and can not be entered");
    return true;
}

// After a setting: no element may be left negative, which happens when the
// balance element takes up contents summing to more than 1.
bool amountsNonNegative(const CVXGibbs& g, int element, double value, const char* unit)
{
    for (int j = 0; j < g.Elements.GetSize(); ++j) {
        const CVXDBElement& e = g.Elements[j];
        // Weight percents: the mole fractions computed from them lose the sign.
        if (j == g.VacancyIndex || (e.MoleFraction >= -1e-12 && e.WeightPercent >= -1e-10)) continue;
        const bool weight = e.MoleFraction >= -1e-12;
        return refuseAmount(g, QByteArray(unit) + " of " + g.Elements[element].Name + " = " + number(value) +
                                       " makes the contents sum to more than " + (weight ? "100" : "1") + " (" +
                                       e.Name + " would be " + number(weight ? e.WeightPercent : e.MoleFraction) +
                                       ")");
    }
    return true;
}

} // namespace

bool CVXGibbs::SetReferenceElement(int element)
{
    // An index past the elements is refused like a negative one: it would
    // make the reference element a row that does not exist.
    if (element >= Elements.GetSize()) return false;
    if (element < 0 && ReferenceElement >= Elements.GetSize()) return false;
    const bool changed = (element < 0 ? -1 : element) != ReferenceElement;
    ReferenceElement = element < 0 ? -1 : element;
    HandPhaseConditions();
    // The step range, equilibrium temperature and molar volume that belong
    // to the new reference element.
    if (changed && ReferenceElement >= 0) ReadReferenceElementDefaults();
    for (CVXPhase* phase = PhaseList.unchecked(); phase; phase = phase->Next.unchecked()) phase->UpdateMatrixFlag(false);
    if (PhaseList.unchecked() && SetupEquationSystem() && App) SetKernelFlags(CVX_coreApp::SystemLinked);
    return true;
}

bool CVXGibbs::SetTotalAmountOfElement(int element, double value, bool inWeightPercent, int adjustMode, bool updateTable,
                                       bool checked)
{
    if (!IsValidElementIndex(element)) return false;
    const int n = Elements.GetSize();
    if (!inWeightPercent && adjustMode == 5) adjustMode = IsSubstitutionalElement(element) ? 1 : 3;
    const char* unit = inWeightPercent ? "weight percent" : "mole fraction";
    if (checked && !checkAmountToSet(*this, element, value, unit, inWeightPercent ? 100.0 : 1.0,
                                     inWeightPercent || adjustMode == 1))
        return false;
    // Only input is checked and may need undoing; the solver's trial
    // values pass here every iteration and allocate nothing.
    std::optional<AmountsSnapshot> before;
    if (checked) before.emplace(*this);
    if (inWeightPercent) {
        Elements[element].WeightPercent = value;
        UpdateComposition(1);
        CompositionUnit = WeightPercent;
    } else {
        CompositionUnit = MoleFraction;
        switch (adjustMode) {
        case 0:
            Elements[element].MoleFraction = value;
            break;
        case 1:
            Elements[element].MoleFraction = value;
            UpdateComposition(2);
            break;
        case 2: {
            Elements[element].MoleFraction = value;
            double sum = 0.0;
            for (int j = 0; j < n; ++j) sum += Elements[j].MoleFraction;
            if (sum != 0.0)
                for (int j = 0; j < n; ++j) Elements[j].MoleFraction /= sum;
            UpdateComposition(2);
            break;
        }
        case 3: {
            Elements[element].MoleFraction = value;
            double others = 0.0;
            for (int j = 0; j < n; ++j)
                if (j != element) others += Elements[j].MoleFraction;
            // With no other amount there is nothing to scale.
            if (others != 0.0) {
                const double scale = (1.0 - value) / others;
                for (int j = 0; j < n; ++j)
                    if (j != element) Elements[j].MoleFraction *= scale;
            }
            UpdateComposition(2);
            break;
        }
        default:
            break;
        }
    }
    if (checked && !amountsNonNegative(*this, element, value, unit)) {
        before->RestoreInto(*this);
        return false;
    }
    if (CompositionTables.GetSize() > 0 && updateTable && ActiveCompositionTable >= 0 &&
        ActiveCompositionTable < CompositionTables.GetSize()) {
        myCArray<double>& values = CompositionTables[ActiveCompositionTable].Values;
        values.SetSize(n);
        for (int j = 0; j < n; ++j) values[j] = inWeightPercent ? Elements[j].WeightPercent : Elements[j].MoleFraction;
    }
    if (ActivePrecipitationDomain)
        ActivePrecipitationDomain->SetCompositionOfElement(element, Elements[element].MoleFraction, false, 5);
    return true;
}

bool CVXGibbs::SetTotalAmountOfElementByName(const char* name, double value, bool inWeightPercent, int adjustMode)
{
    return SetTotalAmountOfElement(GetElementIndex(name), value, inWeightPercent, adjustMode, true);
}

void CVXGibbs::UpdateComposition(int kind)
{
    const int n = Elements.GetSize();
    const bool hasReference = IsValidElementIndex(ReferenceElement);
    auto isBalanceFree = [&](int j) { return j != VacancyIndex && j != ReferenceElement; };
    if (kind == 2) {
        double sum = 0.0;
        for (int j = 0; j < n; ++j)
            if (isBalanceFree(j)) sum += Elements[j].MoleFraction;
        if (hasReference) Elements[ReferenceElement].MoleFraction = 1.0 - sum;
        MolarMass = molarMassOf(Elements);
        for (int j = 0; j < n; ++j) {
            CVXDBElement& e = Elements[j];
            e.WeightPercent = 100.0 * e.MoleFraction;
            if (MolarMass > 0.0 && j != VacancyIndex && e.Mass > 0.0) e.WeightPercent /= 1000.0 * MolarMass / e.Mass;
        }
        if (hasReference) {
            double others = 0.0;
            for (int j = 0; j < n; ++j)
                if (isBalanceFree(j)) others += Elements[j].WeightPercent;
            Elements[ReferenceElement].WeightPercent = 100.0 - others;
        }
    } else if (kind == 1) {
        double sum = 0.0;
        for (int j = 0; j < n; ++j)
            if (isBalanceFree(j)) sum += Elements[j].WeightPercent;
        if (hasReference) Elements[ReferenceElement].WeightPercent = 100.0 - sum;
        double scale = 0.0;
        for (int j = 0; j < n; ++j) scale += Elements[j].WeightPercent * Elements[j].Mass;
        scale = scale / 100.0 / 1000.0;
        for (int j = 0; j < n; ++j) {
            CVXDBElement& e = Elements[j];
            e.MoleFraction = e.WeightPercent / 100.0;
            if (j != VacancyIndex && e.Mass > 0.0) e.MoleFraction *= 1000.0 * scale / e.Mass;
        }
        double total = 0.0;
        for (int j = 0; j < n; ++j)
            if (j != VacancyIndex) total += Elements[j].MoleFraction;
        if (total != 0.0)
            for (int j = 0; j < n; ++j) Elements[j].MoleFraction = std::fabs(Elements[j].MoleFraction / std::fabs(total));
    }
    MolarMass = molarMassOf(Elements);
}

bool CVXGibbs::GetTotalAmountOfElement(int element, double& value, bool asWeightPercent) const
{
    if (!IsValidElementIndex(element)) return false;
    double sum = 0.0;
    for (const CVXPhase* phase = PhaseList.unchecked(); phase; phase = phase->Next.unchecked())
        if (!isSuspended(*phase) && element < phase->x.GetSize()) sum += phase->f * phase->x[element];
    if (asWeightPercent) sum = MolarMass != 0.0 ? sum * (Elements[element].Mass / 1000.0) / MolarMass * 100.0 : 0.0;
    value = sum;
    return true;
}

bool CVXGibbs::GetTotalAmountOfElementByName(const char* name, double& value, bool asWeightPercent) const
{
    return GetTotalAmountOfElement(GetElementIndex(name), value, asWeightPercent);
}

bool CVXGibbs::SetTotalUFractionOfElement(int element, double uFraction, bool updateTable)
{
    if (!IsValidElementIndex(element)) return false;
    const int n = Elements.GetSize();
    if (!checkAmountToSet(*this, element, uFraction, "u-fraction", 1.0, true)) return false;
    const AmountsSnapshot before(*this);
    if (IsSubstitutionalElement(element)) {
        double interstitials = 0.0;
        for (int j = 0; j < n; ++j)
            if (isInterstitial(Elements[j])) interstitials += Elements[j].MoleFraction;
        Elements[element].MoleFraction = (1.0 - interstitials) * uFraction;
    } else {
        double substitutionals = 0.0;
        for (int j = 0; j < n; ++j)
            if (IsSubstitutionalElement(j)) substitutionals += Elements[j].MoleFraction;
        Elements[element].MoleFraction = substitutionals * uFraction;
        double sum = 0.0;
        for (int j = 0; j < n; ++j) sum += Elements[j].MoleFraction;
        if (sum != 0.0)
            for (int j = 0; j < n; ++j) Elements[j].MoleFraction /= sum;
    }
    UpdateComposition(2);
    if (!amountsNonNegative(*this, element, uFraction, "u-fraction")) {
        before.RestoreInto(*this);
        return false;
    }
    if (CompositionTables.GetSize() > 0 && updateTable && ActiveCompositionTable >= 0 &&
        ActiveCompositionTable < CompositionTables.GetSize()) {
        myCArray<double>& values = CompositionTables[ActiveCompositionTable].Values;
        values.SetSize(n);
        for (int j = 0; j < n; ++j) values[j] = Elements[j].MoleFraction;
    }
    return true;
}

int CVXGibbs::SetElementContents(const int* elements, const double* values, int count, int type, int adjustMode)
{
    const auto setOne = [&](int k, bool updateTable) {
        if (!IsValidElementIndex(elements[k])) {
            refuseAmount(*this, "no element with index " + QByteArray::number(elements[k]));
            return false;
        }
        switch (type) {
        case UFraction: return SetTotalUFractionOfElement(elements[k], values[k], updateTable);
        case WeightPercent: return SetTotalAmountOfElement(elements[k], values[k], true, adjustMode, updateTable);
        default: return SetTotalAmountOfElement(elements[k], values[k], false, adjustMode, updateTable);
        }
    };

    // A trial on the system's own amounts, with the composition table and
    // the precipitation domain left alone, finds an order that works; the
    // amounts are then put back, and only a complete order is applied.
    const AmountsSnapshot before(*this);
    CVXPrecipitationDomain* const domain = ActivePrecipitationDomain;
    ActivePrecipitationDomain = nullptr;
    std::vector<int> order, pending;
    for (int k = 0; k < count; ++k) pending.push_back(k);
    int refused = -1;
    QByteArray reason;
    while (!pending.empty()) {
        std::vector<int> later;
        for (int k : pending) {
            if (setOne(k, false)) {
                order.push_back(k);
            } else {
                if (later.empty() && App) reason = App->lastError;
                later.push_back(k);
            }
        }
        if (later.size() == pending.size()) {
            refused = later.front();
            break;
        }
        pending = std::move(later);
    }
    before.RestoreInto(*this);
    ActivePrecipitationDomain = domain;
    if (refused >= 0) {
        if (App) App->lastError = reason;
        return refused;
    }
    for (int k : order) setOne(k, true);
    return -1;
}

bool CVXGibbs::GetTotalUFractionOfElement(int element, double& value) const
{
    double amount = 0.0;
    if (!GetTotalAmountOfElement(element, amount, false)) return false;
    double substitutionals = 0.0;
    for (int j = 0; j < Elements.GetSize(); ++j) {
        double xj = 0.0;
        if (IsSubstitutionalElement(j) && GetTotalAmountOfElement(j, xj, false)) substitutionals += xj;
    }
    value = substitutionals > 0.0 ? amount / substitutionals : 0.0;
    return true;
}

double CVXGibbs::GetSubstitutionalElementFraction(bool fromSystemComposition) const
{
    double sum = 0.0;
    for (int j = 0; j < Elements.GetSize(); ++j) {
        if (!IsSubstitutionalElement(j)) continue;
        double xj = Elements[j].MoleFraction;
        if (!fromSystemComposition) GetTotalAmountOfElement(j, xj, false);
        sum += xj;
    }
    return sum;
}

bool CVXGibbs::SetNonDormantAmountOfElement(int element, double moleFraction)
{
    if (!IsValidElementIndex(element)) return false;
    double dormantAmount = 0.0;
    double dormantContent = 0.0;
    for (const CVXPhase* phase = PhaseList.unchecked(); phase; phase = phase->Next.unchecked()) {
        if (!isDormant(*phase) || isSuspended(*phase)) continue;
        dormantAmount += phase->f;
        if (element < phase->x.GetSize()) dormantContent += phase->f * phase->x[element];
    }
    Elements[element].MoleFraction = moleFraction * (1.0 - dormantAmount) + dormantContent;
    UpdateComposition(2);
    return true;
}

bool CVXGibbs::GetNonDormantAmountOfElement(int element, double& value, bool asWeightFraction) const
{
    if (!IsValidElementIndex(element)) return false;
    double amount = 0.0;
    double content = 0.0;
    double mass = 0.0;
    double totalMass = 0.0;
    const double M = Elements[element].Mass;
    for (const CVXPhase* phase = PhaseList.unchecked(); phase; phase = phase->Next.unchecked()) {
        if (!(phase->flags & CVXPhase::FlagActive) || isSuspended(*phase) || isDormant(*phase)) continue;
        const double xi = element < phase->x.GetSize() ? phase->x[element] : 0.0;
        amount += phase->f;
        content += phase->f * xi;
        mass += phase->f * xi * M;
        if (asWeightFraction)
            for (int j = 0; j < Elements.GetSize() && j < phase->x.GetSize(); ++j)
                totalMass += phase->f * phase->x[j] * Elements[j].Mass;
    }
    if (amount <= 0.0)
        value = 0.0;
    else if (asWeightFraction)
        value = totalMass != 0.0 ? mass / totalMass : 0.0;
    else
        value = content / amount;
    return true;
}

bool CVXGibbs::SetNonDormantUFractionOfElement(int element, double uFraction)
{
    if (!IsValidElementIndex(element)) return false;
    double substitutionals = 0.0;
    for (int j = 0; j < Elements.GetSize(); ++j)
        if (IsSubstitutionalElement(j)) substitutionals += Elements[j].MoleFraction;
    return SetNonDormantAmountOfElement(
        element, uFraction / (1.0 - uFraction) * (substitutionals - Elements[element].MoleFraction));
}

bool CVXGibbs::GetNonDormantUFractionOfElement(int element, double& value) const
{
    double amount = 0.0;
    if (!GetNonDormantAmountOfElement(element, amount, false)) return false;
    double substitutionals = 0.0;
    for (int j = 0; j < Elements.GetSize(); ++j) {
        double xj = 0.0;
        if (IsSubstitutionalElement(j) && GetNonDormantAmountOfElement(j, xj, false)) substitutionals += xj;
    }
    value = substitutionals > 0.0 ? amount / substitutionals : 0.0;
    return true;
}

bool CVXGibbs::SetCompositionFromArray(const double* values)
{
    for (int i = 0; i < Elements.GetSize(); ++i) Elements[i].MoleFraction = values[i];
    UpdateComposition(2);
    return true;
}

bool CVXGibbs::GetCompositionIntoArray(double* values) const
{
    for (int i = 0; i < Elements.GetSize(); ++i) values[i] = Elements[i].MoleFraction;
    return true;
}

int SetCompositionFromParent(CVXGibbs& gibbs, CVXPhase* parent, CVXPhase* precipitate, int /*option*/)
{
    const CVXPhaseHandle source = gibbs.GetCheckedPhase(parent);
    const CVXPhaseHandle target = gibbs.GetCheckedPhase(precipitate);
    if (!source || !target) return 0;
    target->StoreSiteFractionsOf(source);
    vx::io::print(vx::io::Message, target->GetName(0), ": SetCompositionFromParent(): ", source->GetName(0));
    return 1;
}

int CVXGibbs::TakeSelectedElements()
{
    NumSelectedElements = 0;
    Elements.SetSize(0);
    if (DataMgr) {
        for (int i = 0; i < DataMgr->GetNumElements(); ++i) {
            const CVXDBElement* element = DataMgr->GetElement(i);
            // The vacancy belongs to every system: phases with vacant sites
            // need it. Any other element is a component only when a selected
            // phase can hold it; the electron "/-" never is one.
            if (CompareNoCase(element->Name, "VA") != 0) {
                if (!element->Selected) continue;
                if (element->Name[0] == '/' || !DataMgr->IsElementInSelectedPhase(element->Name)) {
                    vx::io::print(vx::io::Message, "element ", element->Name,
                                  " is held by no selected phase and is not a component of the system", vx::io::endl);
                    continue;
                }
            }
            Elements.SetAtGrow(NumSelectedElements++, *element);
        }
    }
    VacancyIndex = GetElementIndex("VA");
    if (ReferenceElement < 0 && DataMgr && !DataMgr->GetReferenceElementName().IsEmpty()) {
        ReferenceElement = GetElementIndex(DataMgr->GetReferenceElementName().GetString());
        DataMgr->SetReferenceElementIndex(ReferenceElement);
    }
    if (IsValidElementIndex(ReferenceElement)) {
        Elements[ReferenceElement].MoleFraction = 1.0;
        Elements[ReferenceElement].WeightPercent = 1.0;
    }
    emit elementsChanged();
    return SetDefaultComposition() ? 1 : 0;
}

bool CVXGibbs::SetDefaultComposition()
{
    if (!App || !App->IsFlagSet(CVXDataMgr::ThermodynamicRead)) return true;
    const int n = Elements.GetSize();
    if (n == 0) {
        MolarMass = 0.0;
        return true;
    }
    for (int i = 0; i < n; ++i)
        if (i != VacancyIndex && i != ReferenceElement) SetTotalAmountOfElement(i, 1e-8, false, 1, true);
    const int nonVacancy = n - (IsValidElementIndex(VacancyIndex) ? 1 : 0);
    if (nonVacancy == 1 && IsValidElementIndex(ReferenceElement)) {
        Elements[ReferenceElement].MoleFraction = 1.0;
        UpdateComposition(2);
    }
    MolarMass = molarMassOf(Elements);
    return true;
}

bool CVXGibbs::SaveDefaultComposition()
{
    // The engine keeps no default composition between runs; the windowed
    // program saves it in its settings.
    return true;
}

int CVXGibbs::GetElementCompositionControl(int element, const char*& text) const
{
    if (element < 0 || element >= CompositionControl.GetSize()) {
        text = nullptr;
        return 0;
    }
    const CVXFunction* control = CompositionControl[element];
    text = control ? control->GetFuncDesc() : nullptr;
    return 1;
}

int CVXGibbs::SetElementCompositionControl(int element, const char* text)
{
    if (element < 0 || element >= CompositionControl.GetSize()) return 0;
    CVXFunction*& control = CompositionControl[element];
    if (!text) {
        delete control;
        control = nullptr;
        return 1;
    }
    if (!control) control = new CVXFunction;
    return control->SetFuncDesc(text, this) ? 1 : 0;
}

int CVXGibbs::ApplyCompositionControls()
{
    for (int i = 0; i < CompositionControl.GetSize(); ++i) {
        CVXFunction* control = CompositionControl[i];
        if (!control) continue;
        const double value = control->GetCurrentValue();
        if (value < 0.0) {
            vx::io::print(vx::io::CalcWarning, "*** warning *** composition control has negative values ...",
                          vx::io::endl);
            return 0;
        }
        SetTotalAmountOfElement(i, value, false, 5, true);
    }
    return 1;
}

// ---- composition block of the stream form ----

bool CVXGibbs::WriteCompositionBlock(ChunkedDataStream& stream) const
{
    const CVXString reference(IsValidElementIndex(ReferenceElement) ? Elements[ReferenceElement].Name : "unknown");
    reference.Write(stream);
    QDataStream& out = *stream.stream;
    out << static_cast<qint32>(CompositionUnit) << static_cast<qint32>(Elements.GetSize());
    for (int i = 0; i < Elements.GetSize(); ++i) {
        CVXString(Elements[i].Name).Write(stream);
        out << Elements[i].MoleFraction << Elements[i].WeightPercent;
    }
    return true;
}

bool CVXGibbs::ReadCompositionBlock(ChunkedDataStream& stream)
{
    QDataStream& in = *stream.stream;
    CVXString reference;
    reference.Read(stream);
    if (!reference.IsEmpty()) {
        ReferenceElement = GetElementIndex(reference.GetString());
        // Phases keep their stored result rows while the stream is read.
        const bool wasReading = LinkingFromStream();
        LinkingFromStream() = true;
        SetReferenceElement(ReferenceElement);
        LinkingFromStream() = wasReading;
    }
    qint32 unit = 0;
    qint32 count = 0;
    ChunkedDataStream::SkipUnknownChunks(stream.version, in);
    in >> unit;
    ChunkedDataStream::SkipUnknownChunks(stream.version, in);
    in >> count;
    CompositionUnit = unit;
    for (qint32 k = 0; k < count && in.status() == QDataStream::Ok; ++k) {
        CVXString symbol;
        symbol.Read(stream);
        double x = 0.0;
        double w = 0.0;
        ChunkedDataStream::SkipUnknownChunks(stream.version, in);
        in >> x;
        ChunkedDataStream::SkipUnknownChunks(stream.version, in);
        in >> w;
        const int element = GetElementIndex(symbol.GetString());
        if (IsValidElementIndex(element)) {
            Elements[element].MoleFraction = x;
            Elements[element].WeightPercent = w;
        }
    }
    if (Elements.GetSize() == 0) {
        MolarMass = 0.0;
        return true;
    }
    for (int i = 0; i < Elements.GetSize(); ++i) {
        if (i == ReferenceElement || i == VacancyIndex) continue;
        const bool weight = CompositionUnit == WeightPercent;
        SetTotalAmountOfElement(i, weight ? Elements[i].WeightPercent : Elements[i].MoleFraction, weight, 1, true);
        break;
    }
    MolarMass = molarMassOf(Elements);
    return true;
}
