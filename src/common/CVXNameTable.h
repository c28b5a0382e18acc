#pragma once

#include "myCArray.h"

// A small table of names with integer codes and optional texts, looked up by
// name without regard to letter case (the expression engine keeps its built-in
// instruction names in one). Owns copies of its names and texts.
class CVXNameTable
{
public:
    CVXNameTable() = default;
    CVXNameTable(const CVXNameTable&) = delete;
    CVXNameTable& operator=(const CVXNameTable&) = delete;
    ~CVXNameTable();

    // Appends a copy of the name (a null name as the empty one) with the code and no text.
    void Add(const char* name, int code);
    // Gives the first entry with the code a copy of the text; nothing when no entry has it.
    void SetText(int code, const char* text);
    // The code of the first entry whose name equals name ignoring case; false and -1 when none.
    bool FindCode(const char* name, int& code) const;
    // The text (possibly null) of the first entry with the code; false and null when none.
    bool FindText(int code, const char*& text) const;

private:
    int IndexOfCode(int code) const;

    // Kept in step by index.
    myCArray<char*, char*> names_;
    myCArray<char*, char*> texts_;
    myCArray<int, int> codes_;
};
