#include "legacy/interpreter_flags.h"

#include "api/vx_core.h"

#include <atomic>

namespace legacy {

namespace {

constinit std::atomic<int> currentModule{0};
constinit std::atomic<int> previousModule{0};
constinit std::atomic<bool> scriptStopRequested{false};
constinit std::atomic<bool> allowThreads{false};

} // namespace

ModuleCodes moduleCodes()
{
    return {currentModule.load(), previousModule.load()};
}

bool isScriptStopRequested()
{
    return scriptStopRequested.load();
}

void setScriptStopRequested(bool requested)
{
    scriptStopRequested.store(requested);
}

} // namespace legacy

bool GetAllowThreads()
{
    return legacy::allowThreads.load();
}

void VXCOL_UseModul(int module, int previousModule)
{
    legacy::currentModule.store(module);
    legacy::previousModule.store(previousModule);
}

int VXCOL_SetAllowThreads(int allow)
{
    legacy::allowThreads.store(allow != 0);
    return 1;
}
