#pragma once

#include "common/CVXString.h"

#include <vector>

struct ChunkedDataStream;

// A named list of (x, y) pin points that the engine reads as a function of x.
// Records keep the order in which they were added; x need not be sorted.
class CVXGlobalTable
{
public:
    CVXGlobalTable() = default;
    explicit CVXGlobalTable(const char* name);
    CVXGlobalTable(const CVXGlobalTable&) = default;
    CVXGlobalTable& operator=(const CVXGlobalTable&) = default;
    ~CVXGlobalTable() = default;

    const CVXString& GetName() const { return name_; }
    void SetName(const char* name) { name_ = name; }

    int GetNumberOfRecords() const { return static_cast<int>(x_.size()); }
    // 0 and the outputs untouched outside 0..count-1, else 1.
    int GetRecord(int index, double& x, double& y) const;

    // Unsorted: appends. Sorted: the first record with exactly this x takes
    // the new y; else the record goes before the first larger x; else it is
    // appended. Returns 1.
    int AddRecord(double x, double y, bool sorted);
    // Empties the table, keeps the name; returns 1.
    int RemoveContents();

    // 0 for an empty table and the single y of a one-point table. Otherwise
    // the first segment in record order whose closed x range holds x: the
    // stored y on an exact hit, else linear interpolation. Where neighbouring
    // records share an x (a step), the later one's y holds at that x, which
    // also keeps the interpolation from dividing by zero. Outside every
    // segment: linear extrapolation through the two records nearest that end
    // of the x range. NaN gives NaN.
    double GetValueAt(double x) const;

    // 0.0 for an empty table; for the first i with x(i) <= x < x(i+1) the
    // distance x(i+1) - x; else x(last) - x.
    double GetDXToNextPinPoint(double x) const;

    // Text files: one "x<TAB>y\r\n" line per record ("%.12e"). Export prints
    // its progress and answers 1, or 0 with "*** error *** cannot write file"
    // when the file cannot be written. Import replaces the records; it answers
    // 0 with "cannot open file '<path>'" for a missing file and, naming the
    // line, for a line that is not two numbers; the table is unchanged then.
    int Export(const char* fileName) const;
    int Import(const char* fileName);

    // Stream record: name, qint32 count, then count (x, y) double pairs.
    // The reader skips unknown chunks before every field. A corrupt count
    // empties the table and marks the stream ReadCorruptData. Both answer
    // whether the stream is still in order.
    bool Write(ChunkedDataStream& stream) const;
    bool Read(ChunkedDataStream& stream);

private:
    CVXString name_;
    std::vector<double> x_;
    std::vector<double> y_;
};
