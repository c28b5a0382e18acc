#include "io/file_sink.h"

#include "io/sink_exceptions.h"

#include <QDateTime>
#include <QFile>

#include <utility>

namespace vx::io {

FileSink::FileSink(std::string name, const QString& fileName, std::uint64_t id)
    : Sink(std::move(name), id)
    , owned_(true)
    , device_(new QFile(fileName))
{
    try {
        touch();
    } catch (...) {
        delete device_;
        throw;
    }
}

FileSink::FileSink(std::string name, QFileDevice* device, std::uint64_t id)
    : Sink(std::move(name), id)
    , owned_(false)
    , device_(device)
{
    touch();
}

FileSink::~FileSink()
{
    releaseDevice();
}

void FileSink::write(std::uint64_t category, QString text)
{
    if (accepts(category) && device_ != nullptr)
        device_->write(text.toUtf8());
}

void FileSink::newLine(std::uint64_t category)
{
    if (accepts(category) && device_ != nullptr) {
        device_->write("\n");
        device_->flush();
    }
}

void FileSink::flush(std::uint64_t category)
{
    if (accepts(category) && device_ != nullptr)
        device_->flush();
}

void FileSink::touch()
{
    if (device_ == nullptr)
        return;
    // Append, never truncate; without QIODevice::Text a line end stays one LF.
    if (!device_->isOpen() && !device_->open(QIODevice::WriteOnly | QIODevice::Append)) {
        throw common::exc::FileSinkOpenFileError(
            common::exc::kNotAvailable, common::exc::kNotAvailable,
            QStringLiteral("Can not open file '%1' for output (%2).")
                .arg(device_->fileName(), device_->errorString()));
    }
    writeStamp("; touched @");
}

bool FileSink::close()
{
    if (device_ != nullptr && device_->isOpen()) {
        writeStamp("; closed @");
        device_->close();
    }
    return true;
}

QString FileSink::fileName() const
{
    return device_ != nullptr ? device_->fileName() : QString();
}

bool FileSink::reopen()
{
    if (device_ == nullptr)
        return false;
    try {
        touch();
        return true;
    } catch (const common::exc::Exception&) {
        return false;
    }
}

bool FileSink::setFile(const QString& fileName)
{
    releaseDevice();
    device_ = new QFile(fileName);
    owned_ = true;
    return reopen();
}

bool FileSink::setDevice(QFileDevice* device)
{
    releaseDevice();
    device_ = device;
    owned_ = false;
    touch();
    return true;
}

void FileSink::releaseDevice()
{
    // A device that belongs to someone else is left exactly as it is.
    if (owned_ && device_ != nullptr) {
        close();
        delete device_;
    }
    device_ = nullptr;
}

void FileSink::writeStamp(const char* label)
{
    const QString stamp = QDateTime::currentDateTime().toString(Qt::ISODateWithMs);
    device_->write(label + stamp.toUtf8() + '\n');
    device_->flush();
}

} // namespace vx::io
