// Gibbs energy of a phase with its derivatives by the site-fraction unknowns
// and temperature: compound-energy formalism (parameter sums), the ideal
// configurational term with solute traps, the Inden-Hillert-Jarl magnetic
// term and the order-disorder partition.
//
// Every contribution is first collected per formula unit; the conversion to
// per mole of atoms (division by N = sum a_s (1 - y(s,Va)), with the quotient
// rule for vacancy unknowns) comes last, so that each derivative is the exact
// derivative of the value.
#include "phase/CVXPhase.h"

#include "database/CVXDataMgr.h"
#include "database/TThermFkt.h"
#include "database/TThermFktMgr.h"
#include "gibbs/CVXGibbs.h"
#include "precipitation/CVXPrecipitationDomain.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kR = 8.314472145136097;
// Logarithms of fractions at or below these contribute nothing: values (and
// trap-related first derivatives) below the first, plain derivatives below
// the second.
constexpr double kValueFloor = 1e-65;
constexpr double kDerivativeFloor = 1e-150;
// Per-trap-kind values live on the stack; more kinds are not modelled.
constexpr int kMaxTrapKinds = 16;
// Largest list of unknowns one free trap fraction depends on.
constexpr int kMaxTrapUnknowns = 256;

bool HasOrderType(const CVXPhase& ph)
{
    return ph.DBPhase.Model != CVXDBPhase::NoModel && ph.DBPhase.DisorderedIndex >= 0 &&
           ph.NumMergedSublattices > 0;
}

// The disordered unknown an unknown of the ordered phase maps onto, and the
// weight dYdis/dy of the mapping.
void DisorderedImage(const CVXPhase& ph, int j, int& d, double& g)
{
    const int s = ph.UnknownPosition(0, j);
    const int k = ph.UnknownPosition(1, j);
    const int merged = ph.NumMergedSublattices;
    if (s < merged) {
        d = ph.DisorderedVariableIndex(0, k);
        g = ph.MergedSites != 0.0 ? ph.DBPhase.Sites[s] / ph.MergedSites : 0.0;
    } else {
        d = ph.DisorderedVariableIndex(s - merged + 1, k);
        g = 1.0;
    }
}

// Collects the configurational sum Sy = S + E / (R T): S the logarithmic
// part, E the trap energies (independent of T). Writes R T dS + dE into dgm,
// R dS into the temperature entries and R T d2S into d2gm (and d2gconf),
// R d2S into d3gT, all per formula unit.
class Configuration
{
public:
    Configuration(CVXPhase& ph, int order, double T) : ph_(ph), order_(order), T_(T), t_(ph.NumConstituents) {}

    // coef z ln z, z a fraction with dz/dy_u = weights[i] for the unknowns
    // listed; `curvature` is d2z/dy2 when a single unknown is listed.
    void Add(double coef, double z, int n, const int* unknowns, const double* weights, double curvature = 0.0)
    {
        if (coef == 0.0) return;
        if (z > kValueFloor) S += coef * z * std::log(z);
        if (order_ < 1 || !(z > kDerivativeFloor)) return;
        const double lz1 = std::log(z) + 1.0;
        for (int i = 0; i < n; ++i) {
            const int j = unknowns[i];
            if (!Valid(j)) continue;
            const double g = coef * lz1 * weights[i];
            ph_.dgm[j] += kR * T_ * g;
            if (order_ < 2) continue;
            AddSymmetric(ph_.d2gm, j, t_, kR * g);
            AddSymmetric(ph_.d2gconf, j, t_, kR * g);
        }
        if (order_ < 2) return;
        for (int i = 0; i < n; ++i) {
            if (!Valid(unknowns[i])) continue;
            for (int k = 0; k < n; ++k) {
                if (!Valid(unknowns[k])) continue;
                double h = coef * weights[i] * weights[k] / z;
                if (n == 1) h += coef * lz1 * curvature;
                ph_.d2gm(unknowns[i], unknowns[k]) += kR * T_ * h;
                ph_.d2gconf(unknowns[i], unknowns[k]) += kR * T_ * h;
                ph_.d3gT(unknowns[i], unknowns[k]) += kR * h;
            }
        }
    }

    void Add(double coef, double z, int unknown, double weight, double curvature = 0.0)
    {
        Add(coef, z, 1, &unknown, &weight, curvature);
    }

    // The logarithmic derivative of a trap occupancy held as a separate
    // unknown: into dgtrap only.
    void AddSeparate(double coef, double z, int unknown, double weight)
    {
        if (coef == 0.0) return;
        if (z > kValueFloor) S += coef * z * std::log(z);
        if (order_ >= 1 && z > kValueFloor && Valid(unknown))
            ph_.dgtrap[unknown] += kR * T_ * coef * (std::log(z) + 1.0) * weight;
    }

    // A trap energy term e (J/mol per formula unit), linear in one occupancy.
    void AddEnergy(double e, int unknown, double de, bool separate)
    {
        E += e;
        if (order_ < 1 || !Valid(unknown)) return;
        (separate ? ph_.dgtrap[unknown] : ph_.dgm[unknown]) += de;
    }

    double S = 0.0;
    double E = 0.0;

private:
    bool Valid(int j) const { return j >= 0 && j < t_; }
    static void AddSymmetric(DoubleMatrix& m, int j, int t, double v)
    {
        m(j, t) += v;
        m(t, j) += v;
    }

    CVXPhase& ph_;
    const int order_;
    const double T_;
    const int t_;
};

} // namespace

// ---- set-up of the magnetic function ----

bool CVXPhase::SetupMagneticModel()
{
    const CVXDataMgr* dm = DataMgr ? DataMgr : (Gibbs ? Gibbs->DataMgr : nullptr);
    double p = DBPhase.StructureFactor;
    double afm = dm ? dm->GetAntiFerromagneticFactor(DBPhase.Name) : 0.0;
    const char* structure = DBPhase.Name;
    if (p == 0.0 && DBPhase.DisorderedIndex >= 0) {
        p = DisorderedDBPhase.StructureFactor;
        afm = dm ? dm->GetAntiFerromagneticFactor(DisorderedDBPhase.Name) : 0.0;
        structure = DisorderedDBPhase.Name;
    }
    const bool magnetic = p != 0.0 && Magnetic.SetStructureFactor(p, afm, structure);
    if (magnetic)
        flags |= FlagMagnetic;
    else
        flags &= ~static_cast<std::uint32_t>(FlagMagnetic);
    return magnetic;
}

// ---- temperature and pressure ----

bool CVXPhase::SetTemperaturePressure(double T, double p, int order)
{
    Conditions.SetTemperaturePressure(T, p);
    Magnetic.SetTemperaturePressure(T, p);
    EvaluateDiffusionParameters(T, p);
    EvaluatePhysicalParameters(T, p);
    if (!ThermFunctions) return true;
    const bool ignoreLimits = Gibbs && Gibbs->IgnoreDatabaseTemperatureLimits != 0;
    return ThermFunctions->UpdateValues(T, p, order, ignoreLimits);
}

double CVXPhase::GetEquilibriumVacancyConcentration() const
{
    const double T = Conditions.T;
    const double g = hmva - T * smva;
    if (g <= 0.0 || !(T > 0.0)) return 0.0;
    return std::exp(-g / (kR * T));
}

// ---- the evaluation ----

namespace {

void ZeroArray(myCArray<double>& a)
{
    if (a.GetSize() > 0) std::fill_n(a.GetData(), a.GetSize(), 0.0);
}

// Whether every array the derivatives go to is sized for the unknowns.
bool DerivativeArraysSized(const CVXPhase& ph)
{
    const int t = ph.NumConstituents;
    const auto vector = [t](const myCArray<double>& a) { return a.GetSize() > t; };
    const auto square = [t](const DoubleMatrix& m, int extra) {
        return m.Rows() >= t + extra && m.Cols() >= t + extra;
    };
    bool ok = vector(ph.dgf) && vector(ph.dgm) && vector(ph.dgtrap) && vector(ph.dgmagn) && vector(ph.dtc) &&
              vector(ph.dbmagn) && square(ph.d2gm, 1) && square(ph.d2gmagn, 1) && square(ph.d2tc, 1) &&
              square(ph.d2bmagn, 1) && square(ph.d2gconf, 1) && square(ph.d3gT, 0) && square(ph.d3g_magnT, 0);
    if (ok && HasOrderType(ph))
        ok = vector(ph.dgm_dis) && vector(ph.dtc_dis) && vector(ph.dbmagn_dis) && square(ph.d2gm_dis, 1) &&
             square(ph.d2tc_dis, 1) && square(ph.d2bmagn_dis, 1);
    return ok;
}

// The parameter sums of one pass: values by type into the phase's terms,
// derivatives by the parameters themselves. The subtraction pass skips the
// disordered description and SE.
void SumParameters(CVXPhase& ph, int order, int sign, bool subtraction)
{
    if (!ph.ThermFunctions) return;
    const double N = ph.InvRealSites != 0.0 ? 1.0 / ph.InvRealSites : 1.0;
    TThermFktMgr& functions = *ph.ThermFunctions;
    for (int i = 0; i < functions.GetSize(); ++i) {
        TThermFkt& f = *functions.At(i);
        if (f.disabled) continue;
        if (subtraction && (f.disordered || f.Type() == TThermFkt::TypeSE)) continue;
        switch (f.Type()) {
        case TThermFkt::TypeG:
            ph.gparam += f.CalcSiteFractionTerm(order, sign);
            break;
        case TThermFkt::TypeSE:
            ph.gparam += N * f.CalcSiteFractionTerm(order, sign);
            break;
        case TThermFkt::TypeTC:
            ph.tc += f.CalcSiteFractionTerm(order, sign);
            break;
        case TThermFkt::TypeBMAGN:
            ph.bmagn += f.CalcSiteFractionTerm(order, sign);
            break;
        case TThermFkt::TypeHMVA:
            ph.hmva += f.CalcSiteFractionTerm(0, sign);
            break;
        case TThermFkt::TypeSMVA:
            ph.smva += f.CalcSiteFractionTerm(0, sign);
            break;
        default:
            break;
        }
    }
}

// After the subtraction pass: its derivatives, taken at the unknowns of the
// ordered phase, move onto the disordered unknowns (summed over the merged
// sublattices); MapDisordered brings them back with the weights dYdis/dy.
void MoveToDisordered(CVXPhase& ph, int order)
{
    const int t = ph.NumConstituents;
    const auto image = [&ph, t](int j) {
        if (j == t) return t;
        int d;
        double g;
        DisorderedImage(ph, j, d, g);
        return d;
    };
    const auto moveVector = [&](myCArray<double>& from, myCArray<double>& to) {
        for (int j = 0; j <= t; ++j) {
            to[image(j)] += from[j];
            from[j] = 0.0;
        }
    };
    const auto moveMatrix = [&](DoubleMatrix& from, DoubleMatrix& to) {
        for (int j = 0; j <= t; ++j)
            for (int l = 0; l <= t; ++l) {
                to(image(j), image(l)) += from(j, l);
                from(j, l) = 0.0;
            }
    };
    moveVector(ph.dgm, ph.dgm_dis);
    moveVector(ph.dtc, ph.dtc_dis);
    moveVector(ph.dbmagn, ph.dbmagn_dis);
    if (order < 2) return;
    moveMatrix(ph.d2gm, ph.d2gm_dis);
    moveMatrix(ph.d2tc, ph.d2tc_dis);
    moveMatrix(ph.d2bmagn, ph.d2bmagn_dis);

    // d3gT has no disordered counterpart: it is redistributed in place. With
    // x(0,k) = sum_s a_s y(s,k) / A the exact derivative of the subtracted
    // term is g_j g_l times the sum of the block over the merged sublattices;
    // rows first, then columns.
    const int merged = ph.NumMergedSublattices;
    const int count = ph.NumConstituentsOn[0];
    double g[CVXDBPhase::kMaxSublattices];
    for (int s = 0; s < merged; ++s)
        g[s] = ph.MergedSites != 0.0 ? ph.DBPhase.Sites[s] / ph.MergedSites : 0.0;
    DoubleMatrix& d3 = ph.d3gT;
    for (int k = 0; k < count; ++k) {
        for (int l = 0; l < t; ++l) {
            double sum = 0.0;
            for (int s = 0; s < merged; ++s)
                sum += d3(ph.VariableIndex(s, k), l);
            for (int s = 0; s < merged; ++s)
                d3(ph.VariableIndex(s, k), l) = g[s] * sum;
        }
    }
    for (int j = 0; j < t; ++j) {
        for (int k = 0; k < count; ++k) {
            double sum = 0.0;
            for (int s = 0; s < merged; ++s)
                sum += d3(j, ph.VariableIndex(s, k));
            for (int s = 0; s < merged; ++s)
                d3(j, ph.VariableIndex(s, k)) = g[s] * sum;
        }
    }
}

// The ordered parameters at the disordered state are subtracted: the merged
// sublattices take the disordered fractions for the pass.
void SubtractDisorderedState(CVXPhase& ph, int order)
{
    const int merged = ph.NumMergedSublattices;
    const int count = ph.NumConstituentsOn[0];
    constexpr int kMaxSaved = 64;
    double saved[CVXDBPhase::kMaxSublattices][kMaxSaved];
    const bool local = count <= kMaxSaved;
    if (local) {
        for (int s = 0; s < merged; ++s)
            for (int k = 0; k < count; ++k)
                saved[s][k] = ph.y(s, k);
    } else {
        ph.SaveSiteFractions();
    }
    for (int s = 0; s < merged; ++s)
        for (int k = 0; k < count; ++k)
            ph.y(s, k) = ph.Ydis(0, k);
    ph.CalcMoleFractions(0);

    SumParameters(ph, order, -1, true);
    if (order >= 1) MoveToDisordered(ph, order);

    if (local) {
        for (int s = 0; s < merged; ++s)
            for (int k = 0; k < count; ++k)
                ph.y(s, k) = saved[s][k];
    } else {
        ph.RestoreSiteFractions();
    }
    ph.CalcMoleFractions(0);
}

// Adds the disordered-description derivatives onto the unknowns of the
// ordered phase: weight g = a_s / A on merged sublattices, 1 elsewhere.
void MapDisordered(CVXPhase& ph, int order)
{
    const int t = ph.NumConstituents;
    const auto mapVector = [&](myCArray<double>& to, const myCArray<double>& from) {
        for (int j = 0; j < t; ++j) {
            int d;
            double g;
            DisorderedImage(ph, j, d, g);
            to[j] += g * from[d];
        }
        to[t] += from[t];
    };
    mapVector(ph.dgm, ph.dgm_dis);
    mapVector(ph.dtc, ph.dtc_dis);
    mapVector(ph.dbmagn, ph.dbmagn_dis);
    if (order < 2) return;
    const auto mapMatrix = [&](DoubleMatrix& to, const DoubleMatrix& from) {
        for (int j = 0; j < t; ++j) {
            int dj;
            double gj;
            DisorderedImage(ph, j, dj, gj);
            for (int l = 0; l < t; ++l) {
                int dl;
                double gl;
                DisorderedImage(ph, l, dl, gl);
                to(j, l) += gj * gl * from(dj, dl);
            }
            to(j, t) += gj * from(dj, t);
            to(t, j) += gj * from(t, dj);
        }
        to(t, t) += from(t, t);
    };
    mapMatrix(ph.d2gm, ph.d2gm_dis);
    mapMatrix(ph.d2tc, ph.d2tc_dis);
    mapMatrix(ph.d2bmagn, ph.d2bmagn_dis);
}

// Trap data from the precipitation domain of the phase's kinetic data.
void SetupTraps(CVXPhase& ph)
{
    ph.HasTrap = 0;
    const int numElements = ph.TrapElement.GetSize();
    for (int e = 0; e < numElements; ++e)
        ph.TrapElement[e] = 0;
    const CVXPrecipitationDomain* domain = ph.KinMgr.PrecDomain;
    if (domain) {
        for (const struct_Solute_Trap& trap : ph.KinMgr.fsd_traps) {
            const int e = trap.element;
            if (!trap.active || e < 0 || e >= numElements || !ph.HasConstituent(e)) continue;
            ph.TrapFactor = domain->ReciprocalRegularSiteFraction != 0.0 ? 1.0 / domain->ReciprocalRegularSiteFraction
                                                                         : 1.0;
            if (e < ph.TrapValues.GetSize()) ph.TrapValues[e] = domain->GetTrapOccupancyFactor(e);
            ph.TrapElement[e] = 1;
            ph.HasTrap = 1;
            ph.NumTrapKinds = domain->NumTrapKinds;
        }
    }
    for (int s = 0; s < ph.TrapSublattice.GetSize() && s < ph.GetNumSublattices(); ++s) {
        int trapped = 0;
        for (int k = 0; k < ph.NumConstituentsOn[s]; ++k) {
            const int e = ph.Constituents(s, k);
            if (e >= 0 && e < numElements && ph.TrapElement[e]) trapped = 1;
        }
        ph.TrapSublattice[s] = trapped;
    }
}

// Configurational weight of a sublattice: the split-site sublattice enters
// with the square root of its site number.
double ConfigurationalWeight(const CVXPhase& ph, int s)
{
    const double a = ph.DBPhase.Sites[s];
    return s == ph.SplitSublattice ? std::sqrt(std::max(a, 0.0)) : a;
}

// The sublattices holding trapped constituents: regular and trap
// occupancies, the free regular fraction v and the free fraction w_k of
// each trap kind.
void AddTrapTerms(CVXPhase& ph, Configuration& conf)
{
    const int vacancy = ph.Conditions.VacancyIndex;
    const int reference = ph.Conditions.ReferenceElement;
    const bool follow = !ph.Gibbs || ph.Gibbs->TrapsFollowSiteFractions;
    const double phi0 = ph.TrapFactor;
    const int kinds = std::clamp(static_cast<int>(ph.NumTrapKinds), 0, kMaxTrapKinds);
    const std::vector<struct_Solute_Trap>& traps = ph.KinMgr.fsd_traps;

    const auto trapped = [&](int e) { return e >= 0 && e < ph.TrapElement.GetSize() && ph.TrapElement[e] != 0; };
    const auto factor = [&](int e) { return trapped(e) && e < ph.TrapValues.GetSize() ? ph.TrapValues[e] : 1.0; };
    const auto counts = [&](int e) { return e != vacancy && e != reference; };
    const auto activeTrap = [&](const struct_Solute_Trap& tr, int e) {
        return tr.active && tr.element == e && tr.kind >= 0 && tr.kind < kinds;
    };

    double rho[kMaxTrapKinds] = {};
    for (const struct_Solute_Trap& tr : traps)
        if (tr.active && tr.kind >= 0 && tr.kind < kinds) rho[tr.kind] += tr.siteDensity;

    // Regular occupancy u and its derivative by the unknown (follow mode:
    // c y; otherwise the separate unknown beta_regular, or y when untrapped).
    const auto regular = [&](int s, int k, double& du) {
        const int e = ph.Constituents(s, k);
        if (!follow && trapped(e)) {
            du = 1.0;
            return ph.beta_regular(s, k);
        }
        du = factor(e);
        return du * ph.y(s, k);
    };
    const auto trapOccupancy = [&](int s, int k, const struct_Solute_Trap& tr, double& dq) {
        const int e = ph.Constituents(s, k);
        if (!follow) {
            dq = 1.0;
            return ph.beta_trap(s, k);
        }
        dq = factor(e) * tr.occupancyFactor;
        return dq * ph.y(s, k);
    };

    // Free fractions with the unknowns they depend on.
    double sumWeights = 0.0;
    double v = 1.0;
    double w[kMaxTrapKinds];
    std::fill_n(w, kinds, 1.0);
    int vUnknowns[kMaxTrapUnknowns];
    double vWeights[kMaxTrapUnknowns];
    int nv = 0;
    for (int s = 0; s < ph.GetNumSublattices(); ++s) {
        if (!ph.TrapSublattice[s]) continue;
        sumWeights += ConfigurationalWeight(ph, s);
        for (int k = 0; k < ph.NumConstituentsOn[s]; ++k) {
            const int e = ph.Constituents(s, k);
            if (!counts(e)) continue;
            double du;
            const double u = regular(s, k, du);
            if (u > kValueFloor) {
                v -= u;
                if (nv < kMaxTrapUnknowns) {
                    vUnknowns[nv] = ph.VariableIndex(s, k);
                    vWeights[nv++] = -du;
                }
            }
            if (trapped(e)) {
                for (const struct_Solute_Trap& tr : traps) {
                    if (!activeTrap(tr, e)) continue;
                    double dq;
                    const double q = trapOccupancy(s, k, tr, dq);
                    if (q > kValueFloor) w[tr.kind] -= q;
                }
            } else if (u > kValueFloor) {
                for (int kind = 0; kind < kinds; ++kind)
                    w[kind] -= u;
            }
        }
    }
    // v and w_k of 0 or below leave no free sites: skipped like empty fractions.
    if (v > kValueFloor) conf.Add(phi0 * sumWeights, v, follow ? nv : 0, vUnknowns, vWeights);

    for (int kind = 0; kind < kinds; ++kind) {
        if (!(w[kind] > kValueFloor)) continue;
        int n = 0;
        int unknowns[kMaxTrapUnknowns];
        double weights[kMaxTrapUnknowns];
        for (int s = 0; s < ph.GetNumSublattices() && follow; ++s) {
            if (!ph.TrapSublattice[s]) continue;
            for (int k = 0; k < ph.NumConstituentsOn[s] && n < kMaxTrapUnknowns; ++k) {
                const int e = ph.Constituents(s, k);
                if (!counts(e)) continue;
                double dz = 0.0;
                if (trapped(e)) {
                    for (const struct_Solute_Trap& tr : traps) {
                        if (!activeTrap(tr, e) || tr.kind != kind) continue;
                        double dq;
                        if (trapOccupancy(s, k, tr, dq) > kValueFloor) dz -= dq;
                    }
                } else {
                    double du;
                    if (regular(s, k, du) > kValueFloor) dz -= du;
                }
                if (dz == 0.0) continue;
                unknowns[n] = ph.VariableIndex(s, k);
                weights[n++] = dz;
            }
        }
        conf.Add(rho[kind] * sumWeights, w[kind], n, unknowns, weights);
    }

    // The constituents' own terms.
    for (int s = 0; s < ph.GetNumSublattices(); ++s) {
        if (!ph.TrapSublattice[s]) continue;
        const double b = ConfigurationalWeight(ph, s);
        for (int k = 0; k < ph.NumConstituentsOn[s]; ++k) {
            const int e = ph.Constituents(s, k);
            if (!counts(e)) continue;
            const int j = ph.VariableIndex(s, k);
            if (trapped(e)) {
                double du;
                const double u = regular(s, k, du);
                conf.Add(phi0 * b, u, j, du);
                for (const struct_Solute_Trap& tr : traps) {
                    if (!activeTrap(tr, e)) continue;
                    double dq;
                    const double q = trapOccupancy(s, k, tr, dq);
                    const double coef = rho[tr.kind] * b;
                    if (follow)
                        conf.Add(coef, q, j, dq);
                    else
                        conf.AddSeparate(coef, q, j, dq);
                    if (q > kValueFloor) conf.AddEnergy(-tr.energy * q * coef, j, -tr.energy * dq * coef, !follow);
                }
                continue;
            }
            bool inSystem = false;
            for (const struct_trap_system& sys : ph.KinMgr.trapSystems) {
                if (sys.element2 == e) inSystem = true;
                if (sys.element1 != e) continue;
                inSystem = true;
                // w_p (p ln p + (1-p) ln(1-p)), p with its derivatives by y.
                const double coef = b * sys.weight;
                conf.Add(coef, sys.pairFraction, j, sys.dp, sys.d2p);
                conf.Add(coef, 1.0 - sys.pairFraction, j, -sys.dp, -sys.d2p);
            }
            if (!inSystem) conf.Add(b, ph.y(s, k), j, 1.0);
        }
    }
}

// The configurational sum of every sublattice, and for an order-disorder
// phase the disordered entropy in place of the ordered one at the
// disordered state.
void AddConfiguration(CVXPhase& ph, Configuration& conf)
{
    for (int s = 0; s < ph.GetNumSublattices(); ++s) {
        if (ph.HasTrap && ph.TrapSublattice[s]) continue;
        const double b = ConfigurationalWeight(ph, s);
        for (int k = 0; k < ph.NumConstituentsOn[s]; ++k)
            conf.Add(b, ph.y(s, k), ph.VariableIndex(s, k), 1.0);
    }
    if (ph.HasTrap) AddTrapTerms(ph, conf);

    if (ph.DBPhase.Model != CVXDBPhase::OrderDisorder || !HasOrderType(ph)) return;
    // + a_d x ln x of the disordered sublattices, - a_s z ln z of the ordered
    // ones at the disordered state; on the merged sublattices both are
    // functions of x(0,k) = sum_s a_s y(s,k) / A.
    const int merged = ph.NumMergedSublattices;
    const double A = ph.MergedSites;
    int unknowns[CVXDBPhase::kMaxSublattices];
    double weights[CVXDBPhase::kMaxSublattices];
    for (int s = 0; s < merged; ++s)
        weights[s] = A != 0.0 ? ph.DBPhase.Sites[s] / A : 0.0;
    const double mergedCoef = ph.DisorderedDBPhase.Sites[0] - A;
    for (int k = 0; k < ph.NumConstituentsOn[0]; ++k) {
        for (int s = 0; s < merged; ++s)
            unknowns[s] = ph.VariableIndex(s, k);
        conf.Add(mergedCoef, ph.Ydis(0, k), merged, unknowns, weights);
    }
    for (int s = merged; s < ph.GetNumSublattices(); ++s) {
        const double coef = ph.DisorderedDBPhase.Sites[s - merged + 1] - ph.DBPhase.Sites[s];
        for (int k = 0; k < ph.NumConstituentsOn[s]; ++k)
            conf.Add(coef, ph.y(s, k), ph.VariableIndex(s, k), 1.0);
    }
}

// Partial derivatives of psi(T, C) = T_R phi(tau), tau = T / C, T_R = T + the
// system's temperature offset, up to the third order.
struct MagneticPartials
{
    double v, T, C, TT, TC, CC, TTT, TTC, TCC, CCC;
};

MagneticPartials Psi(const CVXMagneticModel& m, double TR, double C)
{
    const double tau = m.Tau();
    const double rho = TR / C;
    const double f0 = m.f();
    const double f1 = m.TauDerivative(1);
    const double f2 = m.TauDerivative(2);
    const double f3 = m.TauDerivative(3);
    const double C2 = C * C;
    MagneticPartials p;
    p.v = TR * f0;
    p.T = f0 + rho * f1;
    p.C = -rho * tau * f1;
    p.TT = (2.0 * f1 + rho * f2) / C;
    p.TC = -(tau * f1 + rho * f1 + rho * tau * f2) / C;
    p.CC = (2.0 * rho * tau * f1 + rho * tau * tau * f2) / C;
    p.TTT = (3.0 * f2 + rho * f3) / C2;
    p.TTC = -(2.0 * f1 + 2.0 * tau * f2 + 2.0 * rho * f2 + rho * tau * f3) / C2;
    p.TCC = (2.0 * (tau + rho) * f1 + (4.0 * rho * tau + tau * tau) * f2 + rho * tau * tau * f3) / C2;
    p.CCC = -(6.0 * rho * tau * f1 + 6.0 * rho * tau * tau * f2 + rho * tau * tau * tau * f3) / C2;
    return p;
}

// G_mag = R T_R ln(beta + 1) f(T / TC) per formula unit, TC and beta the
// parameter sums (negative values divided by the anti-ferromagnetic factor).
// Third derivatives by y, y and T take the parameter sums' own d3/dy dy dT as
// 0: TC and BMAGN parameters are not functions of T in practice.
void AddMagnetic(CVXPhase& ph, int order, double TR)
{
    CVXMagneticModel& m = ph.Magnetic;
    if (!(ph.flags & CVXPhase::FlagMagnetic) || !m.IsActive() || ph.bmagn == 0.0 || ph.tc == 0.0) return;
    const double afm = m.AntiFerromagneticFactor();
    const double sc = ph.tc < 0.0 ? 1.0 / afm : 1.0;
    const double sb = ph.bmagn < 0.0 ? 1.0 / afm : 1.0;
    const double C = ph.tc * sc;
    const double B = ph.bmagn * sb;
    if (!(C > 0.0) || !(B > -1.0)) return;
    m.Calc(C, order);
    if (!(m.Temperature() > 0.0)) return;

    const double lam = std::log(B + 1.0);
    const double l1 = 1.0 / (B + 1.0);
    const double l2 = -l1 * l1;
    const double l3 = 2.0 * l1 * l1 * l1;
    const MagneticPartials psi = Psi(m, TR, C);

    ph.gmagn += kR * lam * psi.v;
    const double p = m.StructureFactor();
    ph.xi_num += kR * C * lam * m.h();
    ph.xi_den += kR * C * lam * 79.0 / (140.0 * p * m.A());
    if (order < 1) return;

    // Partials of g(T, C, B) = R lam(B) psi(T, C).
    const double gT = kR * lam * psi.T, gC = kR * lam * psi.C, gB = kR * l1 * psi.v;
    const double gTT = kR * lam * psi.TT, gTC = kR * lam * psi.TC, gCC = kR * lam * psi.CC;
    const double gTB = kR * l1 * psi.T, gCB = kR * l1 * psi.C, gBB = kR * l2 * psi.v;

    const int t = ph.NumConstituents;
    const auto C1 = [&](int j) { return sc * ph.dtc[j]; };
    const auto B1 = [&](int j) { return sb * ph.dbmagn[j]; };
    const double CT = C1(t), BT = B1(t);

    for (int j = 0; j < t; ++j)
        ph.dgmagn[j] = gC * C1(j) + gB * B1(j);
    ph.dgmagn[t] = gT + gC * CT + gB * BT;
    for (int j = 0; j <= t; ++j)
        ph.dgm[j] += ph.dgmagn[j];
    if (order < 2) return;

    const auto C2 = [&](int j, int l) { return sc * ph.d2tc(j, l); };
    const auto B2 = [&](int j, int l) { return sb * ph.d2bmagn(j, l); };
    // Total temperature derivatives of the partials.
    const double DgC = gTC + gCC * CT + gCB * BT;
    const double DgB = gTB + gCB * CT + gBB * BT;
    const double DgT = gTT + gTC * CT + gTB * BT;
    const double gCCT = kR * lam * psi.TCC, gCCC = kR * lam * psi.CCC, gCCB = kR * l1 * psi.CC;
    const double gCBT = kR * l1 * psi.TC, gCBB = kR * l2 * psi.C, gBBT = kR * l2 * psi.T, gBBB = kR * l3 * psi.v;
    const double DgCC = gCCT + gCCC * CT + gCCB * BT;
    const double DgCB = gCBT + gCCB * CT + gCBB * BT;
    const double DgBB = gBBT + gCBB * CT + gBBB * BT;

    for (int j = 0; j < t; ++j) {
        const double cj = C1(j), bj = B1(j), cjT = C2(j, t), bjT = B2(j, t);
        for (int l = j; l < t; ++l) {
            const double cl = C1(l), bl = B1(l), clT = C2(l, t), blT = B2(l, t);
            const double v = gCC * cj * cl + gCB * (cj * bl + bj * cl) + gBB * bj * bl + gC * C2(j, l) + gB * B2(j, l);
            const double vT = DgCC * cj * cl + gCC * (cjT * cl + cj * clT) + DgCB * (cj * bl + bj * cl) +
                              gCB * (cjT * bl + cj * blT + bjT * cl + bj * clT) + DgBB * bj * bl +
                              gBB * (bjT * bl + bj * blT) + DgC * C2(j, l) + DgB * B2(j, l);
            ph.d2gmagn(j, l) = ph.d2gmagn(l, j) = v;
            ph.d3g_magnT(j, l) = ph.d3g_magnT(l, j) = vT;
        }
        const double vT = DgC * cj + DgB * bj + gC * cjT + gB * bjT;
        ph.d2gmagn(j, t) = ph.d2gmagn(t, j) = vT;
    }
    ph.d2gmagn(t, t) = DgT + DgC * CT + DgB * BT + gC * C2(t, t) + gB * B2(t, t);

    for (int j = 0; j <= t; ++j)
        for (int l = 0; l <= t; ++l)
            ph.d2gm(j, l) += ph.d2gmagn(j, l);
    for (int j = 0; j < t; ++j)
        for (int l = 0; l < t; ++l)
            ph.d3gT(j, l) += ph.d3g_magnT(j, l);
}

// Per formula unit -> per mole of atoms: G_m = G_f / N with N linear in the
// vacancy fractions (dN/dy(s,Va) = -a_s).
void ConvertPerAtom(CVXPhase& ph, int order)
{
    const int t = ph.NumConstituents;
    const double inv = ph.InvRealSites;
    const double F = ph.gf;

    // Vacancy unknowns with -dN/dy.
    int vacancies[CVXDBPhase::kMaxSublattices];
    double sites[CVXDBPhase::kMaxSublattices];
    int nv = 0;
    const int vacancy = ph.Conditions.VacancyIndex;
    for (int s = 0; s < ph.GetNumSublattices() && vacancy >= 0; ++s)
        for (int k = 0; k < ph.NumConstituentsOn[s]; ++k)
            if (ph.Constituents(s, k) == vacancy && ph.VariableIndex(s, k) >= 0 && ph.VariableIndex(s, k) < t) {
                vacancies[nv] = ph.VariableIndex(s, k);
                sites[nv++] = ph.DBPhase.Sites[s];
            }

    for (int j = 0; j <= t; ++j) {
        ph.dgf[j] = ph.dgm[j];
        ph.dgm[j] *= inv;
    }
    for (int j = 0; j < ph.dgtrap.GetSize(); ++j)
        ph.dgtrap[j] *= inv;
    for (int i = 0; i < nv; ++i)
        ph.dgm[vacancies[i]] += sites[i] * F * inv * inv;
    if (order < 2) return;

    const double inv2 = inv * inv;
    const double inv3 = inv2 * inv;
    // d3gT first: its quotient rule needs d2G_f/dy dT per formula unit.
    for (int j = 0; j < t; ++j)
        for (int l = 0; l < t; ++l)
            ph.d3gT(j, l) *= inv;
    for (int i = 0; i < nv; ++i) {
        const int j = vacancies[i];
        for (int l = 0; l < t; ++l) {
            ph.d3gT(j, l) += sites[i] * ph.d2gm(l, t) * inv2;
            ph.d3gT(l, j) += sites[i] * ph.d2gm(l, t) * inv2;
        }
        for (int k = 0; k < nv; ++k)
            ph.d3gT(j, vacancies[k]) += 2.0 * sites[i] * sites[k] * ph.dgf[t] * inv3;
    }

    for (int j = 0; j <= t; ++j)
        for (int l = 0; l <= t; ++l) {
            ph.d2gm(j, l) *= inv;
            ph.d2gconf(j, l) *= inv;
        }
    for (int i = 0; i < nv; ++i) {
        const int j = vacancies[i];
        for (int l = 0; l <= t; ++l) {
            ph.d2gm(j, l) += sites[i] * ph.dgf[l] * inv2;
            ph.d2gm(l, j) += sites[i] * ph.dgf[l] * inv2;
        }
        for (int k = 0; k < nv; ++k)
            ph.d2gm(j, vacancies[k]) += 2.0 * sites[i] * sites[k] * F * inv3;
    }
}

} // namespace

int CVXPhase::CalcGibbsEnergy(int order)
{
    if (flags & FlagSuspended) return 0;
    order = std::clamp(order, 0, 2);
    if (order > 0 && !DerivativeArraysSized(*this)) order = 0;
    const bool ordered = HasOrderType(*this);

    gm = gparam = conf_sum = gmagn = xi_num = tc = bmagn = hmva = smva = 0.0;
    xi_den = 1.0;
    if (order > 0) {
        for (myCArray<double>* a : {&dgf, &dgm, &dgtrap, &dgmagn, &dtc, &dbmagn})
            ZeroArray(*a);
        for (DoubleMatrix* m : {&d2gm, &d3gT, &d2gmagn, &d3g_magnT, &d2tc, &d2bmagn, &d2gconf})
            m->Zero();
        if (ordered) {
            for (myCArray<double>* a : {&dgm_dis, &dtc_dis, &dbmagn_dis})
                ZeroArray(*a);
            for (DoubleMatrix* m : {&d2gm_dis, &d2tc_dis, &d2bmagn_dis})
                m->Zero();
        }
    }

    SetupTraps(*this);
    // The split-site share changes the site numbers, which the mole
    // fractions need: it comes first.
    if (SplitSublattice >= 1 && SplitSublattice < DBPhase.NumSublattices) {
        double z = SiteShareExpression.GetCurrentValue(true);
        if (!(z > 0.0)) z = 1e-8;
        DBPhase.Sites[SplitSublattice] = SplitSites * z;
        DBPhase.Sites[SplitSublattice - 1] = SplitSites * (1.0 - z);
    }
    CalcMoleFractions(order);

    if (ordered && DBPhase.Model == CVXDBPhase::OrderDisorder) SubtractDisorderedState(*this, order);
    SumParameters(*this, order, +1, false);
    if (ordered && order > 0) MapDisordered(*this, order);

    const double T = Conditions.T;
    const double RT = kR * T;
    Configuration conf(*this, order, T);
    AddConfiguration(*this, conf);
    conf_sum = conf.S + (RT != 0.0 ? conf.E / RT : 0.0);
    if (order > 0) dgm[NumConstituents] += kR * conf.S;

    const double N = InvRealSites != 0.0 ? 1.0 / InvRealSites : 0.0;
    sconf = N != 0.0 ? -kR * conf_sum / N : 0.0;
    AddMagnetic(*this, order, T);
    gf = RT * conf.S + conf.E + gparam + gmagn;
    gm += gf * InvRealSites;
    if ((flags & FlagFixedAtZero) && (flags & FlagFixed)) gm += FixedEnergyOffset;
    x_va_eq = GetEquilibriumVacancyConcentration();

    if (order > 0) ConvertPerAtom(*this, order);
    return 0;
}
