#include "legacy/CVXCommandLine.h"

#include "api/export_guard.h"
#include "api/vx_core.h"
#include "common/exceptions.h"

#include <QString>
#include <QStringList>


int VXCOL_RunScriptFileChar(const char* fileName)
{
    if (!fileName) return CVXCommandLine::kFileNotFound;
    return vx::api::guardedExport("VXCOL_RunScriptFileChar", CVXCommandLine::kCommandFailed, [&] {
        return CVXCommandLine::instance().RunScriptFileGuarded(QString::fromUtf8(fileName), true);
    });
}

int VXCOL_ProcessCommandLineInputNewColine(char* line)
{
    return vx::api::guardedExport("VXCOL_ProcessCommandLineInputNewColine", CVXCommandLine::kCommandFailed, [&] {
        if (!line)
            throw common::exc::InvalidArgumentException("VXCOL_ProcessCommandLineInputNewColine",
                                                        common::exc::kNotAvailable, "no command line given");
        return CVXCommandLine::instance().ProcessLines(QStringList{QString::fromUtf8(line)}, true);
    });
}
