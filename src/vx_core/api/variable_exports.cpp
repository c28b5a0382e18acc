#include "api/vx_core.h"

#include "api/export_guard.h"
#include "gibbs/CVX_coreApp.h"

#include "kernel_helpers.h"

#include <QByteArray>
#include <QString>

#include <cstring>

namespace {

// A name that begins with "::" addresses the default system; from a node's
// system a second "::" right behind the first goes too.
CVXGibbs& systemForName(const char*& name)
{
    CVX_coreApp& app = CVX_coreApp::instance();
    if (std::strncmp(name, "::", 2) != 0) return *app.currentGibbs;
    name += 2;
    if (app.currentGibbs != &app.defaultGibbs && std::strncmp(name, "::", 2) == 0) name += 2;
    return app.defaultGibbs;
}

// The built-in string variables; null for any other name.
const QString* builtInString(const char* name)
{
    const CVX_coreApp& app = CVX_coreApp::instance();
    if (CompareNoCase(name, "io_application_directory") == 0) return &app.GetApplicationDirectory();
    if (CompareNoCase(name, "io_working_directory") == 0) return &app.GetWorkingDirectory();
    if (CompareNoCase(name, "io_last_file_path") == 0) return &app.GetLastFilePath();
    return nullptr;
}

} // namespace

int VXC_GetVariableValue(const char* name, double* value)
{
    return vx::api::guardedExport("VXC_GetVariableValue", 0, [&] {
        if (!name || !value) return 0;
        double found = 0.0;
        if (CVX_coreApp::instance().currentGibbs->GetVariableValue(name, found) == 0) return 0;
        *value = found;
        return 1;
    });
}

int VXC_GetVariableString(const char* name, char** text)
{
    return vx::api::guardedExport("VXC_GetVariableString", 0, [&] {
        if (!name || !text) return 0;
        const char* bare = name;
        CVXGibbs& gibbs = systemForName(bare);
        for (int i = 0; i < gibbs.StringVariableNames.GetSize(); ++i) {
            if (CompareNoCase(gibbs.StringVariableNames[i].GetString(), bare) == 0) {
                *text = const_cast<char*>(gibbs.StringVariableValues[i].GetString());
                return 1;
            }
        }
        const QString* builtIn = builtInString(bare);
        if (!builtIn) return 0;
        // One text for every built-in name; the next such call overwrites it.
        static QByteArray latin1;
        latin1 = builtIn->toLatin1();
        *text = latin1.data();
        return 1;
    });
}
