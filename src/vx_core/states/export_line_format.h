#pragma once

#include <QByteArray>
#include <QList>
#include <QRegularExpressionMatch>
#include <QString>

// The text of one export-file line: a printf-style format whose backslash
// escapes become characters and whose conversion specifiers take the values
// (numeric conversions) or the argument texts (s and c), one argument
// position per specifier. Anything that is no recognised specifier is copied.
namespace vx::states {

QString FormatExportLine(const char* format, const QList<double>& values, const QList<QByteArray>& texts);
// The specifier that begins the text at `offset`; no match when none does.
// A digits-and-points group with two points, or a width or precision above
// 512, makes no specifier.
QRegularExpressionMatch MatchFormatSpecifier(const QString& text, qsizetype offset = 0);
// For a specifier ending in s or c: s formats the text with the specifier's
// width and precision, c its first character.
QString FormatTextArgument(const QString& specifier, const QByteArray& text);
// For every other specifier. Integer conversions truncate toward zero and
// saturate at their type's range (NaN gives 0); x and p show the value
// truncated to a 64-bit integer in hexadecimal.
QString FormatNumberArgument(const QString& specifier, double value);

} // namespace vx::states
