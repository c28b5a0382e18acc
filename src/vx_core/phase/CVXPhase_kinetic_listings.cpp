// Kinetic information listings of a precipitate phase: the radius-dependent
// nucleation energy, the equilibrium cluster distribution, the kinetically
// constrained nucleation estimate, the kinetic accelerator records and the
// grain-size classes of its domain. Plain text into the caller's string.
#include "phase/CVXPhase.h"

#include "gibbs/CVXGibbs.h"
#include "kinetics/CVXKineticAccelerator.h"
#include "precipitation/CVXPrecipitationDomain.h"

#include "scoped_c_locale.h"

#include <QByteArray>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <string>

namespace {

constexpr double kAvogadro = 6.02214199e23;
constexpr double kThreeOverFourPi = 0.238732414637843;
constexpr double kFourPiOverThree = 4.1887902047863905;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kZeroCelsius = 273.15;
// The nucleation-energy table runs over cluster sizes up to this many units.
constexpr double kLargestClusterSize = 2.5e8;

const char* yesNo(bool on)
{
    return on ? "yes" : "no";
}

double temperatureOf(const CVXGibbs* gibbs)
{
    return gibbs ? gibbs->EffectiveTemperature() : 0.0;
}

// H = GM - T dGM/dT of the phase's last Gibbs-energy evaluation, T of its own
// system; 0 without a phase.
double enthalpyOf(const CVXPhase* phase)
{
    if (!phase) return 0.0;
    const int t = phase->TemperatureDerivativeIndex();
    const double dGdT = t < phase->dgm.GetSize() ? phase->dgm[t] : 0.0;
    return phase->gm - phase->Conditions.T * dGdT;
}

QByteArray latin1Name(CVXPhase& phase)
{
    return phase.GetName(0).toLatin1();
}

// Title, name line and the two conditions of the nucleation listings. False,
// with the notice appended, when the listing cannot go on.
bool nucleationHead(CVXPhase& phase, CVXString& out, const char* title)
{
    out = title;
    const CVXKineticsMgr& kin = phase.KinMgr;
    out.AppendFormat("phase name: %s (alias = %s)\n", latin1Name(phase).constData(), kin.alias.GetString());
    if (!kin.PrecDomain) {
        out += "\n*** error *** no precipitation domain defined.\n";
        return false;
    }
    if (kin.nucleationModel != 2) {
        out += "\n*** error *** nucleation information only available for classical nucleation theory.\n";
        return false;
    }
    return true;
}

} // namespace

void CVXPhase::ListNucleationEnergy(CVXString& out, int /*unused*/)
{
    if (!nucleationHead(*this, out, "\n############ nucleation energy information #################\n\n")) return;
    CVXKineticsMgr& kin = KinMgr;

    const double planar = kin.GetEffectiveInterfaceEnergy(0.0, true, true);
    out.AppendFormat("planar interfacial energy type:   %s\n",
                 kin.autoInterfaceEnergy ? "auto" : kin.interfaceEnergy.GetFuncDesc());
    out.AppendFormat("planar interfacial energy value:  %g\n", planar);
    out.AppendFormat("use interface energy size correction  : %s (model from %d)\n",
                 yesNo(kin.interfaceEnergySizeCorrection), kin.interfaceEnergyVolumeCorrection ? 2017 : 2008);
    out.AppendFormat("use interface energy volume correction: %s\n", yesNo(kin.interfaceEnergyVolumeCorrection));
    out.AppendFormat("use diffuse interface correction      : %s\n", yesNo(kin.diffuseInterfaceCorrection));

    kin.UpdateNucleationData(0);

    const double hPrecipitate = enthalpyOf(this);
    const double hMatrix = enthalpyOf(kin.PrecDomain->matrixPhase.unchecked());
    out.AppendFormat("enthalpy difference prec-matrix: %g - %g = %g J/mol\n", hPrecipitate, hMatrix,
                 hPrecipitate - hMatrix);
    out.AppendFormat("driving force                  : %g J/mol\n", kin.nucleationDrivingForce);
    if (!kin.small_cluster_phase.isNull())
        out.AppendFormat("driving force s.c. phase       : %g J/mol\n", kin.smallClusterDrivingForce);
    out.AppendFormat("r_crit                         : %g m\n", kin.criticalRadius);

    out += "\n\n############ radius dependent nucleation energy #################\n\n";
    out += "radius\tn\tdfm(r)\tcie(r)\tdelta_G\tdelta_G_het\twith di\tdi+ie\tdi+ie-het\tdi+ie+ve\tdi+ie+ve-het\talpha\tbeta"
           "\tf(beta)\n";

    const double omega = kin.precipitateMolarVolume / kAvogadro;
    const double r1 = std::cbrt(kThreeOverFourPi * omega); // radius of one unit
    bool validityNoted = false;
    for (double n = 1.0; n <= kLargestClusterSize; n += n < 30.0 ? 1.0 : n / 2.0) {
        const double r = std::cbrt(kThreeOverFourPi * omega * n);

        // The correction factors are listed as the models give them, whatever
        // the phase's own switches; those switches are put back afterwards.
        const int sizeSwitch = kin.interfaceEnergySizeCorrection;
        const int volumeSwitch = kin.interfaceEnergyVolumeCorrection;
        kin.interfaceEnergySizeCorrection = 1;
        kin.interfaceEnergyVolumeCorrection = 1;
        const double alpha = kin.GetInterfaceEnergySizeFactor(r);
        const double beta = kin.GetInterfaceEnergyVolumeFactor(r);
        const double fBeta = kin.GetVolumeCorrectionFunction(r);
        kin.interfaceEnergySizeCorrection = sizeSwitch ? 1 : 0;
        kin.interfaceEnergyVolumeCorrection = volumeSwitch ? 1 : 0;

        const double dfm = kin.GetRadiusDrivingForce(r);
        const double cie = kin.GetRadiusInterfaceEnergy(r);
        double het = 0.0, hetSecond = 0.0;
        kin.GetHeterogeneousEnergyTerms(r, het, hetSecond);
        const double plain = kin.GetNucleationFreeEnergy(r, false, false, false, false);
        const double di = kin.GetNucleationFreeEnergy(r, true, false, false, false);
        const double diIe = kin.GetNucleationFreeEnergy(r, true, true, false, false);
        const double diIeHet = kin.GetNucleationFreeEnergy(r, true, true, false, true);
        const double diIeVe = kin.GetNucleationFreeEnergy(r, true, true, true, false);
        const double diIeVeHet = kin.GetNucleationFreeEnergy(r, true, true, true, true);

        if (!validityNoted && !(r < r1)) {
            out += "### lines above are outside validity range and are displayed for information only ! ###\n";
            validityNoted = true;
        }
        out.AppendFormat(
                     "%.4e\t%d\t%.4e\t%.4e\t%.4e\t%.4e\t%.4e\t%.4e\t%.4e\t%.4e\t%.4e\t%.4e\t%.4e\t%.4e\n", r,
                     static_cast<int>(n), dfm, cie, plain, het, di, diIe, diIeHet, diIeVe, diIeVeHet, alpha, beta,
                     fBeta);
    }
}

void CVXPhase::ListEquilibriumClusterDistribution(CVXString& out, int /*unused*/)
{
    if (!nucleationHead(*this, out,
                        "\n############ equilibrium cluster distribution information #################\n\n"))
        return;
    CVXKineticsMgr& kin = KinMgr;
    kin.UpdateNucleationData(0);
    const double T = temperatureOf(Gibbs);
    out.AppendFormat("current T:  %g K (%g C)\n", T, T - kZeroCelsius);
    out.AppendFormat("critical radius:  %g\n", kin.criticalRadius);
    double nStar = 0.0, nStarDot = 0.0;
    const double rate = kin.CalcEquilibriumClusterDistribution(nStar, nStarDot);
    out.AppendFormat("nucleation rate ecd:  %g\n    (N_star = %g, n_star_dot = %g)\n", rate, nStar, nStarDot);

    out += "\n\n############ equilibrium cluster distribution #################\n\n";
    out += "size\tr\tN\n";
    // The first empty size ends the table.
    for (size_t i = 0; i < kin.clusterNumber.size() && kin.clusterNumber[i] != 0.0; ++i) {
        const double r = i < kin.clusterRadius.size() ? kin.clusterRadius[i] : 0.0;
        out.AppendFormat("%d\t%.4e\t%.4e\n", static_cast<int>(i + 1), r, kin.clusterNumber[i]);
    }
}

void CVXPhase::ListKineticallyConstrainedNucleation(CVXString& out, int /*unused*/)
{
    if (!nucleationHead(*this, out,
                        "\n############ kinetically constrained nucleation information #################\n\n"))
        return;
    CVXKineticsMgr& kin = KinMgr;
    kin.UpdateNucleationData(0);
    const CVXPhase* own = kin.myPhase.unchecked();
    const double T = temperatureOf(own ? own->Gibbs : Gibbs);
    out.AppendFormat("current T:  %g K (%g C)\n", T, T - kZeroCelsius);

    const double vm = kin.precipitateMolarVolume;
    const double omega = vm / kAvogadro;
    const double rCrit = kin.criticalRadius;
    const double nCrit = kFourPiOverThree * rCrit * rCrit * rCrit / omega;
    const double rTilde = 1.5 * rCrit;
    const double nTilde = kFourPiOverThree * rTilde * rTilde * rTilde / omega;
    out.AppendFormat("r_crit:  %g\n", rCrit);
    out.AppendFormat("n_crit:  %g\n", nCrit);
    out.AppendFormat("R_tilde:  %g\n", rTilde);
    out.AppendFormat("n_tilde:  %g\n", nTilde);

    out += "Elements in phase: \n";
    const CVXPhase* parent = Parent.unchecked();
    const int elements = Gibbs ? std::min(Gibbs->GetNumElements(), ElementStatus.GetSize()) : 0;
    for (int e = 0; e < elements; ++e) {
        if (ElementStatus[e] == 0) continue;
        const double x0 = Gibbs->Elements[e].MoleFraction;
        const double xp = parent && e < parent->x.GetSize() ? parent->x[e] : 0.0;
        const double cB = x0 * kAvogadro / vm;
        const double f = kFourPiOverThree * rTilde * rTilde * rTilde * cB;
        const double k = xp / x0;
        double alpha = 0.0;
        double P = 0.0;
        if (k > 0.0) {
            alpha = 1.0 - k + k * std::log(k);
            P = std::exp(-f * alpha) / std::sqrt(kTwoPi * f * k);
        } else {
            P = std::exp(-f);
        }
        const double npv = cB / f * P;
        out.AppendFormat("   %s: X0=%.2e, X_p=%.2e, C_B=%.2e, k=%4g, alpha=%4g, P=%.2e, Np_v=%.2e\n",
                     Gibbs->Elements[e].Name, x0, xp, cB, k, alpha, P, npv);
    }
    out += "\n";
    // Sizes in whole units; std::trunc keeps sizes beyond the int range defined.
    out.AppendFormat("accumulated Np_v(n_crit) :  %g\n", kin.GetKCN(std::trunc(nCrit)));
    out.AppendFormat("accumulated Np_v(n_tilde) :  %g\n", kin.GetKCN(std::trunc(nTilde)));

    out += "\n\n############ kinetically constrained nucleation params #################\n\n";
    out += "phi\tR\tNp_v\n";
    for (int i = 1; i <= 100; ++i)
        out.AppendFormat("%d\t%.4e\t%.4e\n", i, std::cbrt(i * omega / kFourPiOverThree), kin.GetKCN(i));
}

void CVXPhase::ListKineticAccelerator(CVXString& out, int /*unused*/)
{
    CVXKineticsMgr& kin = KinMgr;
    if (!kin.IsKineticPrecipitate(common::null::Checker<CVXPhase>(this), true)) {
        out = "invalid phase ...";
        return;
    }
    out = "\n############ kinetic accelerator information #################\n\n";
    out.AppendFormat("phase name: %s (alias = %s)\n", latin1Name(*this).constData(), kin.alias.GetString());
    if (!kin.PrecDomain) {
        out += "\n*** error *** no precipitation domain defined.\n";
        return;
    }
    const CVXKineticAccelerator* system = Gibbs ? Gibbs->KineticAccelerator.get() : nullptr;
    const int inUse = system ? system->GetNumRecords() : 0;
    out.AppendFormat("currently used number of records %d/%d\n", inUse, KineticAccelerator.GetNumRecords());

    out += "\n\n############ last stored accelerator information #################\n\n";
    out += "its/type/ind/loop\tthis_delta_t\tglobal_max_dt\ttotal_t\tmax_dt_string\tgrad/af(r)";
    for (int element : kin.acceleratorElements)
        out.AppendFormat("\tgrad/af(%s)", Gibbs && Gibbs->IsValidElementIndex(element) ? Gibbs->Elements[element].Name
                                                                                       : "");
    out += "\n";

    // Phase record k belongs to system record k; system records without a
    // phase record of their own are not listed.
    const int listed = std::min(inUse, KineticAccelerator.GetNumRecords());
    for (int k = listed - 1; k >= 0; --k) {
        const struct_kin_acc_data& s = system->records[static_cast<size_t>(k)];
        const CVXPhaseKineticAcceleratorRecord& p = KineticAccelerator.records[static_cast<size_t>(k)];
        CVXString limitName;
        kin.GetTimeStepLimitName(p.limitType, limitName);
        CVXString limit;
        limit.Format("%s/%d", limitName.GetString(), p.index);
        out.AppendFormat("%d/%d/%d/%d\t%.4e\t%.4e\t%.4e\t%s\t%d/%.4e", s.iterations, p.limitType, p.index, s.loops,
                     p.timeStep, s.maxTimeStep, s.totalTime, limit.GetString(), p.gradCode, p.gradValue);
        for (size_t j = 0; j < kin.acceleratorElements.size(); ++j) {
            const int code = j < p.elementCodes.size() ? p.elementCodes[j] : 0;
            const double value = j < p.elementValues.size() ? p.elementValues[j] : 0.0;
            out.AppendFormat("\t%d/", code);
            out.AppendFormat("%.4e", value);
        }
        out += "\n";
    }
}

void CVXPhase::ListGrainSizeDistribution(CVXString& out, int /*unused*/)
{
    const CVXKineticsMgr& kin = KinMgr;
    if (!kin.PrecDomain) {
        out += "invalid precipitation domain name ...";
        return;
    }
    out.AppendFormat("grain size distribution distribution for precipitation domain: %s",
                 kin.PrecDomain->Name.GetString());
    out += std::string(68, '*').c_str();
    out += "\n";
    out += "#index\tD\tD_dot\tN\tN_av\tdd_ex_int\tdd_ex_int_dot\tdd_ex_mob_sat\tdd_ex_immmob_sat\tdd_ex_wall"
           "\tdd_ex_wall_dot\tdd_ex_wall_sat\tar\tsgd\tsgb_a\tsgo\th_i_fact\n";
    const int classes = std::clamp(kin.next_gsc_index, 0, static_cast<int>(kin.grainSizeClasses.size()));
    for (int i = 0; i < classes; ++i) {
        const CVXGrainSizeClass& c = kin.grainSizeClasses[static_cast<size_t>(i)];
        // The internal excess density is the mobile one; the orientation
        // column shows the first Euler angle.
        out.AppendFormat(
                     "(%d)\t%6e\t%6e\t%6e\t%6e\t%6e\t%6e\t%6e\t%6e\t%6e\t%6e\t%6e\t%6e\t%6e\t%6e\t%6e\t%6e\n", i, c.D,
                     c.D_dot, c.N, c.X_N_av, c.dd_ex_mobile, c.dd_ex_mobile_dot, c.dd_ex_mobile_sat,
                     c.dd_ex_immobile_sat, c.dd_ex_wall, c.dd_ex_wall_dot, c.dd_ex_wall_sat, c.aspect_ratio_x, c.sgd,
                     c.sgb_misorientation, c.euler_angle_psi, c.rs_h_i_factor);
    }
}
