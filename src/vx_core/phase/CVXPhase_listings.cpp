// Plain-text listings of a phase: phase data, neural-network alias, diffusion
// data and status. Each appends to the caller's text and prints nothing.
#include "phase/CVXPhase.h"

#include "database/CVXDataMgr.h"
#include "database/CVXNeuralNetworkAliases.h"
#include "database/TThermFktMgr.h"
#include "gibbs/CVXGibbs.h"
#include "app/app_services.h"

#include "scoped_c_locale.h"

#include <QByteArray>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <functional>
#include <string>

namespace {

const char* elementName(const CVXGibbs& gibbs, int i)
{
    return gibbs.IsValidElementIndex(i) ? gibbs.Elements[i].Name : "";
}

} // namespace

void CVXPhase::ListPhaseData(CVXString& out, int /*unused*/)
{
    out.AppendFormat("Phasename: %s\n", GetName(0).toLatin1().constData());
    const CVXDataMgr* data = Gibbs && Gibbs->DataMgr ? Gibbs->DataMgr : DataMgr;
    QByteArray dataMgrText;
    if (data && DBPhase.TextIndex >= 0 && DBPhase.TextIndex < data->GetConstituentTexts().size())
        dataMgrText = data->GetConstituentTexts()[DBPhase.TextIndex];
    out.AppendFormat("DataMgr-constituents : %s\n", dataMgrText.constData());
    CVXString constituents;
    GetConstituentsText(constituents, 0);
    out.AppendFormat("Selected-constituents: %s\n", constituents.GetString());

    const int S = GetNumSublattices();
    out.AppendFormat("Sublattices: %d, Sites: ", S);
    for (int s = 0; s < S; ++s) out.AppendFormat("%g : ", DBPhase.Sites[s]);
    if (S > 0) out.Truncate(out.GetLength() - 3);
    out += "\n";
    for (int s = 0; s < S; ++s) {
        const int p = s < PopIndex.GetSize() ? PopIndex[s] : -1;
        const bool known = Gibbs && p >= 0 && s < Constituents.Rows() && p < Constituents.Cols();
        out.AppendFormat("Pop-index on SL%d: %d (=%s)\n", s, p, known ? elementName(*Gibbs, Constituents(s, p)) : "");
    }

    if (flags & FlagMagnetic) {
        out += "Magnetic contribution: yes\n";
        Magnetic.List(out);
    } else {
        out += "No magnetic contribution\n\n";
    }
    if (ThermFunctions) ThermFunctions->List(out, 11);
    CalcDiffusionData();
    for (int i = 0; i < DiffusionFunctions.GetSize(); ++i)
        if (DiffusionFunctions[i]) DiffusionFunctions[i]->List(out, 11);
    CalcPhysicalData();
    for (int i = 0; i < PhysicalFunctions.GetSize(); ++i)
        if (PhysicalFunctions[i]) PhysicalFunctions[i]->List(out, 11);
}

void CVXPhase::ListNeuralNetworkAlias(CVXString& out, int /*unused*/)
{
    out.AppendFormat("Phasename: %s\n", GetName(0).toLatin1().constData());
    const CVXDataMgr* data = Gibbs && Gibbs->DataMgr ? Gibbs->DataMgr : DataMgr;
    if (NeuralNetworkAlias < 0 || !data || NeuralNetworkAlias >= data->GetNeuralNetworks().Count()) {
        out += "*** no neural network alias connection defined. no data available ***";
        return;
    }
    const CVXNeuralNetworkAlias& alias = data->GetNeuralNetworks().Alias(NeuralNetworkAlias);
    out.AppendFormat("   linked to: %s\n", alias.phase.constData());
    out += "neural network variables: T, ";
    for (int i = 0; i + 1 < alias.variables.size(); ++i) {
        if (i > 0) out += ", ";
        out += alias.variables[i].constData();
    }
    out += "\n";
    // The last input names the reference element; an alias without inputs has none.
    out.AppendFormat("   reference element: %s\n",
                 alias.variables.isEmpty() ? "" : alias.variables.last().constData());

    static const struct {
        CVXNetworkSetKind kind;
        const char* title;
    } blocks[] = {
        {CVXNetworkSetKind::GM, "modified gibbs energy: GM"},
        {CVXNetworkSetKind::ACC, "modified activity coefficient: ACC"},
        {CVXNetworkSetKind::DS, "self/impurity diffusion coefficient: DS"},
        {CVXNetworkSetKind::DC, "chemical diffusion coefficient: DC"},
    };
    const std::string rule(60, '+');
    for (const auto& block : blocks) {
        out.AppendFormat("\n%s\n%s\n%s\n\n", rule.c_str(), block.title, rule.c_str());
        alias.Set(block.kind).List(out, block.kind == CVXNetworkSetKind::GM);
    }
}

void CVXPhase::ListDiffusionData(CVXString& out)
{
    if (!Gibbs) return;
    const CVXGibbs& gibbs = *Gibbs;
    CalcDiffusionData();
    const int n = gibbs.GetNumElements();
    const int vacancy = Conditions.VacancyIndex;
    const int reference = Conditions.ReferenceElement;
    const double RT = Conditions.RT;
    const auto status = [this](int k) { return k < ElementStatus.GetSize() ? ElementStatus[k] : 0; };
    const auto sumOf = [](const myCArray<double>& sums, int k) { return k < sums.GetSize() ? sums[k] : 0.0; };

    out += std::string(68, '*').c_str();
    out += "\nTracer diffusion data D*: Dk=RT*Mk (kES), else Dk=RT*yVa*Mk\n";
    out += "El (#fcts)\tM\tD*\tphi\tD*phi\tMQ\tMF\texp(MF/RT)\n";
    for (int k = 0; k < DiffusionFunctions.GetSize() && k < n; ++k) {
        if (k == vacancy) continue;
        const int functions = DiffusionFunctions[k] ? DiffusionFunctions[k]->GetSize() : 0;
        const double M = GetDiffusionMobility(k, false);
        const double D = GetTracerDiffusionCoefficient(k, false);
        const double phi = GetThermodynamicFactor(k);
        const double mf = sumOf(mf_sum, k);
        out.AppendFormat("%s(%d)\t%6e\t%6e\t%6e\t%6e\t%6e\t%6e\t%6e\n", elementName(gibbs, k), functions, M, D, phi,
                     D * phi, sumOf(mq_sum, k), mf, std::exp(mf / RT));
    }

    // One table: the column heads of the elements `column` accepts, then a row
    // for every constituent `row` accepts.
    const auto table = [&](const std::function<bool(int)>& column, const std::function<bool(int)>& row,
                           const std::function<double(int, int)>& value) {
        for (int j = 0; j < n; ++j)
            if (column(j)) out.AppendFormat("\tX_%s", elementName(gibbs, j));
        out += "\n";
        for (int k = 0; k < n; ++k) {
            if (!row(k)) continue;
            out.AppendFormat("%s:\t", elementName(gibbs, k));
            for (int j = 0; j < n; ++j)
                if (column(j)) out.AppendFormat("%6e\t", value(k, j));
            out += "\n";
        }
    };
    const auto notVacancy = [vacancy](int j) { return j != vacancy; };
    const auto constituentRow = [&](int k) { return k != vacancy && status(k) != 0; };

    out += "\n################# chemical diffusion coeff. Dc(k,j,n) ######################\n";
    out += "######## DC$phase$element$gradient_species$reference_species)  #############\n";
    out += "################ D0njj (number fixed frame of reference) ###################\n\n";
    for (int ref = 0; ref < n; ++ref) {
        if (ref == vacancy || status(ref) != 1) continue;
        out.AppendFormat("n=%s", elementName(gibbs, ref));
        table([&](int j) { return j != ref && j != vacancy; }, [&](int k) { return k != ref && constituentRow(k); },
              [&](int k, int j) { return GetChemicalDiffusionCoefficient(k, j, ref); });
    }

    out += "\n############## intrinsic diffusion coefficients: Di(k,j,n) #################\n";
    out += "######## Di$phase$element$gradient_species$reference_species)  #############\n";
    out += "################ D0njj (lattice fixed frame of reference) ##################\n";
    table([&](int j) { return j != vacancy && j != reference; },
          [&](int k) { return k != reference && constituentRow(k); },
          [&](int k, int j) { return GetIntrinsicDiffusionCoefficient(k, j, reference); });

    out += "\n############# L0jj = Uk*Mk (kES), else Uk*yVa*Mk ##################\n";
    table(notVacancy, constituentRow, [&](int k, int j) { return j == k ? GetL0(k) : 0.0; });
    out += "\n################ L'kj = (@jk - Uk*(jES)) * L0jk ####################\n";
    table(notVacancy, constituentRow, [&](int k, int j) { return GetL1(k, j); });
    out += "\n############# L''kj = SUMi (@ij - Uj*(iES)) * L'kj #################\n";
    table(notVacancy, constituentRow, [&](int k, int j) { return GetL2(k, j); });

    out += "\n#################### D1kj Matrix (unreduced) #######################\n";
    out.AppendFormat("n=%s", elementName(gibbs, reference));
    table(notVacancy, constituentRow, [&](int k, int j) { return GetChemicalDiffusionCoefficient(k, j); });
}

void CVXPhase::ListStatus(CVXString& out, int options)
{
    if (!Gibbs || Gibbs->NumPhases <= 0) return;
    CVXGibbs& gibbs = *Gibbs;
    const QByteArray name = GetName(0).toLatin1();
    const bool compact = (options & 0x2000) != 0;
    const CVXPhaseHandle self(this);

    if (!compact) {
        if (flags & FlagSuspended) {
            out.AppendFormat("Phasename: %s,  *** SUSPENDED ***\n", name.constData());
            return;
        }
        const double amount = (options & 0x400) ? f * 100.0 : f;
        if (options & 0x100) vx::app::reportError("weight scale for phases not yet supported");
        if (options & 0x200) vx::app::reportError("volume scale for phases not yet supported");
        if (options & 0x1000)
            out.AppendFormat("#### /%s/ u-moles: %g, gm: %g\n", name.constData(), PhaseFraction, gm);
        else
            out.AppendFormat("#### /%s/ moles: %g, gm: %g\n", name.constData(), amount, gm);

        out += "Phasestatus: ";
        if (flags & FlagDormant)
            out += "dormant";
        else if (flags & FlagFixed)
            out += (flags & FlagFixedAtZero) ? "fix_0" : "fixed";
        else if (flags & FlagFixedFormulaUnits)
            out.AppendFormat("fixed fu (%g)", FixedFormulaUnits);
        else if (flags & FlagActive)
            out += "entered - active";
        else
            out.AppendFormat("entered - not active (dfm=%5.5g)", gibbs.GetDrivingForce(self, CVXPhaseHandle(), false));
        out += "\n";

        // Fixed and dormant phases do not enter the potentials on their own.
        if (flags & (FlagFixed | FlagDormant)) gibbs.CalcSystemChemicalPotentials();
        out.AppendFormat("dfm: %5.5g\n", gibbs.GetDrivingForce(self, CVXPhaseHandle(), false));
    }

    const int n = gibbs.GetNumElements();
    const auto fraction = [this](int i) { return i < x.GetSize() ? x[i] : 0.0; };
    double massSum = 0.0;
    for (int i = 0; i < n; ++i)
        if (i != gibbs.VacancyIndex && fraction(i) != 0.0) massSum += fraction(i) * gibbs.Elements[i].Mass;
    if (massSum <= 0.0) return;

    const char* indent = "        ";
    if (compact) out = indent;
    const int perLine = (options & 0x4000) ? 3 : compact ? 5 : 4;
    int onLine = 0;
    // Largest mole fraction first; equal fractions together in element order.
    double previous = 1e30;
    for (int pass = 0; pass < n; ++pass) {
        double current = -1e30;
        for (int i = 0; i < n; ++i)
            if (fraction(i) < previous && fraction(i) > current) current = fraction(i);
        previous = current;
        for (int i = 0; i < n; ++i) {
            const double xi = fraction(i);
            if (xi != current || xi <= 0.0 || i == gibbs.VacancyIndex) continue;
            double value = xi;
            if (options & 0x1) value = xi * gibbs.Elements[i].Mass / massSum;
            if (options & 0x4) value = xi / SubstitutionalFractionSum;
            if (options & 0x8) value = xi / (1.0 - UnfixedFractionSum);
            if (options & 0x2) value *= 100.0;
            if (onLine == perLine) {
                out += "\n";
                if (compact) out += indent;
                onLine = 0;
            }
            if (options & 0x4000) {
                const double deviation = i < gibbs.ElementContentChange.GetSize() ? gibbs.ElementContentChange[i] : 0.0;
                out.AppendFormat("%2s %+5.5e(%+2.2e)  ", gibbs.Elements[i].Name, value, deviation);
            } else {
                out.AppendFormat("%2s %+5.5e  ", gibbs.Elements[i].Name, value);
            }
            ++onLine;
        }
    }
    if (!compact) out += "\n";
}
