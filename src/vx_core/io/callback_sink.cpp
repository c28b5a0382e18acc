#include "io/callback_sink.h"

#include <QByteArray>

#include <climits>
#include <utility>

namespace vx::io {

CallbackSink::CallbackSink(std::string name, Callback callback, void* user)
    : Sink(std::move(name)), callback_(callback), user_(user)
{
}

void CallbackSink::deliver(std::uint64_t category, const char* text)
{
    if (!accepts(category) || !callback_) return;
    // Hosts get an int; run-time categories above bit 30 arrive as INT_MAX.
    const int shown = category > static_cast<std::uint64_t>(INT_MAX) ? INT_MAX : static_cast<int>(category);
    callback_(shown, text, user_);
}

void CallbackSink::write(std::uint64_t category, QString text)
{
    const QByteArray utf8 = text.toUtf8();
    deliver(category, utf8.constData());
}

void CallbackSink::newLine(std::uint64_t category)
{
    deliver(category, "\n");
}

void CallbackSink::flush(std::uint64_t category)
{
    deliver(category, nullptr);
}

} // namespace vx::io
