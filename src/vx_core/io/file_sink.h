#pragma once

#include "io/sink.h"

#include <QFileDevice>
#include <QString>

#include <cstdint>
#include <string>

namespace vx::io {

// Appends texts to one file, marking in it when it was opened ("; touched @")
// and, for a file the sink owns, when it was closed ("; closed @"). Line ends
// come only from newLine, which also flushes.
class FileSink : public Sink
{
public:
    // Owns a new file of this name. Throws FileSinkOpenFileError.
    // A non-zero id skips choosing one (and with it the registry lock).
    FileSink(std::string name, const QString& fileName, std::uint64_t id = 0);
    // Writes to a device it does not own. Throws FileSinkOpenFileError.
    FileSink(std::string name, QFileDevice* device, std::uint64_t id = 0);
    ~FileSink() override;

    bool isValid() const override { return device_ != nullptr; }
    void flush(std::uint64_t category) override;
    void newLine(std::uint64_t category) override;
    void write(std::uint64_t category, QString text) override;

    // Opens the device for appending when it is closed and stamps it.
    // Throws FileSinkOpenFileError.
    void touch();
    // Stamps and closes an open device.
    bool close();
    QString fileName() const;
    // touch, reporting failure as false.
    bool reopen();
    // Replaces the device by an owned file of this name; false when it cannot
    // be opened (the sink then holds the unopened file).
    bool setFile(const QString& fileName);
    // Replaces the device by one the sink does not own. Throws FileSinkOpenFileError.
    bool setDevice(QFileDevice* device);
    void takeOwnership() { owned_ = true; }

private:
    void releaseDevice();
    void writeStamp(const char* label);

    bool owned_;
    QFileDevice* device_;
};

} // namespace vx::io
