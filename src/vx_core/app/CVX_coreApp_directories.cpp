// The directory operations of the core application object.
#include "app/CVX_coreApp.h"

#include <QDir>
#include <QFileInfo>

bool CVX_coreApp::SetApplicationDirectory(const QString& path)
{
    if (path.isEmpty()) return false;
    applicationDirectory_ = QFileInfo(path).absoluteFilePath();
    return true;
}

bool CVX_coreApp::SetWorkingDirectory(const QString& path)
{
    if (path.isEmpty()) return false;
    const QString target = path == QLatin1String(".") ? lastFilePath_ : path;
    if (target.isEmpty()) return false;
    if (!QDir::setCurrent(target)) return false;
    workingDirectory_ = QDir::currentPath();
    return true;
}

const char* CVX_coreApp::GetWorkingDirectoryUtf8()
{
    workingDirectoryUtf8_ = workingDirectory_.toUtf8();
    return workingDirectoryUtf8_.constData();
}

const char* CVX_coreApp::GetApplicationDirectoryUtf8()
{
    applicationDirectoryUtf8_ = applicationDirectory_.toUtf8();
    return applicationDirectoryUtf8_.constData();
}
