#include "app/app_services.h"

#include "app/CVX_coreApp.h"
#include "app/stop_confirmation.h"

#include "environment.h"
#include "io/category.h"
#include "io/print.h"

#include <atomic>
#include <cstdint>

namespace vx::app {

namespace {

std::atomic<StopConfirmation> stopConfirmation{nullptr};

// The core application counts calculation warnings and errors; it is built on
// the first counted message as before the print layer had a hook.
void countCalculationMessage(std::uint64_t category)
{
    switch (category) {
    case vx::io::CalcWarning:
    case vx::io::LogCalcWarning:
        CVX_coreApp::instance().incrementWarningCount();
        break;
    case vx::io::CalcError:
    case vx::io::LogCalcError:
        CVX_coreApp::instance().incrementErrorCount();
        break;
    default:
        break;
    }
}

const QString& applicationDirectory() { return CVX_coreApp::instance().GetApplicationDirectory(); }
const QString& workingDirectory() { return CVX_coreApp::instance().GetWorkingDirectory(); }

// Installed at load, before any host can print through the library or ask
// for a directory.
[[maybe_unused]] const bool counterInstalled = (vx::io::setMessageCounter(&countCalculationMessage), true);
[[maybe_unused]] const bool directoriesInstalled =
    (common::environment::setDirectorySource({&applicationDirectory, &workingDirectory}), true);

} // namespace

void reportError(const char* text) { CVX_coreApp::instance().ReportError(text); }

void showStatusText(const char* text, bool force) { CVX_coreApp::instance().ShowStatusString(text, force); }

void SetStopConfirmation(StopConfirmation hook) { stopConfirmation.store(hook); }

bool isStopConfirmed()
{
    CVX_coreApp& app = CVX_coreApp::instance();
    if (!app.IsStopRequested()) return false;
    const StopConfirmation hook = stopConfirmation.load();
    if (!hook || hook()) return true;
    app.SetStopRequested(false);
    return false;
}

char* defaultValue(const char* path, const char* name) { return CVX_coreApp::instance().GetDefaultValue(path, name); }

bool isBusy() { return CVX_coreApp::instance().IsBusy(); }

CVXGibbs& defaultSystem() { return CVX_coreApp::instance().defaultGibbs; }

} // namespace vx::app
