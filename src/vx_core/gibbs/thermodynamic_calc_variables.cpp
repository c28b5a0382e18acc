#include "gibbs/thermodynamic_calc_variables.h"

#include "gibbs/CVXGibbs.h"
#include "phase/CVXPhase.h"

#include "database/ThermFktRange.h"
#include "expr/CVXCalcVariableCatalogue.h"
#include "expr/CVXParseVariable.h"
#include "expr/calc_variable_rows.h"

#include <cmath>

namespace core::expr {

namespace {

using Catalogue = CVXCalcVariableCatalogue;
using Record = Catalogue::Record;
constexpr int UnitNone = Catalogue::UnitNone;
constexpr int UnitFraction = Catalogue::UnitFraction;
constexpr int Ph = Catalogue::AnyPhase;
constexpr int El = Catalogue::Element;
constexpr int Sub = Catalogue::Digit;

constexpr Record kRows[] = {
    {"F", calc_code::F, 10, {Ph}, "phase fraction (W: mass fraction, V: volume fraction)", "WPV", UnitFraction, 0, 0},
    {"X", calc_code::X, 11, {Ph, El}, "mole fraction of an element in a phase (W: weight fraction)", "WP", UnitFraction, 0, 0},
    {"Y", calc_code::Y, 12, {Ph, El, Sub}, "site fraction of a constituent on sublattice s (from 0)", "P", UnitFraction, 0, 0},
    {"GM", calc_code::GM, 35, {}, "molar Gibbs energy of the system", "", UnitNone, 0, 0},
    {"HM", calc_code::HM, 35, {}, "molar enthalpy of the system", "", UnitNone, 0, 0},
    {"SM", calc_code::SM, 35, {}, "molar entropy of the system", "", UnitNone, 0, 0},
    {"CP", calc_code::CP, 35, {}, "molar heat capacity of the system", "", UnitNone, 0, 0},
    {"GMP", calc_code::GMP, 35, {Ph}, "molar Gibbs energy of a phase", "", UnitNone, 0, 0},
    {"HMP", calc_code::HMP, 35, {Ph}, "molar enthalpy of a phase", "", UnitNone, 0, 0},
    {"SMP", calc_code::SMP, 35, {Ph}, "molar entropy of a phase", "", UnitNone, 0, 0},
    {"CPP", calc_code::CPP, 35, {Ph}, "molar heat capacity of a phase", "", UnitNone, 0, 0},
    {"MU", calc_code::MU, 40, {El}, "chemical potential of an element in the system", "", UnitNone, 0, 0},
    {"MUP", calc_code::MUP, 40, {Ph, El}, "chemical potential of an element in a phase", "", UnitNone, 0, 0},
    {"ACR", calc_code::ACR, 41, {El}, "activity of an element, referred to its database reference phase", "", UnitNone, 0, 0},
    {"DFM", calc_code::DFM, 55, {Ph}, "driving force of a phase: chemical minus mechanical part", "", UnitNone, 0, 0},
    {"CDFM", calc_code::CDFM, 55, {Ph}, "chemical driving force of a phase", "", UnitNone, 0, 0},
    {"MDFM", calc_code::MDFM, 55, {Ph}, "mechanical driving force of a phase", "", UnitNone, 0, 0},
    {"MASS", calc_code::MASS, 20, {}, "molar mass of the system (g per mole of atoms)", "", UnitNone, 0, 0},
    {"MASSP", calc_code::MASSP, 20, {Ph}, "molar mass of a phase (g per mole of atoms)", "", UnitNone, 0, 0},
    {"VM", calc_code::VM, 20, {}, "molar volume of the system (m^3 per mole of atoms)", "", UnitNone, 0, 0},
    {"VMP", calc_code::VMP, 20, {Ph}, "molar volume of a phase (m^3 per mole of atoms)", "", UnitNone, 0, 0},
};

double temperatureOf(const CVXGibbs& gibbs) { return gibbs.EffectiveTemperature(); }

bool validElement(const CVXGibbs& gibbs, int element) { return gibbs.IsValidElementIndex(element); }

// Phases that carry amount: every phase that is not suspended.
template <class Body>
void forEachPresentPhase(const CVXGibbs& gibbs, Body body)
{
    for (CVXPhase* phase = gibbs.PhaseList.unchecked(); phase; phase = phase->Next.unchecked())
        if (!(phase->flags & CVXPhase::FlagSuspended)) body(*phase);
}

bool hasEvaluation(const CVXPhase& phase)
{
    return phase.dgm.GetSize() > phase.NumUnknowns && phase.d2gm.Rows() > phase.NumUnknowns;
}

// Volumes come from the density of the physical database.
bool hasVolumes(const CVXGibbs& gibbs) { return gibbs.DensityParameterIndex >= 0; }

// Phase quantities read off the last evaluation: G, H = G - T dG/dT,
// S = -dG/dT, Cp = -T d2G/dT2.
enum class PhaseQuantity { G, H, S, Cp };

bool phaseQuantity(const CVXGibbs& gibbs, const CVXPhase& phase, PhaseQuantity quantity, double& out)
{
    if (!hasEvaluation(phase)) return false;
    const int t = phase.NumUnknowns;
    const double T = temperatureOf(gibbs);
    switch (quantity) {
    case PhaseQuantity::G: out = phase.gm; break;
    case PhaseQuantity::H: out = phase.gm - T * phase.dgm[t]; break;
    case PhaseQuantity::S: out = -phase.dgm[t]; break;
    case PhaseQuantity::Cp: out = -T * phase.d2gm(t, t); break;
    }
    return true;
}

// The amount-weighted sum of a phase quantity over the phases present.
bool systemQuantity(const CVXGibbs& gibbs, PhaseQuantity quantity, double& out)
{
    double sum = 0.0;
    bool ok = true;
    forEachPresentPhase(gibbs, [&](const CVXPhase& phase) {
        double value = 0.0;
        if (phase.f == 0.0) return;
        if (!phaseQuantity(gibbs, phase, quantity, value)) ok = false;
        sum += phase.f * value;
    });
    if (ok) out = sum;
    return ok;
}

// The phase fraction in the basis the flags ask for.
bool phaseFraction(const CVXGibbs& gibbs, const CVXParseVariable& v, const CVXPhase& phase, double& out)
{
    if (!v.FlagW && !v.FlagV) {
        out = phase.f;
        return true;
    }
    if (v.FlagV && !hasVolumes(gibbs)) return false;
    const auto weight = [&](const CVXPhase& p) { return v.FlagV ? p.GetMolarVolume() : p.MolarMass; };
    double total = 0.0;
    forEachPresentPhase(gibbs, [&](const CVXPhase& p) { total += p.f * weight(p); });
    if (total <= 0.0) return false;
    out = phase.f * weight(phase) / total;
    return true;
}

// The activity reference: the element's pure energy in the structure of its
// database reference phase.
bool pureElementEnergy(CVXGibbs& gibbs, int element, double& out)
{
    CVXPhase* const reference = gibbs.GetPhaseHandleByName(gibbs.Elements[element].ReferencePhase, true).unchecked();
    if (!reference || element >= reference->PureElementChemPot.GetSize()) return false;
    reference->CalcPureElementChemicalPotentials();
    out = reference->PureElementChemPot[element];
    return out != 0.0;
}

using Getter = Catalogue::Getter;

// A getter of the system; fails on any other context.
template <class Body>
Getter systemGetter(Body body)
{
    return [body](EvaluationContext& context, const CVXParseVariable& v, const EvalIndices&, double& out) {
        auto* gibbs = dynamic_cast<CVXGibbs*>(&context);
        return gibbs && body(*gibbs, v, out);
    };
}

// A getter of the descriptor's phase; fails when the phase is gone.
template <class Body>
Getter phaseGetter(Body body)
{
    return systemGetter([body](CVXGibbs& gibbs, const CVXParseVariable& v, double& out) {
        CVXPhase* const phase = v.Phase.unchecked();
        return phase && body(gibbs, v, *phase, out);
    });
}

} // namespace

void registerThermodynamicCalcVariables(CVXCalcVariableCatalogue& catalogue)
{
    static constexpr const char* kOwner = "Gibbs system";
    catalogue.RegisterRows(kOwner, kRows);

    const auto set = [&](int code, Getter getter) { catalogue.SetGetter(code, std::move(getter), kOwner); };
    const auto value = [](double& out, double v) {
        out = v;
        return true;
    };

    // ---- internal rows: program, build and last result ----
    set(calc_code::VANTREL_VERSION, systemGetter([=](CVXGibbs&, const CVXParseVariable&, double& out) {
            return value(out, 4.20); // the kernel version printed at start-up
        }));
    // 0: this is the engine library, not the windowed program.
    set(calc_code::IS_GUI_VERSION, systemGetter([=](CVXGibbs&, const CVXParseVariable&, double& out) {
            return value(out, 0.0);
        }));
    set(calc_code::LAST_CALC_RESULT, systemGetter([=](CVXGibbs& g, const CVXParseVariable&, double& out) {
            return value(out, g.CalcStatus);
        }));

    // ---- state rows of the expression engine ----
    set(calc_code::T, systemGetter([=](CVXGibbs& g, const CVXParseVariable&, double& out) {
            return value(out, temperatureOf(g));
        }));
    set(calc_code::TB, systemGetter([=](CVXGibbs& g, const CVXParseVariable&, double& out) {
            return value(out, g.Temperature);
        }));
    set(calc_code::TE, systemGetter([=](CVXGibbs& g, const CVXParseVariable&, double& out) {
            return value(out, g.TemperatureOffset);
        }));
    set(calc_code::P, systemGetter([=](CVXGibbs& g, const CVXParseVariable&, double& out) {
            return value(out, g.Pressure);
        }));
    set(calc_code::XN, systemGetter([=](CVXGibbs& g, const CVXParseVariable& v, double& out) {
            if (!validElement(g, v.Element)) return false;
            const CVXDBElement& element = g.Elements[v.Element];
            return value(out, v.FlagW ? element.WeightPercent / 100.0 : element.MoleFraction);
        }));

    // ---- fractions ----
    set(calc_code::F, phaseGetter([](CVXGibbs& g, const CVXParseVariable& v, CVXPhase& phase, double& out) {
            return phaseFraction(g, v, phase, out);
        }));
    set(calc_code::X, phaseGetter([=](CVXGibbs& g, const CVXParseVariable& v, CVXPhase& phase, double& out) {
            if (!validElement(g, v.Element) || v.Element >= phase.x.GetSize()) return false;
            return value(out, v.FlagW ? phase.GetWeightFraction(v.Element) : phase.x[v.Element]);
        }));
    set(calc_code::Y, phaseGetter([=](CVXGibbs& g, const CVXParseVariable& v, CVXPhase& phase, double& out) {
            const int s = v.Index;
            if (!validElement(g, v.Element) || s < 0 || s >= phase.GetNumSublattices()) return false;
            // A constituent that is not on the sublattice has no share of it.
            const int position = phase.GetConstituentPosition(s, v.Element);
            return value(out, position > 0 ? phase.y(s, position - 1) : 0.0);
        }));

    // ---- energies ----
    const struct
    {
        int system;
        int phase;
        PhaseQuantity quantity;
    } energies[] = {
        {calc_code::GM, calc_code::GMP, PhaseQuantity::G},
        {calc_code::HM, calc_code::HMP, PhaseQuantity::H},
        {calc_code::SM, calc_code::SMP, PhaseQuantity::S},
        {calc_code::CP, calc_code::CPP, PhaseQuantity::Cp},
    };
    for (const auto& energy : energies) {
        const PhaseQuantity quantity = energy.quantity;
        set(energy.system, systemGetter([quantity](CVXGibbs& g, const CVXParseVariable&, double& out) {
                return systemQuantity(g, quantity, out);
            }));
        set(energy.phase, phaseGetter([quantity](CVXGibbs& g, const CVXParseVariable&, CVXPhase& phase, double& out) {
                return phaseQuantity(g, phase, quantity, out);
            }));
    }

    // ---- chemical potentials and activities ----
    set(calc_code::MU, systemGetter([=](CVXGibbs& g, const CVXParseVariable& v, double& out) {
            if (!validElement(g, v.Element) || v.Element >= g.SystemChemicalPotentials.GetSize()) return false;
            return value(out, g.SystemChemicalPotentials[v.Element]);
        }));
    set(calc_code::MUP, phaseGetter([=](CVXGibbs& g, const CVXParseVariable& v, CVXPhase& phase, double& out) {
            if (!validElement(g, v.Element) || v.Element >= phase.ChemicalPotentials.GetSize()) return false;
            return value(out, phase.ChemicalPotentials[v.Element]);
        }));
    set(calc_code::ACR, systemGetter([=](CVXGibbs& g, const CVXParseVariable& v, double& out) {
            const int e = v.Element;
            if (!validElement(g, e) || e == g.VacancyIndex || e >= g.SystemChemicalPotentials.GetSize()) return false;
            const double mu = g.SystemChemicalPotentials[e];
            double pure = 0.0;
            // A potential of exactly 0 is not known yet.
            if (mu == 0.0 || !pureElementEnergy(g, e, pure)) return false;
            return value(out, std::exp((mu - pure) / (kThermFktGasConstant * temperatureOf(g))));
        }));

    // ---- driving forces ----
    set(calc_code::CDFM, phaseGetter([=](CVXGibbs& g, const CVXParseVariable&, CVXPhase& phase, double& out) {
            return value(out, g.GetDrivingForce(&phase, nullptr, true));
        }));
    set(calc_code::MDFM, phaseGetter([=](CVXGibbs& g, const CVXParseVariable&, CVXPhase& phase, double& out) {
            return value(out, g.GetMechanicalDrivingForce(&phase));
        }));
    set(calc_code::DFM, phaseGetter([=](CVXGibbs& g, const CVXParseVariable&, CVXPhase& phase, double& out) {
            return value(out, g.GetDrivingForce(&phase, nullptr, true) - g.GetMechanicalDrivingForce(&phase));
        }));

    // ---- masses and volumes ----
    set(calc_code::MASS, systemGetter([=](CVXGibbs& g, const CVXParseVariable&, double& out) {
            return value(out, g.MolarMass * 1000.0);
        }));
    set(calc_code::MASSP, phaseGetter([=](CVXGibbs&, const CVXParseVariable&, CVXPhase& phase, double& out) {
            return value(out, phase.MolarMass * 1000.0);
        }));
    set(calc_code::VM, systemGetter([=](CVXGibbs& g, const CVXParseVariable&, double& out) {
            if (!hasVolumes(g)) return false;
            double volume = 0.0;
            forEachPresentPhase(g, [&](const CVXPhase& phase) { volume += phase.f * phase.GetMolarVolume(); });
            return value(out, volume);
        }));
    set(calc_code::VMP, phaseGetter([=](CVXGibbs& g, const CVXParseVariable&, CVXPhase& phase, double& out) {
            return hasVolumes(g) && value(out, phase.GetMolarVolume());
        }));
}

} // namespace core::expr
