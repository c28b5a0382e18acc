#pragma once

#include <QString>
#include <QtGlobal>

namespace coline2 {

// How far a typed abbreviation reaches into a name.
struct AbbreviationLength
{
    qint64 count = 0; // characters of the name covered
    bool success = false;
};

struct AbbreviationEnd
{
    qsizetype position = 0; // index just after the last covered character of the name
    bool success = false;
};

// Whether `typed` abbreviates `name` word by word: each typed character either
// equals the name's character (ignoring case; "-" and "_" stand for each other)
// or is one of `separators`, which skips the rest of the name's current word.
// The whole typed text must be used up. "s-t-c" abbreviates
// "set-temperature-celsius" and covers 17 of its characters.
bool abbreviates(const QString& typed, const QString& name, const QString& separators);
AbbreviationLength abbreviationLength(const QString& typed, const QString& name, const QString& separators);
AbbreviationEnd abbreviationEnd(const QString& typed, const QString& name, const QString& separators);

} // namespace coline2
