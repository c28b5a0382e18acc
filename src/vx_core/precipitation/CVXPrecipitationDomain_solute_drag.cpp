// Driving forces on the grain boundaries of a domain and the solute drag
// that opposes them. Until the grain and solute-drag models exist the domain
// hands on its stored values, through the same routes the models will take.
#include "precipitation/CVXPrecipitationDomain.h"

#include "phase/CVXPhase.h"

double CVXPrecipitationDomain::GetGrainGrowthDrivingForce(int kind) const
{
    return kind == 0 || kind == 1 ? grainGrowthDrivingForce[kind] : 0.0;
}

double CVXPrecipitationDomain::GetRecrystallizationDrivingForce(double& dislocationPart, double& subgrainPart,
                                                                 int /*sizeClass*/) const
{
    dislocationPart = recrystallizationDrivingForceParts[0];
    subgrainPart = recrystallizationDrivingForceParts[1];
    return dislocationPart + subgrainPart;
}

double CVXPrecipitationDomain::EvaluateSoluteDrag(int /*kind*/, double /*drivingForce*/, bool /*transient*/)
{
    matrixPhase.check();
    CVXKineticsMgr& kinetics = matrixPhase.unchecked()->KinMgr;
    kinetics.dynamic_solute_drag_mobility = soluteDragResult.mobility;
    kinetics.sd_SFG_vt = soluteDragResult.normalizedVelocity;
    kinetics.sd_SFG_state = soluteDragResult.state;
    return soluteDragResult.mobility;
}
