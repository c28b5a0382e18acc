#pragma once

#include <string>

class CVXGibbs;

namespace vx::app {

// Raised while an equilibrium calculation runs anywhere in the process; the
// windowed program's variables view skips its refresh meanwhile. A nested
// calculation raises it again and leaves it raised when it ends.
class CalculationRunningScope
{
public:
    CalculationRunningScope();
    ~CalculationRunningScope();
    CalculationRunningScope(const CalculationRunningScope&) = delete;
    CalculationRunningScope& operator=(const CalculationRunningScope&) = delete;

private:
    bool previous_;
};
bool IsCalculationRunning();

// The failure of the last equilibrium that did not converge: its status and
// at most 999 characters of its text. The cell simulation reads and clears it.
struct EquilibriumError
{
    int status = 0;
    std::string text;
};
void SetLastEquilibriumError(int status, const char* text);
EquilibriumError GetLastEquilibriumError();
void ClearLastEquilibriumError();

// Hooks of the windowed program; the engine library leaves them empty.
// Single step (kernel flag 0x400000): called after every poll of the
// equilibrium solver, returns when the user lets the run go on.
using SingleStepWait = void (*)(CVXGibbs& gibbs);
void SetSingleStepWait(SingleStepWait hook);
SingleStepWait GetSingleStepWait();
// Asynchronous equilibrium (synchronous switch 0): hands the run to a worker
// and returns at once with 0. Without a hook the run happens on the caller.
using EquilibriumWorker = int (*)(CVXGibbs& gibbs, int flags);
void SetEquilibriumWorker(EquilibriumWorker hook);
EquilibriumWorker GetEquilibriumWorker();

} // namespace vx::app
