// vx_host_demo: adds a console sink and a file sink through the exported sink
// functions, routes categories to them, prints messages of several
// categories (one repeat folded as inside a script), lists the sinks and shows
// what reached the file.
#include "vx_core/api/vx_core.h"

#include "app/CVX_coreApp.h"
#include "io/category.h"
#include "io/print.h"
#include "legacy/script_nesting_level.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <clocale>
#include <cstdio>
#include <iostream>

namespace {

void listSinks()
{
    std::cout << "Registered sinks:\n";
    for (int index = 0; index < VXC_ColineOutputSinkCount(); ++index) {
        const int id = VXC_ColineOutputSinkIdOfSink(index);
        const char* name = ""; // the variable must not be null on entry
        VXC_ColineOutputSinkName(id, &name);
        std::printf("  id %d  %-10s categories 0x%x\n", id, name, VXC_ColineOutputSinkGetCategory(id));
    }
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    using namespace vx::io;

    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::cerr << "cannot create a temporary directory\n";
        return 1;
    }
    const QByteArray logPath = dir.filePath("demo.log").toUtf8();

    const int console = VXC_ColineOutputSinkAddStdOutSink("console");
    const int file = VXC_ColineOutputSinkAddFileSink("demo-log", logPath.constData());
    if (console < 0 || file < 0) {
        std::cerr << "cannot add the sinks (" << console << ", " << file << ")\n";
        return 1;
    }
    VXC_ColineOutputSinkSetCategory(console, Message | Warning | Error);
    VXC_ColineOutputSinkSetCategory(file, Message | Warning | Error | CalcWarning | LogMessage);

    print(Message, "Vantrel host demo: two sinks registered", endl);
    print(Warning, "*** warning *** ", "temperature below ", 200, " K", endl);
    print(CalcWarning, "step ", 3, " did not converge", endl); // file only, and counted
    print(LogMessage, "log entry for the file only", endl);

    // Inside a script a repeated message is folded and reported once.
    scriptNestingLevel = 1;
    for (int i = 0; i < 3; ++i) print(Message, "equilibrium calculated", endl);
    print(Message, "script done", endl);
    scriptNestingLevel = 0;

    print(Error, "*** error *** ", "demo error, nothing went wrong", endl);
    VXC_FlushStdOut();

    std::cout << "\nCalculation warnings counted: " << CVX_coreApp::instance().warningCount() << "\n";
    listSinks();

    // Removing the file sink closes the file with its closed line.
    VXC_ColineOutputSinkDelete(file);
    QFile log(QString::fromUtf8(logPath));
    if (!log.open(QIODevice::ReadOnly)) return 1;
    std::cout << "\nContents of " << logPath.constData() << ":\n" << log.readAll().constData() << std::flush;
    return 0;
}
