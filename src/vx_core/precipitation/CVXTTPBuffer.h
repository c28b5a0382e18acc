#pragma once

#include <QList>

class CVXGibbs;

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

    CVXGibbs* Gibbs = nullptr;
    QList<CVXTTPRecord> Records;
};
