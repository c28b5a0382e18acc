// Runs a harness over files once each, without libFuzzer: every file named,
// and every file of every folder named (sorted by name). With --lines, each
// line of the files that follow is one input. With --write-seeds <folder>,
// the harness's own generated inputs are written there and nothing is run.
// Fails when no input was found.
#include "fuzz_support.h"

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>

namespace {

int runOne(const QByteArray& bytes)
{
    return LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                  static_cast<std::size_t>(bytes.size()));
}

QStringList filesOf(const QString& path)
{
    if (!QFileInfo(path).isDir()) return {path};
    QStringList files;
    QDirIterator it(path, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) files << it.next();
    files.sort();
    return files;
}

} // namespace

int main(int argc, char** argv)
{
    // A harness may change the working folder when it starts.
    QStringList paths;
    for (int i = 1; i < argc; ++i) paths << QFileInfo(QString::fromLocal8Bit(argv[i])).absoluteFilePath();
    LLVMFuzzerInitialize(&argc, &argv);
    if (argc == 3 && QByteArray(argv[1]) == "--write-seeds") {
        const QString folder = paths[1];
        QDir().mkpath(folder);
        int n = 0;
        for (const QByteArray& bytes : vxFuzzGeneratedInputs()) {
            if (!vx::fuzz::writeBytes(QDir(folder).filePath(QStringLiteral("generated-%1").arg(n++)), bytes))
                break;
        }
        vx::fuzz::removeHome();
        return QDir(folder).isEmpty() ? 1 : 0;
    }
    long inputs = 0;
    for (const QByteArray& bytes : vxFuzzGeneratedInputs()) {
        runOne(bytes);
        ++inputs;
    }
    bool lines = false;
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--lines") {
            lines = true;
            continue;
        }
        for (const QString& file : filesOf(paths[i - 1])) {
            QFile in(file);
            if (!in.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "cannot read %s\n", qPrintable(file));
                vx::fuzz::removeHome();
                return 1;
            }
            const QByteArray bytes = in.readAll();
            if (lines) {
                for (const QByteArray& line : bytes.split('\n')) {
                    runOne(line);
                    ++inputs;
                }
            } else {
                runOne(bytes);
                ++inputs;
            }
        }
    }
    vx::fuzz::removeHome();
    std::printf("replayed %ld inputs\n", inputs);
    return inputs > 0 ? 0 : 1;
}
