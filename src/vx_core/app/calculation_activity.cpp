#include "app/calculation_activity.h"

#include <atomic>
#include <mutex>

namespace vx::app {

namespace {

std::atomic<bool>& runningFlag()
{
    static std::atomic<bool> flag{false};
    return flag;
}

struct ErrorRecord
{
    std::mutex mutex;
    EquilibriumError error;
};

ErrorRecord& errorRecord()
{
    static ErrorRecord record;
    return record;
}

std::atomic<SingleStepWait>& singleStepWait()
{
    static std::atomic<SingleStepWait> hook{nullptr};
    return hook;
}

std::atomic<EquilibriumWorker>& equilibriumWorker()
{
    static std::atomic<EquilibriumWorker> hook{nullptr};
    return hook;
}

constexpr std::size_t kMaxErrorText = 999;

} // namespace

CalculationRunningScope::CalculationRunningScope()
    : previous_(runningFlag().exchange(true))
{
}

CalculationRunningScope::~CalculationRunningScope() { runningFlag().store(previous_); }

bool IsCalculationRunning() { return runningFlag().load(); }

void SetLastEquilibriumError(int status, const char* text)
{
    ErrorRecord& record = errorRecord();
    const std::lock_guard lock(record.mutex);
    record.error.status = status;
    record.error.text = text ? std::string(text).substr(0, kMaxErrorText) : std::string();
}

EquilibriumError GetLastEquilibriumError()
{
    ErrorRecord& record = errorRecord();
    const std::lock_guard lock(record.mutex);
    return record.error;
}

void ClearLastEquilibriumError()
{
    ErrorRecord& record = errorRecord();
    const std::lock_guard lock(record.mutex);
    record.error = {};
}

void SetSingleStepWait(SingleStepWait hook) { singleStepWait().store(hook); }
SingleStepWait GetSingleStepWait() { return singleStepWait().load(); }
void SetEquilibriumWorker(EquilibriumWorker hook) { equilibriumWorker().store(hook); }
EquilibriumWorker GetEquilibriumWorker() { return equilibriumWorker().load(); }

} // namespace vx::app
