// vx_command_reference: writes the command reference (docs/commands.md) from
// the command registry, to the file given or to standard output.
//
//   vx_command_reference [FILE]

#include "docs/command_reference.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QByteArray text = coline2::docs::commandReference().toUtf8();
    if (argc < 2) {
        std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    QSaveFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        std::fprintf(stderr, "vx_command_reference: cannot write '%s': %s\n", argv[1],
                     file.errorString().toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
