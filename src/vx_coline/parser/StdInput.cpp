#include "parser/StdInput.h"

#include <QMutexLocker>

#include <iostream>
#include <string>

namespace coline2 {

QString StdInput::readLine()
{
    QMutexLocker lock(&mutex_);
    // A prompt written before must be visible before the program waits.
    std::cout.flush();
    std::string line;
    if (!std::getline(std::cin, line)) {
        // Leave the stream failed: every later read answers "" at once too.
        return {};
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return QString::fromLocal8Bit(line.data(), static_cast<qsizetype>(line.size()));
}

} // namespace coline2
