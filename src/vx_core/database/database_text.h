#pragma once

// The lexical layer of the database statement format: decoding, comments,
// statements, words and numbers. Nothing here knows a keyword.

#include <QByteArray>
#include <QByteArrayView>

#include <vector>

namespace vx::database {

// One statement: its text without comments, every CR, LF and TAB turned into
// a blank, without the closing "!"; and the line its first word stands on.
struct Statement
{
    QByteArray text;
    int line = 0;
};

struct StatementList
{
    std::vector<Statement> statements;
    // Non-blank text after the last "!" (a statement never closed); empty
    // text when the file ends cleanly.
    Statement unterminated;
};

// The file's bytes as UTF-8: kept when they are valid UTF-8 (a byte-order
// mark is dropped), else read as Latin-1.
QByteArray decodeDatabaseText(const QByteArray& raw);

// Cuts UTF-8 text into statements. "$" comments out the rest of its line
// wherever it stands, "!" ends a statement; lines are counted by LF.
StatementList splitStatements(const QByteArray& text);

// The blank-separated words of a text.
std::vector<QByteArray> splitWords(QByteArrayView text);

// A number as the files write it: C-locale digits, "E" or "D" (any case) as
// the exponent mark, a trailing "." allowed ("3217."). The whole token must
// be the number and the value finite.
bool parseNumber(QByteArrayView token, double& value);

// An int32 written as a plain decimal integer (sign allowed).
bool parseInteger(QByteArrayView token, int& value);

// ASCII upper case; other bytes stay (names are stored upper-case).
QByteArray upperName(QByteArrayView name);

// The first `maxLength` bytes of a text, cut back to a whole UTF-8 character.
QByteArray clippedText(const QByteArray& text, int maxLength);

} // namespace vx::database
