#include "user_data_directory.h"

#include "CSettings.h"
#include "environment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace common::environment {

namespace {

const QString& templateFileName()
{
    static const QString name = QStringLiteral("user_defaults_template.txt");
    return name;
}

QString fileIn(const QString& folder, const QString& name)
{
    return QStringLiteral("%1%2%3").arg(folder, QStringLiteral("/"), name);
}

} // namespace

void setUserDataDirectory(const QString& path)
{
    CSettings::instance()->setValue(QStringLiteral("UserDataDirectory"), path);
}

bool userDataDirectoryExists()
{
    const QString path = userDataDirectory();
    return !path.isEmpty() && QFileInfo(path).isDir();
}

bool createUserDataDirectory(bool force)
{
    // With no setting the folders would be composed at the file-system root,
    // and force would delete files there.
    if (userDataDirectory().isEmpty()) return false;

    for (const QString& folder : userDataSubDirectories())
        if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder)) return false;

    const QString sourceFolder = applicationSubDirectory(Preset);
    if (sourceFolder.isEmpty()) return false;
    const QString source = fileIn(sourceFolder, templateFileName());
    QString target = fileIn(userDataSubDirectory(Preset), templateFileName());

    if (QFileInfo::exists(target)) {
        if (!force) return true;
        QFile::remove(target);
    }
    // The first seeding goes to the user defaults file itself; an existing
    // one belongs to the user and only gets a fresh template beside it.
    const QString templateSuffix = QStringLiteral("_template.txt");
    const QString userDefaults = target.chopped(templateSuffix.size()) + QStringLiteral(".txt");
    if (!QFileInfo::exists(userDefaults)) target = userDefaults;

    // QFile::copy never overwrites an existing target.
    return QFile::copy(source, target);
}

const QString& defaultUserDataFolderName()
{
    static const QString name = QStringLiteral("VantrelUserData");
    return name;
}

} // namespace common::environment
