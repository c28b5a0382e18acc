#include "bench_gibbs.h"

#include "bench_support.h"

#include "database/CVXDataMgr.h"
#include "database/CVXDBElement.h"
#include "app/CVX_coreApp.h"

#include "kernel_helpers.h"

#include <QString>

#include <string>

namespace vx::bench {

bool linkDefaultSystem(benchmark::State& state, const char* file, const std::vector<const char*>& elements,
                       const std::vector<const char*>& phases)
{
    const auto dir = testDataSubDir(state, "databases");
    if (!dir) return false;
    CVX_coreApp& app = CVX_coreApp::instance();
    app.ResetKernel();
    CVXDataMgr& data = app.dataMgr;
    bool linked = data.OpenDatabaseFile(QString::fromStdString(*dir + "/" + file), CVXDataMgr::Thermodynamic);
    if (linked) {
        for (int i = 0; i < data.GetNumElements(); ++i) {
            bool selected = elements.empty() || CompareNoCase(data.GetElement(i)->Name, "VA") == 0;
            for (const char* name : elements) selected = selected || CompareNoCase(data.GetElement(i)->Name, name) == 0;
            data.SelectElement(i, selected);
        }
        for (int i = 0; i < data.GetNumPhases(); ++i) {
            bool selected = phases.empty();
            for (const char* name : phases) selected = selected || CompareNoCase(data.GetPhase(i)->Name, name) == 0;
            data.GetPhase(i)->Selected = selected ? 1 : 0;
        }
        if (!elements.empty()) data.SetDefaultReferenceElement(elements.front());
        linked = data.DoOpenReadFile(CVXDataMgr::Thermodynamic, 0);
    }
    if (!linked) state.SkipWithError((std::string(file) + " could not be linked").c_str());
    return linked;
}

} // namespace vx::bench
