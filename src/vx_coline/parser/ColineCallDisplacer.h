#pragma once

#include "parser/ParseResult.h"

#include <QMutex>
#include <QObject>
#include <QString>
#include <QWaitCondition>

#include <cstdint>

class QThread;

namespace coline2 {

class Coline;

// Runs command lines on the thread it lives in. A caller on another thread
// hands a line over with parse() and waits until the line has run there; the
// creator moves the displacer to the engine's thread first.
class ColineCallDisplacer : public QObject
{
    Q_OBJECT

public:
    explicit ColineCallDisplacer(Coline* engine);
    ~ColineCallDisplacer() override;

    // From another thread: returns when the line has run. On the displacer's
    // own thread the line is only queued and runs when the event loop gets
    // to it.
    void parse(QString input, int what);

    // The result of the last line that ran; before the first one an empty
    // result (status 0, no node, no message).
    const ParseResult& result() const { return result_; }

signals:
    void sParse(QString input, int what, QThread* callingThread);

private slots:
    void slParse(QString input, int what, QThread* callingThread);

private:
    friend class DisplacerTestAccess;

    Coline* engine_;
    QWaitCondition finished_;
    QMutex mutex_;
    ParseResult result_;
    // Lines handed over and lines run, both under mutex_. Queued lines run in
    // the order they were handed over, so a caller waits until the count of
    // lines run reaches its own number; a wake-up alone proves nothing.
    std::uint64_t handedOver_ = 0;
    std::uint64_t completed_ = 0;
};

} // namespace coline2
