#pragma once

#include "io/sink.h"

#include <QObject>

#include <atomic>
#include <cstdint>
#include <string>

namespace vx::io {

// Passes everything on to another sink's locked operations, and goes quiet for
// good once the registry announces that sink's removal. The announcement is
// taken directly on the removing thread, under the registry lock that every
// delivery also holds, so no text can reach the freed sink.
class ForwardingSink : public QObject, public Sink
{
    Q_OBJECT

public:
    ForwardingSink(std::string name, Sink* underlying, std::uint64_t id = 0);

    bool isValid() const override;
    // The line state of the sink it forwards to.
    bool isLineOpen() const override;
    void flush(std::uint64_t category) override;
    void newLine(std::uint64_t category) override;
    void write(std::uint64_t category, QString text) override;

public slots:
    void underlyingSinkInvalidated(vx::io::Sink* sink);

private:
    // The target while it is still registered, else null.
    Sink* target() const;

    std::atomic<bool> valid_ = true;
    Sink* underlying_;
};

} // namespace vx::io
