#include "gibbs/CVXGibbs.h"

#include "app/CVX_coreApp.h"
#include "io/category.h"
#include "io/print.h"
#include "phase/CVXPhase.h"
#include "precipitation/CVXHeatTreatment.h"
#include "precipitation/CVXPrecipitationDomain.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr std::int32_t kHeatTreatmentControl = 10;

// The heat treatment the kinetic run follows. The stored pointer is used only
// while it still names a heat treatment of this or the default system; else
// the treatment is found again by its name, so that a treatment deleted with
// its system is never reached.
CVXHeatTreatment* RunningHeatTreatment(const CVXGibbs& gibbs)
{
    if (gibbs.TemperatureControl != kHeatTreatmentControl || !gibbs.HeatTreatment) return nullptr;
    const CVXGibbs* const systems[] = {&gibbs, &CVX_coreApp::instance().defaultGibbs};
    for (const CVXGibbs* system : systems)
        for (int i = 0; i < system->HeatTreatments.GetSize(); ++i)
            if (system->HeatTreatments[i] == gibbs.HeatTreatment) return gibbs.HeatTreatment;
    return CVXHeatTreatment::Find(gibbs, gibbs.HeatTreatmentName.GetString());
}

CVXHTSegment* CurrentSegment(const CVXGibbs& gibbs, bool& underHeatTreatment)
{
    const CVXHeatTreatment* treatment = RunningHeatTreatment(gibbs);
    underHeatTreatment = treatment != nullptr;
    return treatment ? treatment->GetSegment(treatment->GetSegmentIndex(gibbs.SimulationTime)) : nullptr;
}

} // namespace

int CVXGibbs::GetDeformationControl(unsigned int& mode, double& strainRate, double& stressLoad)
{
    double rate = EpsDot.GetCurrentValue();
    double stress = StressLoad.GetCurrentValue();
    unsigned int m = rate == 0.0 && stress != 0.0 ? 3u : 1u;

    if (rate == 0.0 && stress == 0.0) {
        bool underHeatTreatment = false;
        CVXHTSegment* segment = CurrentSegment(*this, underHeatTreatment);
        if (underHeatTreatment) {
            if (!segment) return 0;
            const double segmentRate = segment->eps_dot.GetCurrentValue();
            const double segmentStress = segment->stress_load.GetCurrentValue();
            m = static_cast<unsigned int>(segment->load_control_mode);
            const bool strainControlled = m == 1 || m == 2;
            rate = strainControlled ? segmentRate : 0.0;
            stress = strainControlled ? 0.0 : segmentStress;
        }
    }
    // NaN compares unequal to 0 and so counts as set.
    if (rate != 0.0 && stress != 0.0) {
        vx::io::print(vx::io::CalcError,
                      "*** error *** Invalid settings for deformation control. \nUse either eps_dot or stress_load, "
                      "not both...",
                      vx::io::endl);
        return 0;
    }
    if (m == 4) stress = DynamicStressLoad;
    mode = m;
    strainRate = rate;
    stressLoad = stress;
    return 1;
}

int CVXGibbs::SplitStrainIncrement(double increment, double strainRate, double& elastic, double& plastic,
                                   double& stress)
{
    CVXPrecipitationDomain* domain = ActivePrecipitationDomain;
    if (!domain) return 0;
    const CVXPhaseHandle matrix = GetCheckedPhase(domain->matrixPhase.unchecked());
    unsigned int mode = 0;
    double rate = 0.0, load = 0.0;
    // Without a known mode the split has no outcome: nothing is written.
    if (!GetDeformationControl(mode, rate, load)) return 1;
    const double Y = domain->GetYieldStrength(strainRate);
    const double E = matrix ? matrix->KinMgr.GetYoungsModulus() : 0.0;

    switch (mode) {
    case 1:
        elastic = 0.0;
        plastic = increment;
        stress = Y;
        break;
    case 2: {
        const double e = ElasticStrain;
        if (!(E > 0.0)) {
            // Without a stiffness no elastic strain can build up: all flow.
            elastic = 0.0;
            plastic = increment;
            stress = strainRate < 0.0 ? -Y : Y;
        } else if (Y > std::fabs(E * (e + increment))) {
            elastic = increment;
            plastic = 0.0;
            stress = E * (e + elastic);
        } else {
            elastic = (strainRate < 0.0 ? -Y / E : Y / E) - e;
            plastic = increment - elastic;
            stress = E * (e + elastic);
        }
        break;
    }
    case 3:
    case 4:
        elastic = 0.0;
        plastic = increment;
        break;
    default: break;
    }
    return 1;
}

int CVXGibbs::GetStrainRateTensor(int& defAxis, int& defMode, double tensor[9])
{
    bool underHeatTreatment = false;
    const CVXHTSegment* segment = CurrentSegment(*this, underHeatTreatment);
    if (!underHeatTreatment) {
        defAxis = 0;
        defMode = 1;
        if (tensor) std::fill(tensor, tensor + 9, 0.0);
        return 1;
    }
    if (!segment) {
        vx::io::print(vx::io::CalcError, "*** error *** no valid tmt segment found ...", vx::io::endl);
        return 0;
    }
    defAxis = segment->def_axis;
    defMode = segment->def_mode;
    if (!segment->GetStrainRateTensor(tensor)) {
        vx::io::print(vx::io::CalcError, "*** error *** Getting strain rate tensor. Check settings ...", vx::io::endl);
        return 0;
    }
    return 1;
}
