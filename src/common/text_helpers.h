#pragma once

// Text helpers for the two kinds of text the system handles: QString in the
// newer code, and zero-terminated 8-bit texts in fixed-size character arrays
// in the kernel code. Copies into arrays are guarded: instead of writing past
// the end they throw common::exc::OutOfBoundsException and leave the array
// untouched.

#include <QChar>
#include <QList>
#include <QString>
#include <Qt>

#include <list>
#include <string>
#include <vector>

// The separators SplitString uses for plain words: blank, then TAB.
const std::vector<QChar>& DefaultSeparators();

// Characters before the first zero byte, but at most maxLength (0 for maxLength <= 0).
int StringLength(const char* text, int maxLength);

// Copies count characters of source and a zero byte into buffer. Throws
// OutOfBoundsException ("Destination array is not large enough to hold source
// string.") when count is not smaller than bufferSize, and
// InvalidArgumentException for a negative count; both write nothing.
char* CopyString(char* buffer, int bufferSize, const char* source, int count);
char* CopyString(char* buffer, int bufferSize, const char* source);

// Appends count characters of source after the text in buffer, under the same
// guard as CopyString.
char* AppendString(char* buffer, int bufferSize, const char* source, int count);

// A new array (delete[] by the caller) holding the text; null for null.
char* DuplicateString(const char* text);

// The maximal runs of characters outside the separator set, in order; no empty parts.
std::vector<QString> SplitString(const QString& text, const std::vector<QChar>& separators);
std::vector<QString> SplitString(const QString& text, const QString& separators);
std::vector<QString> SplitString(const QString& text, QChar separator);

// Splits at the earliest of several separator texts (the first listed wins a
// tie); the parts between may be empty. Empty separators are ignored.
std::vector<QString> SplitAtSeparators(const QString& text, const std::vector<QString>& separators);

// Rejoins command-line tokens whose quoted argument was split at blanks: the
// tokens from one holding the quote up to the next one holding it become one
// token, joined by blanks, with the quotes removed. A list with no or an odd
// number of quote-bearing tokens (or an empty quote) comes back unchanged.
std::vector<QString> JoinQuotedTokens(const std::vector<QString>& tokens, const QString& quote);

QString JoinStrings(const std::vector<QString>& parts, const QString& separator);
QString JoinStrings(const std::vector<QString>& parts, QChar separator);
std::string JoinStrings(const std::list<std::string>& parts, const std::string& separator);
std::string JoinStrings(const std::list<std::string>& parts, char separator);

bool EqualStrings(const QString& a, const QString& b, Qt::CaseSensitivity cs);
bool EqualStrings(const QString& a, const char* b, Qt::CaseSensitivity cs);
bool EqualStrings(const char* a, const QString& b, Qt::CaseSensitivity cs);

// Exact (case-sensitive) prefix and suffix tests.
bool StartsWith(const QString& text, const QString& prefix);
bool EndsWith(const QString& text, const QString& suffix);

// Breaks a message into lines of at most width - 1 characters, at the last
// whitespace within that limit (the whitespace is dropped); a longer word is
// cut into pieces. A negative width gives the text as one line; widths 0 and 1
// act as 2, since no line could hold a character otherwise.
QList<QString> WrapText(const QString& text, int width);

// Position-wise agreement of two texts in [0, 1]: +1 per equal and -1 per
// different position of the shorter length, -1 per surplus character of the
// longer, divided by the longer length; a negative score gives 0, and two empty
// texts give 1.
double StringSimilarity(const QString& a, const QString& b);
