#pragma once

#include "parser/Input.h"

#include <QMutex>
#include <QString>

namespace coline2 {

// The console input: whole lines of the process's standard input, of any
// length and without their line end. At the end of the input, or when it
// cannot be read, the line is empty, so a command waiting for an answer
// fails instead of waiting for ever.
class StdInput : public Input
{
public:
    QString readLine() override;

private:
    // Two threads that read the console get whole lines each.
    QMutex mutex_;
};

} // namespace coline2
