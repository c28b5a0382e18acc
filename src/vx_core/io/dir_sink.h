#pragma once

#include "io/file_sink.h"
#include "io/sink.h"

#include <QDateTime>
#include <QDir>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace vx::io {

// Writes into a directory, one file per calendar day, each named after the
// local time it was started ("2025-01-02T13_05_09-042"). A new file starts
// with the first newLine or flush after midnight.
class DirSink : public Sink
{
public:
    // The local time now; tests replace it to cross midnight.
    using Clock = std::function<QDateTime()>;

    // Creates the directory with its parents when missing. Throws
    // DirSinkOpenDirError or FileSinkOpenFileError.
    DirSink(std::string name, const QString& path, Clock clock = {});
    DirSink(std::string name, const QDir& directory, Clock clock = {});
    ~DirSink() override;

    bool isValid() const override { return true; }
    void flush(std::uint64_t category) override;
    void newLine(std::uint64_t category) override;
    void write(std::uint64_t category, QString text) override;

private:
    void openDirectory();
    // Opens the file named after `started` and makes it current.
    void openFile(const QDateTime& started);
    // Starts the file of the new day once midnight has passed. When it cannot
    // be opened the old file stays, and the next call tries again.
    void followDayChange();

    QDir directory_;
    Clock clock_;
    QDateTime started_;
    std::unique_ptr<FileSink> file_;
};

} // namespace vx::io
