// Batch runs of the core application: ranges, their last recorded point and
// the run itself. Dimensions outside 0 to 2 read as empty.
#include "api/export_guard.h"
#include "api/vx_core.h"
#include "app/CVX_coreApp.h"
#include "kinetics/kinetic_run.h"

namespace {

CVX_coreApp::BatchState& batch() { return CVX_coreApp::instance().batch; }
bool valid(int d) { return d >= 0 && d < CVX_coreApp::BatchState::kDimensions; }

} // namespace

bool VXC_BatchSetRange(int dimension, double minimum, double maximum, double step, const char* command)
{
    return vx::api::guardedExport("VXC_BatchSetRange", false, [&] {
        return CVX_coreApp::instance().SetBatchRange(dimension, minimum, maximum, step, command);
    });
}

double VXC_BatchMin(int dimension) { return valid(dimension) ? batch().ranges[dimension].minimum : 0.0; }

double VXC_BatchMax(int dimension) { return valid(dimension) ? batch().ranges[dimension].maximum : 0.0; }

double VXC_BatchStep(int dimension) { return valid(dimension) ? batch().ranges[dimension].step : 0.0; }

const char* VXC_BatchCommand(int dimension) { return valid(dimension) ? batch().commands[dimension].constData() : ""; }

int VXC_BatchIter(int dimension) { return valid(dimension) ? batch().iterations[dimension] : 0; }

double VXC_BatchValue(int dimension) { return valid(dimension) ? batch().values[dimension] : 0.0; }

int VXC_BatchRun(int type, int storeInStates)
{
    constexpr int kFailed = 6;
    return vx::api::guardedExport("VXC_BatchRun", kFailed,
                                  [&] { return CVX_coreApp::instance().RunBatch(type, storeInStates); });
}

int VXC_CalcKineticStepEndTime(double endTime, int synchronous, int startFlags)
{
    return vx::api::guardedExport("VXC_CalcKineticStepEndTime", 0, [&] {
        return vx::kinetics::CalcKineticStepEndTime(*CVX_coreApp::instance().currentGibbs, endTime, synchronous,
                                                    startFlags);
    });
}
