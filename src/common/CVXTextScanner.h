#pragma once

#include "CVXString.h"

// The tokenizer behind the hand-written parsers of the kernel code. A parser
// keeps a cursor into a zero-terminated 8-bit text and passes it by reference;
// each operation reads one item, stores it and moves the cursor past it. The
// scanner only remembers the last delimiter it met, which tells a parser how an
// item ended (0 once the end of the text was reached).
//
// Default delimiters: TAB, LF, CR, blank and "!". A maximum length limits the
// characters an item may hold (0 or less allows only an empty item). Read
// operations answer false on failure, leaving what was collected in the target
// and the cursor where reading stopped.
class CVXTextScanner
{
public:
    // Moves the cursor over default delimiters, recording each; a null cursor is left alone.
    void SkipDelimiters(const char*& cursor);
    static bool IsDelimiter(char c);
    // Whether c occurs in set; if so it becomes the last delimiter.
    bool IsOneOf(char c, const char* set);

    // The next token up to a default delimiter (stepped over, not recorded) or
    // the end of the text. A leading quote reads a quoted text unless noQuotes.
    bool ReadToken(CVXString& target, const char*& cursor, int maxLength, bool noQuotes = false);
    // Like ReadToken, but the token ends at a character of set, which is
    // recorded and stepped over. noSkip keeps leading delimiters.
    bool ReadTokenUntil(CVXString& target, const char*& cursor, const char* set, int maxLength,
                        bool noQuotes = false, bool noSkip = false);
    // A text in ' or " quotes. After the closing quote the cursor also steps
    // over the character that follows it, unless the text ends there.
    bool ReadQuoted(CVXString& target, const char*& cursor, int maxLength);
    // An optionally signed integer; out of the int range it is clamped.
    bool ReadInt(int& value, const char*& cursor);
    // A real number with "." or "," as decimal separator, whatever the locale.
    bool ReadDouble(double& value, const char*& cursor);
    // The rest of the line, up to (not over) LF, CR or the end of the text.
    bool ReadLine(CVXString& target, const char*& cursor, int maxLength);

    char LastDelimiter() const { return lastDelimiter_; }

    static void ToUpper(char* text);
    static void ToLower(char* text);

private:
    // Collects characters until stop(c) or the end of the text; false when
    // more than maxLength would be collected.
    template <class Stop>
    static bool Collect(CVXString& target, const char*& cursor, int maxLength, Stop stop);

    char lastDelimiter_ = 0;
};
