// Derivative checks of a phase: every analytical derivative that the solvers
// use is listed beside a one-sided finite difference of the same model, so a
// model or database fault shows as a mismatch between two blocks of numbers.
// Every step puts the exact previous value back and recalculates, and every
// temperature step restores the saved base temperature, so the phase and its
// system are left as they were found.
#include "phase/CVXPhase.h"

#include "gibbs/CVXGibbs.h"

#include "scoped_c_locale.h"

#include <QByteArray>

#include <cstdarg>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr double kTemperatureStep = 1e-4;
constexpr double kElementFactor = 1.0001;
constexpr double kElementIncrement = 1e-7;

using Quantity = std::function<double()>;
using Chain = std::function<void()>;

// Writes the listing of one phase and forms its finite differences.
class DerivativeCheck
{
public:
    DerivativeCheck(CVXPhase& phase, CVXString& out) : ph_(phase), out_(out), n_(phase.NumUnknowns)
    {
        out_.Empty();
        text("Phasename: %s\n", phase.GetName().toLatin1().constData());
    }

    // ---- output ----

    void text(const char* format, ...) __attribute__((format(printf, 2, 3)))
    {
        char buffer[512];
        va_list args;
        va_start(args, format);
        std::vsnprintf(buffer, sizeof buffer, format, args);
        va_end(args);
        out_ += buffer;
    }
    void number(double v) { text("%+6e\t", v); }

    const char* elementName(int e) const
    {
        return e >= 0 && e < ph_.Gibbs->GetNumElements() ? ph_.Gibbs->Elements[e].Name : "";
    }
    int subOf(int k) const { return ph_.UnknownPosition(0, k); }
    int posOf(int k) const { return ph_.UnknownPosition(1, k); }
    const char* variableName(int k) const { return variableNameOf(ph_, k); }
    static const char* variableNameOf(const CVXPhase& phase, int k)
    {
        const int e = phase.Constituents(phase.UnknownPosition(0, k), phase.UnknownPosition(1, k));
        return e >= 0 && e < phase.Gibbs->GetNumElements() ? phase.Gibbs->Elements[e].Name : "";
    }
    // "\ty_%s" per variable, "\tT" when asked.
    void variableHeader(bool withT)
    {
        for (int k = 0; k < n_; ++k) text("\ty_%s", variableName(k));
        if (withT) out_ += "\tT";
    }
    // The reference phase's variables, "\ty_%s_Ref".
    void referenceHeader(const CVXPhase* r)
    {
        if (r)
            for (int k = 0; k < r->NumUnknowns; ++k) text("\ty_%s_Ref", variableNameOf(*r, k));
    }

    // Elements other than the vacancy that the phase holds, and all of them.
    std::vector<int> listedElements() const
    {
        std::vector<int> list;
        for (int i : allElements())
            if (i < ph_.ElementStatus.GetSize() && ph_.ElementStatus[i] != CVXPhase::ElementAbsent) list.push_back(i);
        return list;
    }
    std::vector<int> allElements() const
    {
        std::vector<int> list;
        for (int i = 0; i < ph_.Conditions.NumElements; ++i)
            if (i != ph_.Conditions.VacancyIndex) list.push_back(i);
        return list;
    }

    // ---- recalculation chains ----

    Chain fractions(CVXPhase& p) const
    {
        return [&p] { p.CalcMoleFractions(1); };
    }
    Chain energy(CVXPhase& p) const
    {
        return [&p] { p.CalcGibbsEnergy(2); };
    }
    Chain fractionsEnergy(CVXPhase& p) const
    {
        return [&p] {
            p.CalcMoleFractions(1);
            p.CalcGibbsEnergy(2);
        };
    }
    Chain fractionsEnergyPotentials(CVXPhase& p) const
    {
        return [&p] {
            p.CalcMoleFractions(1);
            p.CalcGibbsEnergy(2);
            p.UpdateChemicalPotentials();
        };
    }
    Chain fractionsEnergySystem(CVXPhase& p) const
    {
        return [&p] {
            p.CalcMoleFractions(1);
            p.CalcGibbsEnergy(2);
            p.Gibbs->CalcSystemChemicalPotentials();
        };
    }
    void recalculateAll() { ph_.Gibbs->CalcGibbsEnergies(); }
    Chain allWithPotentials()
    {
        return [this] {
            recalculateAll();
            ph_.UpdateChemicalPotentials();
        };
    }
    Chain allWithSystemPotentials()
    {
        return [this] {
            recalculateAll();
            ph_.Gibbs->CalcSystemChemicalPotentials();
        };
    }

    // ---- finite differences ----

    static double stepOf(double y0, double h0) { return y0 <= 0.5 ? h0 : -h0; }

    // One-sided step of variable k of phase p.
    double variableStep(CVXPhase& p, int k, double h0, const Chain& chain, const Quantity& q)
    {
        double& y = p.y(p.UnknownPosition(0, k), p.UnknownPosition(1, k));
        const double y0 = y;
        const double h = stepOf(y0, h0);
        y = y0 + h;
        chain();
        const double q1 = q();
        y = y0;
        chain();
        return (q1 - q()) / h;
    }
    double variableStep(int k, double h0, const Chain& chain, const Quantity& q)
    {
        return variableStep(ph_, k, h0, chain, q);
    }

    // One-sided step of the system's base temperature (the offset stays).
    double temperatureStep(const Chain& recalc, const Quantity& q)
    {
        double& T = ph_.Gibbs->Temperature;
        const double saved = T;
        T = saved + kTemperatureStep;
        recalc();
        const double q1 = q();
        T = saved;
        recalc();
        return (q1 - q()) / kTemperatureStep;
    }

    // Changes every site fraction of element e by `change`, runs the chain,
    // reads q and x_e; then puts the exact fractions back and reads again.
    // 0 when x_e did not move.
    double elementStep(int e, const std::function<void(double&)>& change, const Quantity& q)
    {
        std::vector<std::pair<double*, double>> saved;
        for (int k = 0; k < n_; ++k) {
            double& y = ph_.y(subOf(k), posOf(k));
            if (ph_.Constituents(subOf(k), posOf(k)) != e) continue;
            saved.emplace_back(&y, y);
            change(y);
        }
        const Chain chain = fractionsEnergy(ph_);
        chain();
        const double q1 = q();
        const double x1 = ph_.x[e];
        for (const auto& [y, value] : saved) *y = value;
        chain();
        const double dx = x1 - ph_.x[e];
        return dx == 0.0 ? 0.0 : (q1 - q()) / dx;
    }
    double elementFactorStep(int e, const Quantity& q)
    {
        return elementStep(e, [](double& y) { y *= kElementFactor; }, q);
    }
    double elementAdditiveStep(int e, const Quantity& q)
    {
        return elementStep(e, [](double& y) { y += kElementIncrement; }, q);
    }

    // Sum over the sublattices holding element j of the step of j's site
    // fraction there, divided by the change of x_j of phase p.
    double fractionSum(CVXPhase& p, int j, double h0, const Chain& chain, const Quantity& q, bool guarded)
    {
        double sum = 0.0;
        for (int l = 0; l < p.GetNumSublattices(); ++l) {
            const int pos = p.GetConstituentPosition(l, j);
            if (pos == 0) continue;
            double& y = p.y(l, pos - 1);
            const double y0 = y;
            y = y0 + stepOf(y0, h0);
            chain();
            const double q1 = q();
            const double x1 = j < p.x.GetSize() ? p.x[j] : 0.0;
            y = y0;
            chain();
            const double dx = x1 - (j < p.x.GetSize() ? p.x[j] : 0.0);
            if (guarded && dx == 0.0) continue;
            sum += (q1 - q()) / dx;
        }
        return sum;
    }

    // ---- matrix blocks of the second derivatives ----

    static double entry(const DoubleMatrix& m, int r, int c)
    {
        return r < m.Rows() && c < m.Cols() ? m(r, c) : 0.0;
    }
    void rowLabel(int r)
    {
        if (r < n_) text("y_%s\t", variableName(r));
        else out_ += r == n_ ? "T\t" : "(T3)\t";
    }
    // Rows 0..n+1 of an (n + 2)-square matrix; with `t3Diagonal` the (T3)
    // row shows its diagonal entry only.
    void squareBlock(const DoubleMatrix& m, bool t3Diagonal)
    {
        for (int r = 0; r <= n_ + 1; ++r) {
            rowLabel(r);
            for (int c = 0; c <= n_ + 1; ++c) {
                if (t3Diagonal && r == n_ + 1 && c != n_ + 1) out_ += "\t";
                else number(entry(m, r, c));
            }
            out_ += "\n";
        }
    }
    // The numerical second derivatives from the first ones in `first`.
    void numericalSecondBlock(const myCArray<double>& first, double h0)
    {
        std::vector<double> saved(size_t(n_ + 1));
        for (int c = 0; c <= n_; ++c) saved[size_t(c)] = first[c];
        const Chain chain = fractionsEnergy(ph_);
        for (int k = 0; k < n_; ++k) {
            text("y_%s\t", variableName(k));
            double& y = ph_.y(subOf(k), posOf(k));
            const double y0 = y;
            const double h = stepOf(y0, h0);
            y = y0 + h;
            chain();
            for (int c = 0; c <= n_; ++c) number((first[c] - saved[size_t(c)]) / h);
            y = y0; // the next step (or the line below) recalculates
            out_ += "\n";
        }
        ph_.CalcMoleFractions(1);
        double& T = ph_.Gibbs->Temperature;
        const double savedT = T;
        T = savedT + kTemperatureStep;
        recalculateAll();
        out_ += "T:\t";
        for (int c = 0; c <= n_; ++c) number((first[c] - saved[size_t(c)]) / kTemperatureStep);
        T = savedT;
        recalculateAll();
        out_ += "\n";
    }

    CVXPhase& ph_;
    CVXString& out_;
    const int n_;
    common::ScopedCLocale locale_;
};

// f_Tc and f_TcTc of the magnetic model at the phase's current TC, with
// their derivatives by T.
struct MagneticTerms
{
    double fTc = 0.0, fTcTc = 0.0, fTcT = 0.0, fTcTcT = 0.0;
};

MagneticTerms magneticTerms(CVXPhase& phase)
{
    phase.Magnetic.Calc(phase.tc, 2);
    return {phase.Magnetic.dfdTC(), phase.Magnetic.d2fdTC2(), phase.Magnetic.d2fdTCdT(),
            phase.Magnetic.d3fdTC2dT()};
}

} // namespace

void CVXPhase::CheckGibbsEnergyDerivatives(CVXString& out, int)
{
    Gibbs->CalcGibbsEnergies();
    DerivativeCheck c(*this, out);
    const int n = NumUnknowns;

    // ---- first derivatives by the variables ----
    std::vector<int> betaColumns;
    if (!Gibbs->TrapsFollowSiteFractions)
        for (int k = 0; k < n; ++k) {
            const int s = c.subOf(k);
            const int e = Constituents(s, c.posOf(k));
            if (s < TrapSublattice.GetSize() && TrapSublattice[s] && e != Conditions.VacancyIndex &&
                e != Conditions.ReferenceElement)
                betaColumns.push_back(k);
        }
    c.text("\n############### 1st derivatives dGM/dyj #########################\n\n");
    c.variableHeader(true);
    for (int k : betaColumns) c.text("\tbeta_%s", c.variableName(k));
    c.text("\ngm:\t");
    for (int k = 0; k <= n; ++k) c.number(dgm[k]);
    if (KinMgr.soluteTrapModel == 1)
        for (int k : betaColumns) c.number(k < dgtrap.GetSize() ? dgtrap[k] : 0.0);
    c.text("\ngmagn:\t");
    for (int k = 0; k <= n; ++k) c.number(dgmagn[k]);
    c.text("\ntc:\t");
    for (int k = 0; k <= n; ++k) c.number(dtc[k]);
    c.text("\nbmagn:\t");
    for (int k = 0; k <= n; ++k) c.number(dbmagn[k]);
    c.text("\ndgm: numerical\n\t");
    const Quantity G = [this] { return gm; };
    const Quantity Gmagn = [this] { return gmagn; };
    const Chain all = [&c] { c.recalculateAll(); };
    for (int k = 0; k < n; ++k) c.number(c.variableStep(k, 1e-9, c.energy(*this), G));
    c.number(c.temperatureStep(all, G));
    c.text("\n\t");
    for (int k = 0; k < n; ++k) c.number(c.variableStep(k, 1e-7, c.fractionsEnergy(*this), Gmagn));
    c.number(c.temperatureStep(all, Gmagn));

    // ---- derivatives by mole fractions ----
    const std::vector<int> listed = c.listedElements();
    const auto columns = [&] {
        for (int i : listed) c.text("%s\t", c.elementName(i));
        c.text("\n");
    };
    const auto enthalpy = [this] { return gm - Conditions.T * dgm[TemperatureDerivativeIndex()]; };

    c.text("\n\n############### 1st derivatives dGM/dXi #########################\n\n\t");
    columns();
    c.text("dGM/dXi: analytical\n\t");
    for (int i : listed) c.number(GetGibbsEnergyDerivativeByX(i));
    c.text("\ndGM/dXi: numerical\n\t");
    for (int i : listed) c.number(c.elementFactorStep(i, G));

    c.text("\n\n############### 1st derivatives dHM/dXi #########################\n\n\t");
    columns();
    c.text("dHM/dXi: analytical\n\t");
    for (int i : listed) c.number(GetEnthalpyDerivativeByX(i));
    c.text("\ndHM/dXi: numerical\n\t");
    for (int i : listed) c.number(c.elementFactorStep(i, enthalpy));

    const auto secondByX = [&](const char* heading, const char* label, auto analytical, auto first) {
        c.text("\n\n############### 2nd derivatives %s #########################\n\n\t", heading);
        columns();
        c.text("%s: analytical\n", label);
        for (int i : listed) {
            c.text("%s\t", c.elementName(i));
            for (int j : listed) c.number(analytical(i, j));
            c.text("\n");
        }
        c.text("\n%s: numerical\n", label);
        for (int i : listed) {
            c.text("%s\t", c.elementName(i));
            for (int j : listed) c.number(c.elementAdditiveStep(j, [&] { return first(i); }));
            c.text("\n");
        }
    };
    secondByX(
        "d2GM/dXidXj", "d2GM/dXidXj", [this](int i, int j) { return GetGibbsEnergySecondDerivativeByX(i, j); },
        [this](int i) { return GetGibbsEnergyDerivativeByX(i); });
    secondByX(
        "d2HM/dXidXj", "d2HM/dXidXj", [this](int i, int j) { return GetEnthalpySecondDerivativeByX(i, j); },
        [this](int i) { return GetEnthalpyDerivativeByX(i); });
    c.text("\n");

    // ---- mixed derivatives ----
    c.text("\n############### 2nd derivatives d2GM/dXidyj #########################\n\n");
    c.text("d2GM/Xiyj: analytical\n");
    c.variableHeader(true);
    c.text("\n");
    for (int i : listed) {
        c.text("%s\t", c.elementName(i));
        for (int k = 0; k < n; ++k) c.number(GetRelativeChemicalPotentialDerivative(i, c.subOf(k), c.posOf(k)));
        c.number(GetRelativeChemicalPotentialDerivative(i, -1, 0));
        c.text("\n");
    }
    c.text("\nd2GM/Xiyj: numerical\n");
    for (int i : listed) {
        const Quantity mu = [this, i] { return GetRelativeChemicalPotential(i); };
        c.text("%s\t", c.elementName(i));
        for (int k = 0; k < n; ++k) c.number(c.variableStep(k, 1e-9, c.fractionsEnergySystem(*this), mu));
        c.number(c.temperatureStep(c.allWithSystemPotentials(), mu));
        c.text("\n");
    }

    // ---- second derivatives by the variables ----
    c.text("\n############### 2nd derivatives of GM #########################\n\n");
    c.variableHeader(true);
    c.text("\t(T3)");
    c.text("\ngm: analytical\n");
    c.squareBlock(d2gm, true);
    c.text("\ngm: numerical\n");
    c.numericalSecondBlock(dgm, 1e-7);
    c.text("\ng_magn:\n");
    c.squareBlock(d2gmagn, true);
    c.text("\ng_magn: numerical\n");
    c.numericalSecondBlock(dgmagn, 1e-9);
    c.text("\ntc:\n");
    c.squareBlock(d2tc, false);
    c.text("bmagn:\n");
    c.squareBlock(d2bmagn, false);

    // ---- third derivatives ----
    double& baseT = Gibbs->Temperature;
    const double savedT = baseT;
    // The n x n block of m into target.
    const auto copyBlock = [n](DoubleMatrix& target, const DoubleMatrix& m) {
        target.Resize(n, n);
        for (int j = 0; j < n; ++j)
            for (int k = 0; k < n; ++k) target(j, k) = DerivativeCheck::entry(m, j, k);
    };
    DoubleMatrix copy;
    DoubleMatrix A;
    DoubleMatrix B;
    DoubleMatrix stepped;
    A.Resize(n, n);
    B.Resize(n, n);
    stepped.Resize(n, n);
    const auto rows = [&](auto value) {
        for (int j = 0; j < n; ++j) {
            c.text("y_%s\t", c.variableName(j));
            for (int k = 0; k < n; ++k) c.number(value(j, k));
            c.text("\n");
        }
    };
    c.text("\n########## 3rd derivatives of GE: dyi.dyj.dT ##################\n\n");
    c.variableHeader(false);
    c.text("\nd3gT: analytical\n");
    rows([&](int j, int k) { return DerivativeCheck::entry(d3gT, j, k); });
    c.text("\nd3gT: numerical\n");
    {
        copyBlock(copy, d2gm);
        baseT = savedT + kTemperatureStep;
        c.recalculateAll();
        rows([&](int j, int k) { return (d2gm(k, j) - copy(k, j)) / kTemperatureStep; });
        baseT = savedT;
        c.recalculateAll();
    }
    c.text("\n");

    c.text("\nd3g_magnT: analytical\n");
    rows([&](int j, int k) { return DerivativeCheck::entry(d3g_magnT, j, k); });
    c.text("\nd3g_magnT: numerical\n");
    copyBlock(copy, d2gmagn);
    const auto formB = [&](DoubleMatrix& target, const MagneticTerms& m) {
        for (int j = 0; j < n; ++j)
            for (int k = 0; k < n; ++k)
                target(j, k) = m.fTcTc * dtc[j] * dtc[k] + m.fTc * DerivativeCheck::entry(d2tc, j, k);
    };
    {
        const MagneticTerms m = magneticTerms(*this);
        for (int j = 0; j < n; ++j)
            for (int k = 0; k < n; ++k)
                A(j, k) = m.fTcT * DerivativeCheck::entry(d2tc, j, k) + m.fTcTcT * dtc[j] * dtc[k];
        formB(B, m);
    }
    baseT = savedT + kTemperatureStep;
    c.recalculateAll();
    rows([&](int k, int l) { return (d2gmagn(l, k) - copy(l, k)) / kTemperatureStep; });
    c.text("\nd3ftau: analytical\n");
    rows([&](int j, int k) { return A(j, k); });
    c.text("\nd3ftau: numerical\n");
    formB(stepped, magneticTerms(*this));
    rows([&](int k, int l) { return (stepped(l, k) - B(l, k)) / kTemperatureStep; });
    baseT = savedT;
    c.recalculateAll();
    c.text("\n");
}

void CVXPhase::CheckMoleFractionDerivatives(CVXString& out, int)
{
    DerivativeCheck c(*this, out);
    const int n = NumUnknowns;
    const std::vector<int> listed = c.listedElements();

    c.text("\n############### 1st derivatives of FE (yi) #########################\n\n");
    c.variableHeader(false);
    c.text("\ndFE: analytical\n");
    for (int e : listed) {
        c.text("%s:\t", c.elementName(e));
        for (int k = 0; k < n; ++k) c.number(dXdY(e, k));
        c.text("\n");
    }
    c.text("\ndFE: numerical\n");
    for (int e : listed) {
        c.text("%s:\t", c.elementName(e));
        for (int k = 0; k < n; ++k) c.number(c.variableStep(k, 1e-9, c.fractions(*this), [this, e] { return x[e]; }));
        c.text("\n");
    }

    if (DBPhase.Model != CVXDBPhase::NoModel) {
        c.text("\n############### 1st derivatives of do_y (yi) #########################\n\n");
        c.variableHeader(false);
        c.text("\ndo_dFEy: analytical\n");
        const auto label = [&](int d) {
            const int s = DisorderedUnknownPosition(0, d);
            c.text("%s(%d):\t", c.elementName(DisorderedConstituents(s, DisorderedUnknownPosition(1, d))), s);
        };
        for (int d = 0; d < NumDisorderedConstituents; ++d) {
            label(d);
            for (int k = 0; k < n; ++k) c.number(DerivativeCheck::entry(dYdisdY, d, k));
            c.text("\n");
        }
        c.text("\ndo_dFEy: numerical\n");
        for (int d = 0; d < NumDisorderedConstituents; ++d) {
            label(d);
            const Quantity yd = [this, d] {
                return DerivativeCheck::entry(Ydis, DisorderedUnknownPosition(0, d), DisorderedUnknownPosition(1, d));
            };
            for (int k = 0; k < n; ++k) c.number(c.variableStep(k, 1e-9, c.fractions(*this), yd));
            c.text("\n");
        }
    }

    c.text("\n############# 2nd derivatives of d2FE/dyidyj #################\n\n");
    for (int e : listed) {
        c.text("d2FE(%s)/dyidyj: \n", c.elementName(e));
        c.variableHeader(false);
        c.text("\nanalytical:\n");
        for (int i = 0; i < n; ++i) {
            c.text("d2FE(%s)/dy(%s):\t", c.elementName(e), c.variableName(i));
            for (int j = 0; j < n; ++j) c.number(d2XdY2(e, j, i));
            c.text("\n");
        }
        c.text("numerical:\n");
        for (int i = 0; i < n; ++i) {
            c.text("d2FE(%s)/dX(%s):\t", c.elementName(e), c.variableName(i));
            for (int j = 0; j < n; ++j)
                c.number(c.variableStep(j, 1e-9, c.fractionsEnergyPotentials(*this), [this, e, i] { return dXdY(e, i); }));
            c.text("\n");
        }
        c.text("\n");
    }
}

void CVXPhase::CheckDrivingForceDerivatives(CVXString& out, int)
{
    DerivativeCheck c(*this, out);
    const int n = NumUnknowns;
    CVXPhase* r = Gibbs->RefPhase.unchecked();
    const Quantity DF = [this] { return Gibbs->GetDrivingForce(this, nullptr, false); };
    const std::vector<int> all = c.allElements();

    c.text("\n############### 1st derivatives of dDFM/dyj #########################\n\n");
    c.variableHeader(false);
    c.referenceHeader(r);
    c.text("\tT");
    c.text("\nanalytical\t");
    for (int k = 0; k < n; ++k) c.number(GetDrivingForceDerivative(c.subOf(k), c.posOf(k), false));
    if (r)
        for (int k = 0; k < r->NumUnknowns; ++k)
            c.number(GetDrivingForceDerivative(r->UnknownPosition(0, k), r->UnknownPosition(1, k), true));
    c.number(GetDrivingForceDerivative(-1, 0, false));
    c.text("\nnumerical\t");
    for (int k = 0; k < n; ++k) c.number(c.variableStep(k, 1e-9, c.fractionsEnergyPotentials(*this), DF));
    Gibbs->CalcSystemChemicalPotentials();
    if (r)
        for (int k = 0; k < r->NumUnknowns; ++k)
            c.number(c.variableStep(*r, k, 1e-9, c.fractionsEnergySystem(*r), DF));
    c.number(c.temperatureStep(c.allWithSystemPotentials(), DF));
    c.text("\n");

    c.text("\n############### 1st derivatives of dDFM/dXi #########################\n\n");
    for (int a : all) c.text("\tX_%s", c.elementName(a));
    for (int a : all) c.text("\tX_%s_Ref", c.elementName(a));
    c.text("\nanalytical\t");
    for (int a : all) c.number(GetDrivingForceDerivativeByX(a, false));
    for (int a : all) c.number(GetDrivingForceDerivativeByX(a, true));
    c.text("\n\nnumerical\t");
    for (int a : all) c.number(c.fractionSum(*this, a, 1e-5, c.fractionsEnergyPotentials(*this), DF, false));
    if (r)
        for (int a : all) c.number(c.fractionSum(*r, a, 1e-5, c.fractionsEnergySystem(*r), DF, false));
    c.text("\n");

    c.text("\n############# 2nd derivatives of d2DFM/dXidyj #####################\n\n");
    c.variableHeader(false);
    c.referenceHeader(r);
    c.text("\tT");
    std::vector<int> rowsOf;
    for (int k : c.listedElements())
        if (k != Conditions.ReferenceElement) rowsOf.push_back(k);
    c.text("\nanalytical\n");
    for (int a : rowsOf) {
        c.text("X_%s\t", c.elementName(a));
        for (int k = 0; k < n; ++k) c.number(GetDrivingForceMixedDerivative(a, c.subOf(k), c.posOf(k), false));
        if (r)
            for (int k = 0; k < r->NumUnknowns; ++k)
                c.number(GetDrivingForceMixedDerivative(a, r->UnknownPosition(0, k), r->UnknownPosition(1, k), true));
        c.number(GetDrivingForceMixedDerivative(a, -1, 0, false));
        c.text("\n");
    }
    c.text("\nnumerical\n");
    for (int a : rowsOf) {
        const Quantity own = [this, a] { return GetDrivingForceDerivativeByX(a, false); };
        const Quantity ofRef = [this, a] { return GetDrivingForceDerivativeByX(a, true); };
        c.text("X_%s\t", c.elementName(a));
        for (int k = 0; k < n; ++k) c.number(c.variableStep(k, 1e-9, c.fractionsEnergyPotentials(*this), own));
        if (r)
            for (int k = 0; k < r->NumUnknowns; ++k)
                c.number(c.variableStep(*r, k, 1e-9, c.fractionsEnergyPotentials(*r), ofRef));
        c.number(c.temperatureStep(c.allWithSystemPotentials(), own));
        c.text("\n");
    }
    c.text("\n############### 2nd derivatives of DFM #########################\n\n");
}

void CVXPhase::CheckChemicalPotentialDerivatives(CVXString& out, int sublattice)
{
    DerivativeCheck c(*this, out);
    const int n = NumUnknowns;
    const std::vector<int> listed = c.listedElements();
    const std::vector<int> all = c.allElements();
    const Chain chain = c.fractionsEnergyPotentials(*this);
    const Chain allMu = c.allWithPotentials();
    const auto elementColumns = [&] {
        for (int k : all) c.text("\tX_%s", c.elementName(k));
    };

    c.text("\n############### 1st derivatives of MU (yi) #########################\n\n");
    c.variableHeader(true);
    c.text("\ndmu: analytical\n");
    for (int i : listed) {
        c.text("%s:\t", c.elementName(i));
        for (int k = 0; k < n; ++k)
            c.number(GetChemicalPotentialDerivativeOnSublattice(i, sublattice, c.subOf(k), c.posOf(k)));
        c.number(GetChemicalPotentialDerivative(i, -1, 0));
        c.text("\n");
    }
    c.text("\ndmu: numerical\n");
    for (int i : listed) {
        const Quantity mu = [this, i] { return ChemicalPotentials[i]; };
        c.text("%s:\t", c.elementName(i));
        for (int k = 0; k < n; ++k) c.number(c.variableStep(k, 1e-9, chain, mu));
        c.number(c.temperatureStep(allMu, mu));
        c.text("\n");
    }

    c.text("\n############### 1st derivatives of dMUi/dXk #########################\n\n");
    elementColumns();
    c.text("\ndmu: analytical\n");
    for (int i : listed) {
        c.text("%s:\t", c.elementName(i));
        for (int k : all) c.number(GetChemPotDerivativeByX(i, k));
        c.text("\n");
    }
    c.text("\ndmu: numerical\n");
    for (int i : listed) {
        const Quantity mu = [this, i] { return ChemicalPotentials[i]; };
        c.text("%s:\t", c.elementName(i));
        for (int k : all) c.number(c.fractionSum(*this, k, 1e-9, chain, mu, true));
        c.text("\n");
    }

    c.text("\n############## reduced 1st derivatives: dMUi/dXk  ##############\n\n");
    c.text("reduced n=%s\n", c.elementName(Conditions.ReferenceElement));
    elementColumns();
    c.text("\tphi_ref\tphi_mean\ndmu: analytical\n");
    for (int i : listed) {
        c.text("%s:\t", c.elementName(i));
        for (int k : all) c.number(GetReducedChemPotDerivativeByX(i, k));
        c.number(GetDiagonalThermodynamicFactor(i));
        c.number(GetThermodynamicFactor(i));
        c.text("\n");
    }

    c.text("\n############# 2nd derivatives of d2MU(Xi)/dXi2 #################\n\n");
    c.text("analytical\n");
    for (int i : listed) {
        c.text("d2mu(%2s)/dX(%2s)2: ", c.elementName(i), c.elementName(i));
        c.number(GetChemPotSecondDerivativeByX(i, i));
        c.text("\n");
    }
    c.text("numerical\n");
    for (int i : listed) {
        c.text("d2mu(%2s)/dX(%2s)2: ", c.elementName(i), c.elementName(i));
        c.number(c.fractionSum(*this, i, 1e-9, chain, [this, i] { return GetChemPotDerivativeByX(i, i); }, true));
        c.text("\n");
    }
    c.text("\n");

    // Variable r of the rows and columns below; n stands for T.
    const auto sub = [&](int r) { return r < n ? c.subOf(r) : -1; };
    const auto pos = [&](int r) { return r < n ? c.posOf(r) : 0; };
    const auto label = [&](int r) { return r < n ? c.variableName(r) : "T"; };

    c.text("\n############# 2nd derivatives of d2MU/dyidyj #################\n\n");
    for (int i : listed) {
        c.text("d2mu(%s)/dyidyj: \n", c.elementName(i));
        c.variableHeader(true);
        c.text("\nanalytical:\n");
        for (int r = 0; r <= n; ++r) {
            c.text("d2mu(%s)/dy(%s):\t", c.elementName(i), label(r));
            for (int col = 0; col <= n; ++col)
                c.number(GetChemicalPotentialSecondDerivative(i, sub(r), pos(r), sub(col), pos(col)));
            c.text("\n");
        }
        c.number(GetChemicalPotentialSecondDerivative(i, -1, 0, -1, 0));
        c.text("\nnumerical:\n");
        for (int r = 0; r <= n; ++r) {
            const Quantity first = [&, r] { return GetChemicalPotentialDerivative(i, sub(r), pos(r)); };
            c.text("d2mu(%s)/dy(%s):\t", c.elementName(i), label(r));
            for (int col = 0; col < n; ++col) c.number(c.variableStep(col, 1e-11, chain, first));
            c.number(c.temperatureStep(allMu, first));
            c.text("\n");
        }
        c.text("\n");
    }

    c.text("\n############# 2nd derivatives of d2MU/dXidyj #################\n\n");
    for (int i : listed) {
        c.text("d2mu(%s)/dXidyj: \n", c.elementName(i));
        c.variableHeader(true);
        c.text("\nanalytical:\n");
        for (int j : listed) {
            c.text("d2mu(%s)/dX(%s):\t", c.elementName(i), c.elementName(j));
            for (int k = 0; k < n; ++k) c.number(GetChemPotMixedDerivativeByX(i, j, c.subOf(k), c.posOf(k)));
            c.number(GetChemPotMixedDerivativeByX(i, j, -1, 0));
            c.text("\n");
        }
        c.text("numerical:\n");
        for (int j : listed) {
            const Quantity first = [this, i, j] { return GetChemPotDerivativeByX(i, j); };
            c.text("d2mu(%s)/dX(%s):\t", c.elementName(i), c.elementName(j));
            for (int k = 0; k < n; ++k) c.number(c.variableStep(k, 1e-11, chain, first));
            c.number(c.temperatureStep(allMu, first));
            c.text("\n");
        }
        c.text("\n");
    }
}
