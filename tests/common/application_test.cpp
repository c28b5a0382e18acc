#include "Application.h"
#include "CSettings.h"
#include "CrashHandler.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QMetaObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryFile>
#include <QTimer>

#include <clocale>
#include <iostream>
#include <sstream>

#include <locale.h>

namespace {

TEST(Application, IdentityAndKinds)
{
    ASSERT_NE(Application::instance(), nullptr);
    EXPECT_EQ(Application::instance(), QCoreApplication::instance());
    EXPECT_EQ(QCoreApplication::organizationName(), QStringLiteral("Vantrel"));
    EXPECT_EQ(QCoreApplication::organizationDomain(), QStringLiteral(VX_ORGANIZATION_DOMAIN));
    EXPECT_EQ(QCoreApplication::applicationName(), QStringLiteral("vx_gui.60"));
    EXPECT_EQ(QCoreApplication::applicationVersion(), QStringLiteral("6"));

    EXPECT_EQ(Application::applicationKind(), Application::Gui);
    EXPECT_EQ(Application::kindOfName(QStringLiteral("vx_gui.60")), Application::Gui);
    EXPECT_EQ(Application::kindOfName(QStringLiteral("vx_console.60")), Application::Console);
    EXPECT_EQ(Application::kindOfName(QStringLiteral("Vantrel Remote")), Application::Gui);
    EXPECT_EQ(Application::kindOfName(QStringLiteral("VX_GUI.60")), Application::NoKind);
    EXPECT_EQ(Application::kindOfName(QString()), Application::NoKind);
}

TEST(Application, HandsTheSettingsStoreToTheCrashHandler)
{
    EXPECT_EQ(CrashHandler::instance().settings, CSettings::instance());
}

TEST(Application, InterfaceCastReachesIApplication)
{
    QObject* object = Application::instance();
    EXPECT_EQ(qobject_cast<IApplication*>(object), static_cast<IApplication*>(Application::instance()));
}

TEST(Application, LoadLibraryAlwaysFails)
{
    QTemporaryFile existing;
    ASSERT_TRUE(existing.open());
    for (const QString& path : {existing.fileName(), QStringLiteral("/no/such/module.vxdl"), QString()}) {
        SCOPED_TRACE(path.toStdString());
        const auto loaded = Application::loadLibrary(path);
        ASSERT_TRUE(loaded.isRight());
        EXPECT_EQ(loaded.getRight(), QStringLiteral("Not implemented for this operating system!"));
    }
}

// Feeds standard input and catches standard output around a newFileName call.
QString askNewFileName(const std::string& input, std::string& prompt)
{
    std::istringstream in(input);
    std::ostringstream out;
    auto* const oldIn = std::cin.rdbuf(in.rdbuf());
    auto* const oldOut = std::cout.rdbuf(out.rdbuf());
    const QString name = Application::instance()->newFileName(QDir::temp());
    std::cin.rdbuf(oldIn);
    std::cout.rdbuf(oldOut);
    std::cin.clear();
    prompt = out.str();
    return name;
}

TEST(Application, NewFileNameReadsOneWord)
{
    std::string prompt;
    EXPECT_EQ(askNewFileName("two words\n", prompt), QStringLiteral("two"));
    EXPECT_EQ(prompt, "enter new filename: ");
    EXPECT_EQ(askNewFileName("  \xc3\xa4nderung.vxs\n", prompt), QStringLiteral("\u00e4nderung.vxs"));
    EXPECT_EQ(askNewFileName("", prompt), QString());
}

TEST(Application, ScriptState)
{
    Application* app = Application::instance();
    const int before = app->scriptState();
    app->setScriptState(3);
    EXPECT_EQ(app->scriptState(), 3);
    app->setScriptState(before);
}

TEST(Application, QueuedExitLetsTheHandlerFinish)
{
    Application* app = Application::instance();
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(99); });

    // Emitted before the loop runs: a direct quit would be lost, a queued one
    // ends the loop once it runs.
    emit app->sQueuedExit();
    watchdog.start(10000);
    EXPECT_EQ(QCoreApplication::exec(), 0);

    bool finished = false;
    bool postedRan = false;
    QTimer::singleShot(0, app, [&] {
        QMetaObject::invokeMethod(app, [&] { postedRan = true; }, Qt::QueuedConnection);
        emit app->sQueuedExit();
        finished = true;
    });
    watchdog.start(10000);
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_TRUE(finished);
    // The quit waits its turn behind what was queued before it.
    EXPECT_TRUE(postedRan);
}

constexpr const char* kGermanLocale = "de_DE.UTF-8";

// Also run as a child under a German locale (below).
TEST(ApplicationLocale, NumericCategoryIsC)
{
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    if (qEnvironmentVariable("LC_ALL") == QLatin1String(kGermanLocale)) {
        // The environment's locale was taken for the other categories.
        EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), kGermanLocale);
    }
}

TEST(ApplicationLocale, NumericCategoryIsCUnderGermanLocale)
{
    const locale_t german = newlocale(LC_ALL_MASK, kGermanLocale, locale_t(nullptr));
    if (!german) GTEST_SKIP() << "locale " << kGermanLocale << " is not installed";
    freelocale(german);

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QString::fromLatin1(kGermanLocale));
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=ApplicationLocale.NumericCategoryIsC")});
    ASSERT_TRUE(child.waitForFinished(60000));
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();
}

} // namespace
