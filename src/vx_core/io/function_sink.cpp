#include "io/function_sink.h"

#include <QByteArray>

#include <utility>

namespace vx::io {

FunctionSink::FunctionSink(std::string name, Callback callback) : Sink(std::move(name))
{
    if (callback != nullptr)
        callback_ = callback;
}

void FunctionSink::write(std::uint64_t category, QString text)
{
    if (accepts(category) && callback_) {
        const QByteArray utf8 = text.toUtf8();
        callback_(utf8.constData());
    }
}

void FunctionSink::newLine(std::uint64_t category)
{
    if (accepts(category) && callback_)
        callback_("\n");
}

} // namespace vx::io
