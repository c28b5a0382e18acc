#pragma once

#include <QList>

class CVXGibbs;
struct ChunkedDataStream;

// One time-temperature-precipitation run: its temperature or cooling rate and
// the times at which the precipitate fractions were reached.
struct CVXTTPRecord
{
    double temperature = 0.0;
    double coolingRate = 0.0;
    QList<double> times;
};

// The records of the time-temperature-precipitation runs of a Gibbs system.
class CVXTTPBuffer
{
public:
    explicit CVXTTPBuffer(CVXGibbs* gibbs) : Gibbs(gibbs) {}

    // Deletes every record.
    void Clear() { Records.clear(); }

    // The record in the system's stream: the line count, the lines, an int32
    // end marker. Until the lines get their stream form the count is 0.
    bool Write(ChunkedDataStream& stream) const;
    // Reads a record of count 0 and its end marker (followed by one ignored
    // int32 when not 0). False for a record with lines or a stream error.
    bool Read(ChunkedDataStream& stream);

    CVXGibbs* Gibbs = nullptr;
    QList<CVXTTPRecord> Records;
};
