#pragma once

#include <QString>
#include <QStringList>

namespace coline2 {

class ParseResult;

// ---- What a user reads when a line does not parse ----
// The texts name the word that failed and what would have been taken there;
// they never show the engine's node kinds or addresses.

// The message for a failed parse result (status 4 and above, or 14 "no
// further input"): "unknown command '<word>'; did you mean: a, b, c?",
// "'<word>' is not one of: <names>", "missing value for <variable>", and the
// like. `line` is the line as typed, for the cases that cannot name a word.
QString failureText(const ParseResult& result, const QString& line);

// At most `count` command names of the active modules (aliases included)
// nearest to the word by edit distance, ignoring letter case, nearest first;
// a name further away than about a third of the word is no suggestion.
QStringList nearestCommandNames(const QString& word, int count = 3);

// Levenshtein distance of the two texts, ignoring letter case.
int editDistance(const QString& a, const QString& b);

} // namespace coline2
