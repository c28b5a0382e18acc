// The start-up exports: kernel, modules and hosts without an application.
#include "api/export_guard.h"
#include "api/vx_core.h"
#include "crypto/KeyStore.h"
#include "app/CVX_coreApp.h"
#include "parser/register_commands.h"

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

} // namespace

bool VXC_InitializeKernel(bool verbose)
{
    return vx::api::guardedExport("VXC_InitializeKernel", true,
                                  [&] { return CVX_coreApp::instance().InitializeKernel(QString(), verbose); });
}

bool VXC_InitializeKernelPathConst(const char* path, bool verbose)
{
    return vx::api::guardedExport("VXC_InitializeKernelPathConst", true, [&] {
        return CVX_coreApp::instance().InitializeKernel(pathArgument(path), verbose);
    });
}

bool VXC_InitializeKernelPathChar(const char* path, bool verbose)
{
    return VXC_InitializeKernelPathConst(path, verbose);
}

bool VXC_InitializeExternalConstChar(const char* path, bool verbose)
{
    return vx::api::guardedExport("VXC_InitializeExternalConstChar", true, [&] {
        ensureApplication();
        coline2::registerCommands();
        CVX_coreApp& app = CVX_coreApp::instance();
        app.InitializeKernel(pathArgument(path), verbose);
        crypto::KeyStore::instance().load(crypto::KeyStore::keyDirectory());
        ReadDefaultsSettings(app);
        return true;
    });
}

bool VXC_InitializeExternalChar(const char* path, bool verbose)
{
    return VXC_InitializeExternalConstChar(path, verbose);
}

bool VXC_InitializeModules(int verbose)
{
    return vx::api::guardedExport("VXC_InitializeModules", false, [&] {
        VXC_InitializeKernel(verbose != 0);
        if (!VXF_InitializeCAFEModule(verbose)) return false;
        if (!VXM_InitializeMonteModule(verbose)) return false;
        return VXR_InitializeRegionModule(verbose) != 0;
    });
}

const char* VXC_GetApplicationDirectoryChar()
{
    return vx::api::guardedExport("VXC_GetApplicationDirectoryChar", static_cast<const char*>(""), [] {
        return CVX_coreApp::instance().GetApplicationDirectoryUtf8();
    });
}
