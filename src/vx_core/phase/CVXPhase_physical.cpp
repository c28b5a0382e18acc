// Mobility and physical parameters of a phase, its molar volume and the
// geometric quantities derived from it, and its kinetic defaults.

#include "phase/CVXPhase.h"

#include "database/CVXDataMgr.h"
#include "database/TThermFkt.h"
#include "database/TThermFktMgr.h"
#include "gibbs/CVXGibbs.h"
#include "app/app_services.h"

#include <cmath>
#include <memory>

namespace {

constexpr double kAvogadro = 6.02214199e23;

// Deletes the owned managers and empties the list.
void DeleteManagers(myCArray<TThermFktMgr*>& managers)
{
    for (int i = 0; i < managers.GetSize(); ++i) {
        if (managers[i]) {
            managers[i]->Clear();
            delete managers[i];
            managers[i] = nullptr;
        }
    }
    managers.SetSize(0);
}

// The last phase of that exact name in the default Gibbs system.
CVXPhase* FindInDefaultSystem(const QString& name)
{
    CVXPhase* found = nullptr;
    for (CVXPhase* p = vx::app::defaultSystem().GetFirstPhase().unchecked(); p; p = p->Next.unchecked())
        if (p->GetName(0) == name) found = p;
    return found;
}

// Sets the data manager's link mode for one scope.
class LinkModeScope
{
public:
    LinkModeScope(CVXDataMgr* data, int mode) : data_(data), old_(data ? data->GetLinkMode() : 0)
    {
        if (data_) data_->SetLinkMode(mode);
    }
    ~LinkModeScope()
    {
        if (data_) data_->SetLinkMode(old_);
    }
    LinkModeScope(const LinkModeScope&) = delete;
    LinkModeScope& operator=(const LinkModeScope&) = delete;

private:
    CVXDataMgr* data_;
    int old_;
};

// Every parameter of the managers that takes part in the pass: enabled, and
// in the subtraction pass not one of the disordered description.
template <class Add>
void SumParameters(const myCArray<TThermFktMgr*>& managers, bool subtract, int order, Add add)
{
    const int sign = subtract ? -1 : 1;
    for (int m = 0; m < managers.GetSize(); ++m) {
        TThermFktMgr* manager = managers[m];
        if (!manager) continue;
        for (int i = 0; i < manager->GetSize(); ++i) {
            TThermFkt* parameter = manager->At(i);
            if (parameter->disabled || (subtract && parameter->disordered)) continue;
            add(m, *parameter, parameter->CalcSiteFractionTerm(order, sign));
        }
    }
}

} // namespace

int CVXPhase::RemoveDiffusionData()
{
    DeleteManagers(DiffusionFunctions);
    return 1;
}

int CVXPhase::RemovePhysicalData()
{
    DeleteManagers(PhysicalFunctions);
    PhysicalValues.SetSize(0);
    PhysicalIncrements.SetSize(0);
    return 1;
}

int CVXPhase::SetupDiffusionData(common::null::Checker<CVXPhase> parent)
{
    const QString name = parent ? parent->GetName(0) : GetName(0);
    common::null::Checker<CVXPhase> found = FindInDefaultSystem(name);
    RemoveDiffusionData();
    if (!DataMgr || !DataMgr->IsStatusFlagSet(CVXDataMgr::DiffusionRead)) return 1;

    const int n = Gibbs->GetNumElements();
    DiffusionFunctions.SetSize(n);
    MagneticAlpha2.SetSize(0);
    MagneticAlpha2.SetSize(n);

    CVXPhase& source = *found; // raises "invalid phase" when the default system lacks the phase
    if (&source == this) {
        // The default system reads the magnetic mobility terms of the root
        // phase from the diffusion data; every other system copies them.
        CVXPhase* root = this;
        for (int depth = 0; root->Parent && depth < 64; ++depth) root = root->Parent.unchecked();
        double alpha = 0.0;
        MagneticAlpha = DataMgr->GetMagneticAlpha(root->DBPhase.Name, alpha) ? alpha : 0.0;
        for (int i = 0; i < n; ++i) MagneticAlpha2[i] = DataMgr->GetMagneticAlpha2(root->DBPhase.Name, Gibbs->Elements[i].Name);
    } else {
        MagneticAlpha = source.MagneticAlpha;
        for (int i = 0; i < n; ++i) MagneticAlpha2[i] = i < source.MagneticAlpha2.GetSize() ? source.MagneticAlpha2[i] : 0.0;
    }

    for (int i = 0; i < n; ++i) DiffusionFunctions[i] = DataMgr->CreateMobilityManager(this, parent.unchecked(), i).release();

    LinkFunctions(DataMgr, Gibbs);
    LinkParameters();
    EvaluateDiffusionParameters(Gibbs->EffectiveTemperature(), Gibbs->Pressure);
    CalcDiffusionData();
    return 1;
}

int CVXPhase::SetupPhysicalData(common::null::Checker<CVXPhase> parent)
{
    RemovePhysicalData();
    if (!DataMgr || !DataMgr->IsStatusFlagSet(CVXDataMgr::PhysicalRead)) return 1;

    const int count = DataMgr->GetNumPhysicalParameters();
    PhysicalFunctions.SetSize(count);
    for (int k = 0; k < count; ++k) PhysicalFunctions[k] = DataMgr->CreatePhysicalManager(this, parent.unchecked(), k).release();
    PhysicalValues.SetSize(count);
    PhysicalIncrements.SetSize(count);

    LinkFunctions(DataMgr, Gibbs);
    LinkParameters();
    EvaluatePhysicalParameters(Gibbs->EffectiveTemperature(), Gibbs->Pressure);
    CalcPhysicalData();
    return 1;
}

int CVXPhase::LinkFunctions(CVXDataMgr* dataMgr, CVXGibbs* gibbs)
{
    if (!dataMgr) return -1;
    Gibbs = gibbs ? gibbs : Gibbs;
    // Undefined names were reported when the database was read; linking a
    // phase only resolves them again, so its findings are not printed twice.
    ThermFktLinkReport report;
    int result = 0;
    {
        const LinkModeScope mode(dataMgr, 1);
        if (ThermFunctions) result = ThermFunctions->Link(dataMgr->GetFunctionManager(CVXDataMgr::Thermodynamic), &report);
        if (result < 0) return -1;
    }
    const struct
    {
        myCArray<TThermFktMgr*>* managers;
        int mode;
        int kind;
    } groups[] = {{&DiffusionFunctions, 2, CVXDataMgr::Diffusion}, {&PhysicalFunctions, 3, CVXDataMgr::Physical}};
    for (const auto& group : groups) {
        const LinkModeScope mode(dataMgr, group.mode);
        for (int i = 0; i < group.managers->GetSize(); ++i) {
            TThermFktMgr* manager = (*group.managers)[i];
            if (manager && manager->Link(dataMgr->GetFunctionManager(group.kind), &report) < 0) return -1;
        }
    }
    return result;
}

int CVXPhase::LinkParameters()
{
    // A phase without thermodynamic parameters still links its mobility and
    // physical ones; the result tells the caller that it has none.
    int result = -1;
    if (ThermFunctions) {
        const LinkModeScope mode(DataMgr, 1);
        result = ThermFunctions->LinkPhaseParameters(this, Gibbs);
        if (result < 0) return -1;
    }
    const struct
    {
        myCArray<TThermFktMgr*>* managers;
        int mode;
    } groups[] = {{&DiffusionFunctions, 2}, {&PhysicalFunctions, 3}};
    for (const auto& group : groups) {
        const LinkModeScope mode(DataMgr, group.mode);
        for (int i = 0; i < group.managers->GetSize(); ++i) {
            TThermFktMgr* manager = (*group.managers)[i];
            if (manager && manager->LinkPhaseParameters(this, Gibbs) < 0) return -1;
        }
    }
    return result;
}

int CVXPhase::EvaluateDiffusionParameters(double T, double P)
{
    for (int i = 0; i < DiffusionFunctions.GetSize(); ++i)
        if (DiffusionFunctions[i]) DiffusionFunctions[i]->UpdateValues(T, P, 0);
    return 1;
}

int CVXPhase::EvaluatePhysicalParameters(double T, double P)
{
    for (int i = 0; i < PhysicalFunctions.GetSize(); ++i)
        if (PhysicalFunctions[i]) PhysicalFunctions[i]->UpdateValues(T, P, 1);
    return 1;
}

void CVXPhase::SubtractAtDisorderedState(int moleFractionMode, int (CVXPhase::*sum)(bool))
{
    if (DBPhase.Model != CVXDBPhase::OrderDisorder || NumMergedSublattices <= 0 || Ydis.IsEmpty()) return;
    // The ordered parameters at the disordered state are taken out, so that
    // only the ordering contribution adds to the disordered description.
    SaveSiteFractions();
    for (int s = 0; s < NumMergedSublattices; ++s)
        for (int j = 0; j < NumConstituentsOn[s]; ++j) y(s, j) = Ydis(0, j);
    CalcMoleFractions(moleFractionMode);
    (this->*sum)(true);
    RestoreSiteFractions();
    CalcMoleFractions(moleFractionMode);
}

int CVXPhase::CalcDiffusionData()
{
    for (int i = 0; i < DiffusionFunctions.GetSize(); ++i) {
        if (i < mf_sum.GetSize()) mf_sum[i] = 0.0;
        if (i < mq_sum.GetSize()) mq_sum[i] = 0.0;
        if (i < cr_sum.GetSize()) cr_sum[i] = 0.0;
    }
    CalcMoleFractions(0);
    SubtractAtDisorderedState(0, &CVXPhase::SumDiffusionParameters);
    SumDiffusionParameters(false);
    return 1;
}

int CVXPhase::CalcPhysicalData()
{
    const int count = PhysicalFunctions.GetSize();
    PhysicalValues.SetSize(count);
    PhysicalIncrements.SetSize(count);
    for (int k = 0; k < count; ++k) PhysicalValues[k] = PhysicalIncrements[k] = 0.0;
    CalcMoleFractions(1);
    SubtractAtDisorderedState(1, &CVXPhase::SumPhysicalParameters);
    SumPhysicalParameters(false);
    return 1;
}

int CVXPhase::SumDiffusionParameters(bool subtract)
{
    SumParameters(DiffusionFunctions, subtract, 0, [this](int element, const TThermFkt& parameter, double value) {
        switch (parameter.Type()) {
        case TThermFkt::TypeMQ:
        case TThermFkt::TypeDQ:
            if (element < mq_sum.GetSize()) mq_sum[element] += value;
            break;
        case TThermFkt::TypeMF:
        case TThermFkt::TypeDF:
            if (element < mf_sum.GetSize()) mf_sum[element] += value;
            break;
        case TThermFkt::TypeCR:
            if (element < cr_sum.GetSize()) cr_sum[element] += value;
            break;
        default: break;
        }
    });
    return 1;
}

int CVXPhase::SumPhysicalParameters(bool subtract)
{
    SumParameters(PhysicalFunctions, subtract, 1, [this](int, const TThermFkt& parameter, double value) {
        const int code = parameter.Type();
        const int slot = code >= 10000 ? code - 10000 : code - TThermFkt::TypePhysical;
        if (slot >= 0 && slot < PhysicalValues.GetSize()) PhysicalValues[slot] += value;
    });
    if (!subtract) {
        double mass = 0.0;
        for (int i = 0; i < x.GetSize() && i < Gibbs->GetNumElements(); ++i) mass += x[i] * Gibbs->Elements[i].Mass;
        MolarMass = mass / 1000.0;
    }
    return 1;
}

// ---- molar volume and geometry ----

double CVXPhase::GetPhysicalValue(int k) const
{
    return k >= 0 && k < PhysicalValues.GetSize() ? PhysicalValues[k] : 0.0;
}

double CVXPhase::GetMolarVolume() const
{
    const int dp = Gibbs ? Gibbs->DensityParameterIndex : -1;
    const double rho = GetPhysicalValue(dp);
    if (dp >= 0 && rho > 0.0) return MolarMass / rho;
    return Gibbs ? Gibbs->DefaultMolarVolume : 0.0;
}

double CVXPhase::GetAtomicVolume() const
{
    return GetMolarVolume() / kAvogadro;
}

double CVXPhase::GetVolumePerAtom() const
{
    return GetMolarVolume() / kAvogadro / (SubstitutionalFractionSum > 0.0 ? SubstitutionalFractionSum : 1.0);
}

double CVXPhase::GetEdgeLengthOfAtoms(double n) const
{
    return std::cbrt(GetMolarVolume() * n / kAvogadro);
}

double CVXPhase::GetEdgeLengthOfSubstAtoms(double n) const
{
    return std::cbrt(GetMolarVolume() / SubstitutionalFractionSum * n / kAvogadro);
}

double CVXPhase::GetBurgersVector()
{
    if (KinMgr.autoBurgersVector) return std::cbrt(GetAtomicVolume());
    return KinMgr.expressions[CVXKineticsMgr::BurgersVector].GetCurrentValue();
}

double CVXPhase::GetStackingFaultEnergy()
{
    if (KinMgr.autoStackingFaultEnergy) return 0.0;
    return KinMgr.expressions[CVXKineticsMgr::StackingFaultEnergy].GetCurrentValue();
}

double CVXPhase::GetCubeRootVolume(bool perMass) const
{
    const double vm = GetMolarVolume();
    return std::cbrt(perMass ? vm / MolarMass : vm);
}

double CVXPhase::GetRelativeLatticeChange(double rho0) const
{
    const double d = std::cbrt(MolarMass / rho0);
    return (std::cbrt(GetMolarVolume()) - d) / d;
}

double CVXPhase::GetLinearExpansionToDensity() const
{
    const int dp = Gibbs ? Gibbs->DensityParameterIndex : -1;
    if (dp < 0 || dp >= PhysicalValues.GetSize()) return 0.0;
    const double rho = PhysicalValues[dp];
    const double delta = dp < PhysicalIncrements.GetSize() ? PhysicalIncrements[dp] : 0.0;
    const double d = std::cbrt(MolarMass / rho);
    return (std::cbrt(MolarMass / (rho + delta)) - d) / d;
}

double CVXPhase::GetLinearExpansionCoefficient(double rho0, double T0) const
{
    const int dp = Gibbs ? Gibbs->DensityParameterIndex : -1;
    if (dp < 0 || dp >= PhysicalValues.GetSize()) return 0.0;
    const double dT = Conditions.T - T0;
    if (std::fabs(dT) < Conditions.MinSiteFraction) return GetLinearExpansionToDensity();
    return GetRelativeLatticeChange(rho0) / dT;
}

// ---- defaults of the kinetic data ----

namespace {

// One expression from the defaults tree: a key that is present replaces the
// text, a missing one leaves the expression as it is.
void ReadExpression(CVXFunction& expression, CVXGibbs* gibbs, const QByteArray& path, const char* key)
{
    std::unique_ptr<char[]> text(vx::app::defaultValue(path.constData(), key));
    if (text) expression.SetFuncDesc(text.get(), gibbs, false, true);
}

// One expression per element under `path` + element name, with a default.
void ReadElementList(std::vector<CVXFunction>& list, CVXGibbs* gibbs, const QByteArray& path, const char* key,
                     const char* fallback)
{
    const int n = gibbs->GetNumElements();
    list.assign(static_cast<size_t>(n), CVXFunction());
    for (int i = 0; i < n; ++i) {
        list[i].SetFuncDesc(fallback, gibbs, true, true);
        ReadExpression(list[i], gibbs, path + gibbs->Elements[i].Name, key);
    }
}

} // namespace

bool CVXPhase::ReadDefaultParameters()
{
    if (!Gibbs || !Gibbs->IsValidElementIndex(Gibbs->ReferenceElement)) return false;
    CVXPhase* root = this;
    for (int depth = 0; root->Parent && depth < 64; ++depth) root = root->Parent.unchecked();

    const QByteArray base = QByteArray("phases\\") + Gibbs->Elements[Gibbs->ReferenceElement].Name + "\\" +
                            root->FullName + "\\precipitation_domain";
    const QByteArray sss = base + "\\solid_solution_strengthening\\";
    const QByteArray ccd = base + "\\cross_core_diffusion_strengthening\\";
    const QByteArray cls = base + "\\solute_drag_CLS_energies\\";

    for (int e = 0; e < CVXKineticsMgr::NumScalarDefaults; ++e) {
        const auto which = static_cast<CVXKineticsMgr::Expression>(e);
        ReadExpression(KinMgr.expressions[e], Gibbs, base, CVXKineticsMgr::KeyOf(which));
    }

    using L = CVXKineticsMgr;
    auto& lists = KinMgr.elementLists;
    const int n = Gibbs->GetNumElements();
    if (lists[L::SssCoefficient].empty()) {
        ReadElementList(lists[L::SssCoefficient], Gibbs, sss, "sss_coefficient", "0.0");
        ReadElementList(lists[L::SssExponent], Gibbs, sss, "sss_exponent", "1/2");
        ReadElementList(lists[L::SssDeltaE], Gibbs, sss, "sss_delta_E", "0.0");
        ReadElementList(lists[L::SssTauY0], Gibbs, sss, "sss_tau_y0", "0.0");
        ReadElementList(lists[L::CcdDeltaHc], Gibbs, ccd, "ccd_delta_Hc", "0.0");
        ReadElementList(lists[L::CcdExponentN], Gibbs, ccd, "ccd_exponent_n", "2/3");
        ReadElementList(lists[L::CcdDeltaWBar], Gibbs, ccd, "ccd_delta_W_bar", "0.0");
        for (const auto e : {L::CrossCoreDiffusionAlpha, L::CrossCoreDiffusionOmega, L::CrossCoreDiffusionNu})
            ReadExpression(KinMgr.expressions[e], Gibbs, base, L::KeyOf(e));
    }
    if (lists[L::ClsEnergy].empty()) {
        ReadElementList(lists[L::ClsEnergy], Gibbs, cls, "cls_energy", "0.0");
        ReadElementList(lists[L::ClsCrossBoundaryDiffFact], Gibbs, cls, "cls_cross_boundary_diff_fact", "2.0");
        ReadElementList(lists[L::ClsTransientFactorEta], Gibbs, cls, "cls_transient_factor_eta", "1.0");
        ReadElementList(lists[L::ClsTransientFactorTheta], Gibbs, cls, "cls_transient_factor_theta", "1.0");
        KinMgr.clsValues[0].assign(static_cast<size_t>(n), 1.0);
        KinMgr.clsValues[1].assign(static_cast<size_t>(n), 0.0);
    }
    if (KinMgr.elementFactorValues[0].empty()) KinMgr.ResetElementFactors(n);

    std::unique_ptr<char[]> exponent(vx::app::defaultValue("debug", "binder_staufer_exponent"));
    KinMgr.expressions[L::BinderStauferExponent].SetFuncDesc(exponent ? exponent.get() : "-4/3", Gibbs, false, true);

    for (int k = 0; k < 6; ++k) {
        for (const auto [list, fallback] : {std::pair{L::CompositionCoefficient0 + k, "0.0"}, std::pair{L::CompositionExponent0 + k, "1.0"}}) {
            std::vector<CVXFunction>& expressions = lists[list];
            if (!expressions.empty()) continue;
            expressions.assign(static_cast<size_t>(n), CVXFunction());
            for (CVXFunction& e : expressions) e.SetFuncDesc(fallback, Gibbs, true, true);
        }
    }
    return true;
}
