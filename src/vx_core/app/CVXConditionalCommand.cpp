#include "app/CVXConditionalCommand.h"

#include "ChunkedDataStream.h"
#include "stream_limits.h"

#include <QByteArray>
#include <QString>

#include <cstring>
#include <utility>

namespace {

// The smallest record in the stream: two bools and two null QStrings.
constexpr qint64 kMinRecordBytes = 1 + 1 + 4 + 4;

QString toQString(const char* text) { return text ? QString::fromUtf8(text) : QString(); }

// A count that the data can hold; false marks the stream corrupt.
bool readCount(ChunkedDataStream& chunked, qint64 minBytesPerItem, quint32& count)
{
    QDataStream& s = *chunked.stream;
    ChunkedDataStream::SkipUnknownChunks(chunked.version, s);
    s >> count;
    if (s.status() != QDataStream::Ok) return false;
    if (common::ExceedsBytesLeft(s, static_cast<qint64>(count) * minBytesPerItem)) {
        s.setStatus(QDataStream::ReadCorruptData);
        return false;
    }
    return true;
}

} // namespace

void CVXConditionalCommand::Text::Assign(const char* text)
{
    if (!text || !*text) {
        text_ = nullptr;
        return;
    }
    const std::size_t n = std::strlen(text) + 1;
    text_ = new char[n];
    std::memcpy(text_, text, n);
}

CVXConditionalCommand::Text& CVXConditionalCommand::Text::operator=(const Text& other)
{
    if (this != &other) *this = other.text_;
    return *this;
}

CVXConditionalCommand::Text& CVXConditionalCommand::Text::operator=(Text&& other) noexcept
{
    std::swap(text_, other.text_);
    return *this;
}

CVXConditionalCommand::Text& CVXConditionalCommand::Text::operator=(const char* text)
{
    // Copy first: the text may be our own.
    Text copy(text);
    std::swap(text_, copy.text_);
    return *this;
}

bool CVXConditionalCommand::WriteList(ChunkedDataStream& stream, const QList<CVXConditionalCommand>& commands)
{
    QDataStream& s = *stream.stream;
    s << static_cast<quint32>(commands.size());
    for (const CVXConditionalCommand& c : commands)
        s << c.once << c.verbose << toQString(c.conditionText()) << toQString(c.commandText());
    return s.status() == QDataStream::Ok;
}

bool CVXConditionalCommand::ReadList(ChunkedDataStream& stream, QList<CVXConditionalCommand>& commands)
{
    QDataStream& s = *stream.stream;
    quint32 count = 0;
    if (!readCount(stream, kMinRecordBytes, count)) return false;
    QList<CVXConditionalCommand> read;
    for (quint32 i = 0; i < count; ++i) {
        CVXConditionalCommand c;
        QString condition;
        QString command;
        ChunkedDataStream::SkipUnknownChunks(stream.version, s);
        s >> c.once >> c.verbose >> condition >> command;
        if (s.status() != QDataStream::Ok) return false;
        c.condition = condition.toUtf8().constData();
        c.command = command.toUtf8().constData();
        read.append(std::move(c));
    }
    commands = std::move(read);
    return true;
}

bool CVXConditionalCommand::WriteEnabledFlags(ChunkedDataStream& stream, const QList<CVXConditionalCommand>& commands)
{
    QDataStream& s = *stream.stream;
    s << static_cast<quint32>(commands.size());
    for (const CVXConditionalCommand& c : commands) s << static_cast<qint8>(c.enabled ? 1 : 0);
    return s.status() == QDataStream::Ok;
}

bool CVXConditionalCommand::ReadEnabledFlags(ChunkedDataStream& stream, QList<CVXConditionalCommand>& commands)
{
    QDataStream& s = *stream.stream;
    quint32 count = 0;
    if (!readCount(stream, 1, count)) return false;
    QList<bool> flags;
    for (quint32 i = 0; i < count; ++i) {
        qint8 flag = 0;
        s >> flag;
        if (s.status() != QDataStream::Ok) return false;
        if (i < static_cast<quint32>(commands.size())) flags.append(flag != 0);
    }
    for (qsizetype i = 0; i < flags.size(); ++i) commands[i].enabled = flags[i];
    return true;
}
