// Kernel start-up of the core application object.
#include "app/CVX_coreApp.h"

#include "api/vx_core.h"
#include "io/category.h"
#include "io/print.h"
#include "numerics/solver_result.h"
#include "python/python_runner.h"
#include "region/CVXRegionManager.h"

#include <QDir>

#include <cstdlib>
#include <ctime>

bool CVX_coreApp::InitializeKernel(const QString& path, bool verbose)
{
    if (!path.isEmpty()) SetApplicationDirectory(path);
    SetWorkingDirectory(QDir::currentPath());
    currentGibbs = &defaultGibbs;
    regionManager->RemoveAllRegions();
    // Also selects the default system again, announcing the change.
    nodeMgr.RemoveAllNodeGroups();
    SetActiveNode(nullptr);
    dataMgr.Reset(CVXDataMgr::Thermodynamic);
    flags = 0;
    if (verbose) {
        vx::io::print(vx::io::Message, vx::numerics::versionText(), vx::io::endl);
        vx::io::print(vx::io::Message, "Vantrel kernel version 4.20, built ", __DATE__, " ", __TIME__, vx::io::endl);
    }
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    ConnectBufferRelays();
    core::python::releaseCallbacks();
    pythonScripts.clear();
    setConditionalCommands({});
    setErrorCount(0);
    setWarningCount(0);
    return true;
}
