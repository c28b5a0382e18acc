#pragma once

// Scoped changes of the process-wide places the directory look-ups read:
// the setting "UserDataDirectory", the stored application and working
// directories and the report flag. Each restores what it found.

#include "CSettings.h"
#include "api/kernel_directories.h"
#include "report_flag.h"

#include <QDir>
#include <QString>
#include <QVariant>

namespace vx::test {

class UserDataSetting
{
public:
    explicit UserDataSetting(const QString& value) : previous_(settings().value(key()))
    {
        settings().setValue(key(), value);
        // Written now, so nothing is left to write into the removed test home at exit.
        settings().sync();
    }
    ~UserDataSetting()
    {
        if (previous_.isValid()) settings().setValue(key(), previous_);
        else settings().remove(key());
        settings().sync();
    }
    UserDataSetting(const UserDataSetting&) = delete;
    UserDataSetting& operator=(const UserDataSetting&) = delete;

private:
    static QSettings& settings() { return *CSettings::instance(); }
    static QString key() { return QStringLiteral("UserDataDirectory"); }
    QVariant previous_;
};

// An empty stored directory cannot be stored again, so the previous one is
// restored only when there was one.
class ApplicationDirectory
{
public:
    explicit ApplicationDirectory(const QString& path) : previous_(VXC_GetApplicationDirectory())
    {
        VXC_SetApplicationDirectory(path);
    }
    ~ApplicationDirectory() { VXC_SetApplicationDirectory(previous_); }
    ApplicationDirectory(const ApplicationDirectory&) = delete;
    ApplicationDirectory& operator=(const ApplicationDirectory&) = delete;

private:
    QString previous_;
};

// Setting the working directory also enters it; the process's current
// directory is restored afterwards.
class WorkingDirectory
{
public:
    explicit WorkingDirectory(const QString& path)
        : previous_(VXC_GetWorkingDirectory()), previousCurrent_(QDir::currentPath())
    {
        VXC_SetWorkingDirectory(path);
    }
    ~WorkingDirectory()
    {
        VXC_SetWorkingDirectory(previous_);
        QDir::setCurrent(previousCurrent_);
    }
    WorkingDirectory(const WorkingDirectory&) = delete;
    WorkingDirectory& operator=(const WorkingDirectory&) = delete;

private:
    QString previous_;
    QString previousCurrent_;
};

class ReportShown
{
public:
    ReportShown() { common::report::reportFlag() = true; }
    ~ReportShown() { common::report::reportFlag() = false; }
    ReportShown(const ReportShown&) = delete;
    ReportShown& operator=(const ReportShown&) = delete;
};

} // namespace vx::test
