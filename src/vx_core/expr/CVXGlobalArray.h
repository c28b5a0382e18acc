#pragma once

#include "common/CVXString.h"

#include <vector>

struct ChunkedDataStream;

// A named two-dimensional array of doubles, rows and columns counted from 0.
// Every row holds the column count of values; cells gained by growing are 0.
class CVXGlobalArray
{
public:
    CVXGlobalArray() = default;
    explicit CVXGlobalArray(const char* name);
    CVXGlobalArray(const CVXGlobalArray&) = default;
    CVXGlobalArray& operator=(const CVXGlobalArray&) = default;
    ~CVXGlobalArray() = default;

    const CVXString& GetName() const { return name_; }
    void SetName(const char* name) { name_ = name; }

    int GetNumberOfRows() const { return static_cast<int>(rows_.size()); }
    int GetNumberOfCols() const { return cols_; }
    // 0.0 for a cell outside the array.
    double GetValue(int row, int col) const;

    // Keeps the cells that remain and fills new ones with 0.0. When both
    // counts would shrink the array stays as it is. Returns 1; 0 and no
    // change for a negative count.
    int SetSize(int rows, int cols);
    // Grows the array (never shrinking) until it holds the cell, then stores
    // the value; returns 1. A negative index returns 0 and changes nothing.
    int SetValue(int row, int col, double value);

    // Text files: one line per row, the cells "%.12e" separated by tabs and
    // ended by "\r\n". Export prints its progress and answers 1, or 0 with
    // "*** error *** cannot write file" when the file cannot be written.
    // Import replaces the contents (the column count is that of the longest
    // row, shorter rows are filled with 0); it answers 0, the array unchanged,
    // with "*** error: file '<path>' not found. ***" for a missing file and,
    // naming the line, for a line that holds something other than numbers.
    int Export(const char* fileName) const;
    int Import(const char* fileName);

    // Stream record: name, qint32 rows, qint32 columns, then the cells row by
    // row as doubles. The reader skips unknown chunks before every field; a
    // corrupt count empties the array and marks the stream ReadCorruptData.
    // Both answer whether the stream is still in order.
    bool Write(ChunkedDataStream& stream) const;
    bool Read(ChunkedDataStream& stream);

private:
    CVXString name_;
    int cols_ = 0;
    std::vector<std::vector<double>> rows_;
};
