// Batch runs: a calculation repeated over up to three nested parameter
// ranges, each point with a result buffer or calculation state of its own.
#include "states/batch_runs.h"

#include "app/CVX_coreApp.h"

#include "expr/CVXCalcVariableCatalogue.h"
#include "expr/calc_variable_rows.h"
#include "io/category.h"
#include "io/print.h"
#include "kinetics/kinetic_run.h"
#include "legacy/line_processor.h"

namespace {

constexpr int kPointFailed = 6;
constexpr int kStepTooSmall = 6;
constexpr int kStartConditions = 1030;
constexpr int kSimulationEndTime = 1000;
constexpr const char* kNoCommand = "<<none>>";

bool validDimension(int d) { return d >= 0 && d < CVX_coreApp::BatchState::kDimensions; }

// Walks dimension d and, beneath each of its points, the next dimension.
int walk(CVX_coreApp& app, int type, int d)
{
    if (d >= CVX_coreApp::BatchState::kDimensions) return 0;
    const CVX_coreApp::BatchRange range = app.batch.ranges[d];
    if (!(range.step > 0.0)) return 0;
    int iteration = 0;
    // The step is added each time, so rounding accumulates as the range says.
    for (double value = range.minimum; value <= range.maximum; value += range.step, ++iteration) {
        if (value + range.step == value) {
            vx::io::print(vx::io::Error, "*** error *** batch step too small for its range");
            return kStepTooSmall;
        }
        if (const int result = app.RunBatchPoint(type, d, iteration, value, app.batch.commands[d])) return result;
        if (const int result = walk(app, type, d + 1)) return result;
    }
    return 0;
}

} // namespace

bool CVX_coreApp::SetBatchRange(int dimension, double minimum, double maximum, double step, const char* command)
{
    if (!validDimension(dimension)) return false;
    batch.ranges[dimension] = BatchRange{minimum, maximum, step};
    batch.commands[dimension] = QByteArray(command ? command : "");
    return true;
}

int CVX_coreApp::RunBatch(int type, int storeInStates)
{
    batch.storeInStates = storeInStates;
    if (type != BatchKinetics && type != BatchStepped) return 0;
    return walk(*this, type, 0);
}

int CVX_coreApp::RunBatchPoint(int type, int dimension, int iteration, double value, const QByteArray& command)
{
    batch.iterations[dimension] = iteration;
    batch.values[dimension] = value;
    if (command != kNoCommand) {
        if (const int result = vx::legacy::ProcessLine(command.constData())) return result;
    }
    QByteArray name("BATCH");
    for (const std::int32_t i : batch.iterations) name += "_" + QByteArray::number(i);

    CVXGibbs& g = *currentGibbs;
    if (batch.storeInStates) {
        const int state = g.GetStateHandle(name.constData(), true);
        if (state >= 0) {
            if (!g.SetCurrentState(state)) return kPointFailed;
        } else if (g.CreateNewState(name.constData(), false) < 0) {
            return kPointFailed;
        }
    } else {
        const int buffer = g.GetBufferHandle(name.constData(), true);
        if (buffer >= 0) {
            if (!g.SelectBuffer(buffer)) return kPointFailed;
        } else if (g.CreateNewBuffer(name.constData()) < 0) {
            return kPointFailed;
        }
    }
    if (type != BatchKinetics) return 0;
    int start = 0;
    double endTime = 0.0;
    g.GetGlobalParameter(kStartConditions, start);
    g.GetGlobalDoubleParameter(kSimulationEndTime, endTime);
    return vx::kinetics::CalcKineticStepEndTime(g, endTime, 0, start) ? 0 : kPointFailed;
}

void registerBatchCalcVariables(CVXCalcVariableCatalogue& catalogue)
{
    static constexpr const char* kOwner = "batch runs";
    for (int d = 0; d < CVX_coreApp::BatchState::kDimensions; ++d) {
        catalogue.SetGetter(core::expr::calc_code::BATCH_ITER_1 + d,
                            [d](core::expr::EvaluationContext&, const CVXParseVariable&, const core::expr::EvalIndices&,
                                double& out) {
                                out = CVX_coreApp::instance().batch.iterations[d];
                                return true;
                            },
                            kOwner);
        catalogue.SetGetter(core::expr::calc_code::BATCH_VALUE_1 + d,
                            [d](core::expr::EvaluationContext&, const CVXParseVariable&, const core::expr::EvalIndices&,
                                double& out) {
                                out = CVX_coreApp::instance().batch.values[d];
                                return true;
                            },
                            kOwner);
    }
}
