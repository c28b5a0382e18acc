// The growth-rate listing of a precipitate's size class (information topic
// 110). Until the growth model exists it lists the phase, its kinetic matrix
// and the class index; the solve and its tables come with the model.
#include "kinetics/CVXKineticsMgr.h"

#include "gibbs/CVXGibbs.h"
#include "phase/CVXPhase.h"
#include "precipitation/CVXPrecipitationDomain.h"

#include <QByteArray>

void CVXKineticsMgr::ListGrowthRateInfo(CVXString& out, int /*option*/) const
{
    CVXPhase* phase = myPhase.unchecked();
    if (!phase) return;
    const bool isMatrix = PrecDomain && PrecDomain->matrixPhase.unchecked() == phase;
    if (!isMatrix && !IsKineticPrecipitate(phase, true)) {
        out += "phase is neither a precipitate nor a matrix phase";
        return;
    }
    CVXPhase* matrix = KineticMatrix.unchecked();
    if (!matrix) {
        out += "no kinetic matrix phase defined";
        return;
    }
    out.AppendFormat("##### '%s' #####\n", phase->GetName(0).toLatin1().constData());
    out.AppendFormat("kinetic matrix phase: '%s'\n", matrix->GetName(0).toLatin1().constData());

    const int k = gibbs_ ? gibbs_->GrowthDebugSizeClass : 0;
    out.AppendFormat("array index = %d (valid %d/%d)\n", k, next_particle_index, numSizeClasses_);
    // The row after the classes in use and the spare last row may be
    // evaluated as well.
    if ((k < 0 || k > next_particle_index) && k != numSizeClasses_)
        out += "particle index exceeds valid number of array entries";
}
