#include "parser/StdInput.h"

#include <QMutexLocker>

#include <array>
#include <iostream>

namespace coline2 {

QString StdInput::readLine()
{
    QMutexLocker lock(&mutex_);
    // A prompt written before must be visible before the program waits.
    std::cout.flush();
    std::array<char, 1000> buffer{};
    std::cin.get(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    // get() stops in front of the line end and fails on an empty line.
    if (std::cin.fail() && !std::cin.eof()) std::cin.clear();
    if (std::cin.peek() == '\n') std::cin.ignore();
    text_ = QString::fromLocal8Bit(buffer.data());
    return text_;
}

} // namespace coline2
