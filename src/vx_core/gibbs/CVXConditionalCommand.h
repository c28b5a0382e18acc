#pragma once

#include <QByteArray>
#include <QList>
#include <QMetaType>

// One conditional command: while enabled, calculations evaluate the condition
// and, when it is non-zero, run the command line ("stop" ends the calculation
// instead). The texts are UTF-8 and travel with the record, so a copy of a
// list stays valid after the list it came from is replaced.
struct CVXConditionalCommand
{
    bool enabled = true;
    bool once = false;   // switches itself off after firing once
    bool verbose = true; // the calculation reports the condition when it fires
    QByteArray condition;
    QByteArray command;

    // The texts for C callers; null stands for the empty text.
    const char* conditionText() const { return condition.isEmpty() ? nullptr : condition.constData(); }
    const char* commandText() const { return command.isEmpty() ? nullptr : command.constData(); }
};

Q_DECLARE_METATYPE(CVXConditionalCommand)
