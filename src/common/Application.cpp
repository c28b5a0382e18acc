#include "Application.h"

#include "CSettings.h"
#include "CrashHandler.h"

#include <clocale>
#include <iostream>
#include <string>

namespace {

Application*& currentApplication()
{
    static Application* application = nullptr;
    return application;
}

} // namespace

Application::Application(int& argc, char** argv, int flags) : QCoreApplication(argc, argv, flags)
{
    currentApplication() = this;
    setOrganizationName(QStringLiteral("Vantrel"));
    setOrganizationDomain(QStringLiteral(VX_ORGANIZATION_DOMAIN));
    setApplicationName(QString::fromLatin1(ApplicationName));
    setApplicationVersion(QStringLiteral("6"));

    // In this order: the handler exists before anything else can fail, and
    // the store is handed to it once it exists.
    CrashHandler& crashHandler = CrashHandler::instance();
    crashHandler.settings = CSettings::instance();

    connect(this, &Application::sQueuedExit, this, &QCoreApplication::quit, Qt::QueuedConnection);

    // The framework base took every locale category from the environment;
    // numbers in texts and files must keep the "." decimal point.
    std::setlocale(LC_NUMERIC, "C");
}

Application::~Application()
{
    if (currentApplication() == this) currentApplication() = nullptr;
}

Application* Application::instance()
{
    return currentApplication();
}

Application::ApplicationKind Application::applicationKind()
{
    return kindOfName(QString::fromLatin1(ApplicationName));
}

Application::ApplicationKind Application::kindOfName(const QString& applicationName)
{
    if (applicationName == QLatin1String("vx_gui.60")) return Gui;
    if (applicationName == QLatin1String("vx_console.60")) return Console;
    if (applicationName == QLatin1String("Vantrel Remote")) return Gui;
    return NoKind;
}

common::Either<Application::ModuleHandle, QString> Application::loadLibrary(const QString&)
{
    return common::Either<ModuleHandle, QString>::right(
        QStringLiteral("Not implemented for this operating system!"));
}

QString Application::newFileName(const QDir&)
{
    std::cout << "enter new filename: " << std::flush;
    std::string word;
    if (!(std::cin >> word)) return QString();
    return QString::fromUtf8(word.data(), static_cast<qsizetype>(word.size()));
}
