#include "CVXNameTable.h"

#include "kernel_helpers.h"
#include "text_helpers.h"

CVXNameTable::~CVXNameTable()
{
    for (int i = 0; i < names_.GetSize(); ++i) {
        delete[] names_[i];
        delete[] texts_[i];
    }
}

void CVXNameTable::Add(const char* name, int code)
{
    const int index = names_.GetSize();
    names_.SetAtGrow(index, DuplicateString(name ? name : ""));
    texts_.SetAtGrow(index, nullptr);
    codes_.SetAtGrow(index, code);
}

int CVXNameTable::IndexOfCode(int code) const
{
    for (int i = 0; i < codes_.GetSize(); ++i) {
        if (codes_[i] == code) return i;
    }
    return -1;
}

void CVXNameTable::SetText(int code, const char* text)
{
    const int index = IndexOfCode(code);
    if (index < 0) return;
    char* copy = DuplicateString(text);
    delete[] texts_[index];
    texts_[index] = copy;
}

bool CVXNameTable::FindCode(const char* name, int& code) const
{
    for (int i = 0; i < names_.GetSize(); ++i) {
        if (CompareNoCase(names_[i], name) == 0) {
            code = codes_[i];
            return true;
        }
    }
    code = -1;
    return false;
}

bool CVXNameTable::FindText(int code, const char*& text) const
{
    const int index = IndexOfCode(code);
    text = index < 0 ? nullptr : texts_[index];
    return index >= 0;
}
