// The start-up exports: kernel, modules and hosts without an application.
#include "api/export_guard.h"
#include "api/vx_core.h"
#include "cell/cell_module.h"
#include "crypto/KeyStore.h"
#include "numerics/solver_result.h"
#include "app/CVX_coreApp.h"
#include "io/command_runner.h"
#include "monte/monte_module.h"
#include "region/region_module.h"

#include "Application.h"

#include <QCoreApplication>

namespace {

QString pathArgument(const char* path)
{
    return path ? QString::fromUtf8(path) : QString();
}

// The library's own application object for a host that has none. It lives
// until the process ends; its constructor sets the C numeric locale.
void ensureApplication()
{
    if (QCoreApplication::instance()) return;
    // The framework keeps references to the argument count and vector for
    // the application's life, and reads the program name from them: both
    // must stay valid, so they are static and hold one name.
    static int argc = 1;
    static char name[] = "vx_core";
    static char* argv[] = {name, nullptr};
    new Application(argc, argv);
}

bool initializeKernel(const char* path, bool verbose)
{
    return CVX_coreApp::instance().InitializeKernel(pathArgument(path), verbose);
}

// A host without an application of its own: the library's application, the
// commands, the kernel, the keys and the defaults.
bool initializeExternal(const char* path, bool verbose)
{
    ensureApplication();
    if (const auto registerCommands = vx::io::commandRunner().registerCommands) registerCommands();
    CVX_coreApp& app = CVX_coreApp::instance();
    app.InitializeKernel(pathArgument(path), verbose);
    crypto::KeyStore::instance().load(crypto::KeyStore::keyDirectory());
    ReadDefaultsSettings(app);
    return true;
}

} // namespace

bool VXC_InitializeKernel(bool verbose)
{
    return vx::api::guardedExport("VXC_InitializeKernel", true, [&] { return initializeKernel(nullptr, verbose); });
}

bool VXC_InitializeKernelPathConst(const char* path, bool verbose)
{
    return vx::api::guardedExport("VXC_InitializeKernelPathConst", true,
                                  [&] { return initializeKernel(path, verbose); });
}

bool VXC_InitializeKernelPathChar(const char* path, bool verbose)
{
    return vx::api::guardedExport("VXC_InitializeKernelPathChar", true,
                                  [&] { return initializeKernel(path, verbose); });
}

bool VXC_InitializeExternalConstChar(const char* path, bool verbose)
{
    return vx::api::guardedExport("VXC_InitializeExternalConstChar", true,
                                  [&] { return initializeExternal(path, verbose); });
}

bool VXC_InitializeExternalChar(const char* path, bool verbose)
{
    return vx::api::guardedExport("VXC_InitializeExternalChar", true,
                                  [&] { return initializeExternal(path, verbose); });
}

bool VXC_InitializeModules(int verbose)
{
    return vx::api::guardedExport("VXC_InitializeModules", false, [&] {
        initializeKernel(nullptr, verbose != 0);
        if (!vx::cell::InitializeModule(verbose)) return false;
        if (!vx::monte::InitializeModule(verbose)) return false;
        return vx::region::InitializeModule(verbose) != 0;
    });
}

const char* VXC_GetApplicationDirectoryChar()
{
    return vx::api::guardedExport("VXC_GetApplicationDirectoryChar", static_cast<const char*>(""), [] {
        return CVX_coreApp::instance().GetApplicationDirectoryUtf8();
    });
}

// The solver library's banner goes to the engine's Message category, so this
// one VXS_ export lives with the engine's start-up.
bool VXS_InitializeSolver(int verbose)
{
    return vx::api::guardedExport("VXS_InitializeSolver", true, [&] {
        if (verbose & 0xFF) vx::io::print(vx::io::Message, vx::numerics::versionText(), vx::io::endl);
        return true;
    });
}
