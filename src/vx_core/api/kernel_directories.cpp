#include "api/kernel_directories.h"

#include "api/vx_core.h"
#include "app/CVX_coreApp.h"

bool VXC_SetApplicationDirectory(const QString& path)
{
    return CVX_coreApp::instance().SetApplicationDirectory(path);
}

const QString& VXC_GetApplicationDirectory()
{
    return CVX_coreApp::instance().GetApplicationDirectory();
}

bool VXC_SetWorkingDirectory(const QString& path)
{
    return CVX_coreApp::instance().SetWorkingDirectory(path);
}

const QString& VXC_GetWorkingDirectory()
{
    return CVX_coreApp::instance().GetWorkingDirectory();
}

bool VXC_SetApplicationDirectoryChar(const char* path)
{
    return path && CVX_coreApp::instance().SetApplicationDirectory(QString::fromUtf8(path));
}

int VXC_SetWorkingDirectoryChar(const char* path)
{
    return path && CVX_coreApp::instance().SetWorkingDirectory(QString::fromUtf8(path)) ? 1 : 0;
}

const char* VXC_GetWorkingDirectoryChar()
{
    return CVX_coreApp::instance().GetWorkingDirectoryUtf8();
}
