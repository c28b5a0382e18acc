#include "io/dir_sink.h"

#include "io/category.h"
#include "io/sink_exceptions.h"

#include <limits>
#include <utility>

namespace vx::io {

namespace {

// The day file is never registered, so its id means nothing; a fixed one
// spares it the registry lock, which a day change inside newLine would
// otherwise take after the sink's own lock.
constexpr std::uint64_t kDayFileId = std::numeric_limits<std::uint64_t>::max();

DirSink::Clock orLocalTime(DirSink::Clock clock)
{
    if (clock)
        return clock;
    return [] { return QDateTime::currentDateTime(); };
}

// "2025-01-02T13:05:09.042" -> "2025-01-02T13_05_09-042": the time part
// without the characters that are awkward in file names.
QString dayFileName(const QDateTime& started)
{
    QString stamp = started.toString(Qt::ISODateWithMs);
    const qsizetype t = stamp.indexOf(QLatin1Char('T'));
    if (t < 0)
        return stamp;
    QString time = stamp.mid(t + 1);
    time.replace(QLatin1Char('.'), QLatin1Char('-')).replace(QLatin1Char(':'), QLatin1Char('_'));
    return stamp.left(t + 1) + time;
}

} // namespace

DirSink::DirSink(std::string name, const QString& path, Clock clock)
    : DirSink(std::move(name), QDir(path), std::move(clock))
{
}

DirSink::DirSink(std::string name, const QDir& directory, Clock clock)
    : Sink(std::move(name))
    , directory_(directory)
    , clock_(orLocalTime(std::move(clock)))
    , started_(clock_())
{
    openDirectory();
    openFile(started_);
}

DirSink::~DirSink() = default;

void DirSink::write(std::uint64_t category, QString text)
{
    if (accepts(category))
        file_->lockedWrite(category, text);
}

void DirSink::newLine(std::uint64_t category)
{
    if (!accepts(category))
        return;
    followDayChange();
    file_->lockedNewLine(category);
}

void DirSink::flush(std::uint64_t category)
{
    if (accepts(category))
        followDayChange();
}

void DirSink::openDirectory()
{
    if (!directory_.exists())
        QDir().mkpath(directory_.absolutePath());
    if (!directory_.exists()) {
        throw common::exc::DirSinkOpenDirError(
            common::exc::kNotAvailable, common::exc::kNotAvailable,
            QStringLiteral("Can not open or create directory '%1'.").arg(directory_.absolutePath()));
    }
}

void DirSink::openFile(const QDateTime& started)
{
    const QString directory = directory_.canonicalPath();
    auto file = std::make_unique<FileSink>(directory.toStdString(),
                                           directory + QLatin1Char('/') + dayFileName(started),
                                           kDayFileId);
    file->setCategory(AllCategories);
    file_ = std::move(file);
}

void DirSink::followDayChange()
{
    const QDateTime now = clock_();
    if (started_.daysTo(now) <= 0)
        return;
    try {
        openFile(now);
        started_ = now;
    } catch (const common::exc::Exception&) {
        // Keep writing into yesterday's file rather than losing the output.
    }
}

} // namespace vx::io
