#include "io/std_out_sink.h"

#include "io/category.h"
#include "io/console_mutex.h"

#include <QMutexLocker>

#include <unistd.h>

#include <iostream>
#include <utility>

namespace vx::io {

namespace {

constexpr const char* kYellow = "\x1b[33m";
constexpr const char* kRed = "\x1b[31m";
constexpr const char* kReset = "\x1b[0m";

// Colour codes only make sense on a terminal; piped output stays plain.
bool isTerminal(int fd)
{
    return ::isatty(fd) == 1;
}

void writeColoured(std::ostream& os, bool coloured, const char* colour, const QString& text)
{
    if (coloured)
        os << colour << text.toStdString() << kReset;
    else
        os << text.toStdString();
}

std::ostream& streamFor(std::uint64_t category)
{
    return category == Error ? std::cerr : std::cout;
}

} // namespace

QRecursiveMutex& consoleMutex()
{
    static auto* const mutex = new QRecursiveMutex;
    return *mutex;
}

StdOutSink::StdOutSink(std::string name) : Sink(std::move(name)) {}

void StdOutSink::write(std::uint64_t category, QString text)
{
    static const bool outIsTerminal = isTerminal(STDOUT_FILENO);
    static const bool errIsTerminal = isTerminal(STDERR_FILENO);

    QMutexLocker lock(&consoleMutex());
    if (!accepts(category))
        return;
    if (category == Warning)
        writeColoured(std::cout, outIsTerminal, kYellow, text);
    else if (category == Error)
        writeColoured(std::cerr, errIsTerminal, kRed, text);
    else
        std::cout << text.toStdString();
}

void StdOutSink::newLine(std::uint64_t category)
{
    if (accepts(category))
        streamFor(category) << '\n';
}

void StdOutSink::flush(std::uint64_t category)
{
    if (accepts(category))
        streamFor(category).flush();
}

} // namespace vx::io
