#pragma once

// Runs the vx_run host as a separate process, with its home and XDG folders
// in a temporary directory and the user's locale chosen by the test.

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <locale.h>

namespace vx::test {

struct VxRunResult
{
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs vx_run with the arguments in the folder under the user's locale.
inline VxRunResult runVxRun(const QString& folder, const QStringList& arguments, const QString& lang)
{
    VxRunResult result;
    QTemporaryDir home;
    if (!home.isValid()) {
        ADD_FAILURE() << "no temporary home";
        return result;
    }
    for (const char* folder : {".config", ".cache", ".local/share"}) QDir(home.path()).mkpath(folder);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    env.insert("XDG_CONFIG_HOME", home.filePath(".config"));
    env.insert("XDG_CACHE_HOME", home.filePath(".cache"));
    env.insert("XDG_DATA_HOME", home.filePath(".local/share"));
    env.insert("LANG", lang);
    env.remove("LC_ALL");
    env.remove("LC_NUMERIC");

    QProcess process;
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(folder);
    process.start(QStringLiteral(VX_RUN_PATH), arguments);
    if (!process.waitForFinished(300000) || process.exitStatus() != QProcess::NormalExit) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << "vx_run did not end normally";
        return result;
    }
    result.exitCode = process.exitCode();
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

// Runs vx_run on the script in the folder under the user's locale.
inline VxRunResult runVxRun(const QString& folder, const QString& script, const QString& lang)
{
    return runVxRun(folder, QStringList{script}, lang);
}

// German when it is installed (decimal comma), else a UTF-8 locale other
// than the test's own: engine numbers never take the user's decimal sign.
inline QString userLocale()
{
    if (locale_t german = newlocale(LC_ALL_MASK, "de_DE.UTF-8", nullptr)) {
        freelocale(german);
        return QStringLiteral("de_DE.UTF-8");
    }
    return QStringLiteral("C.UTF-8");
}

} // namespace vx::test
