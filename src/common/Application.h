#pragma once

#include "IApplication.h"
#include "either.h"

#include <QCoreApplication>
#include <QString>

// The one application object of the process. It gives the framework the
// identity under which the settings are kept, makes sure the crash handler and
// the settings store exist, and its thread is the engine's thread.
class Application : public QCoreApplication, public IApplication
{
    Q_OBJECT
    Q_INTERFACES(IApplication)

public:
    enum ApplicationKind { NoKind = 0, Gui = 1, Console = 2 };

    // A loaded module library.
    using ModuleHandle = void*;

    static constexpr const char* ApplicationName = "vx_gui.60";

    Application(int& argc, char** argv, int flags = ApplicationFlags);
    ~Application() override;

    // Null before one was built and after it was destroyed.
    static Application* instance();

    static ApplicationKind applicationKind();
    static ApplicationKind kindOfName(const QString& applicationName);

    // Never succeeds on this platform: the answer is always the error text.
    static common::Either<ModuleHandle, QString> loadLibrary(const QString& path);

    // Prompts on standard output and reads one whitespace-delimited word from
    // standard input; empty at the end of input. The directory is not used.
    QString newFileName(const QDir& directory) override;

    // 3 while a script's lines run, 2 when a run was stopped, 1 when the
    // runner has reported the run and returns; 0 before any run.
    int scriptState() const { return scriptState_; }
    void setScriptState(int state) { scriptState_ = state; }

    // The script the windowed program's runner runs; nothing here sets it.
    const QString& scriptFileName() const { return scriptFileName_; }
    void setScriptFileName(const QString& name) { scriptFileName_ = name; }

signals:
    // Ends the event loop once control is back in it.
    void sQueuedExit();
    void sAfterInit();

private:
    int scriptState_ = 0;
    QString scriptFileName_;
};
