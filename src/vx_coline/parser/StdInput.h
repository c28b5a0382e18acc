#pragma once

#include "parser/Input.h"

#include <QMutex>
#include <QString>

namespace coline2 {

// The console input: lines from the process's standard input. A line longer
// than 999 characters arrives in pieces of at most 999, as from a buffer of
// 1000 characters; at the end of the input the line is empty.
class StdInput : public Input
{
public:
    QString readLine() override;

private:
    QString text_;
    // Two threads that read the console get whole lines each.
    QMutex mutex_;
};

} // namespace coline2
