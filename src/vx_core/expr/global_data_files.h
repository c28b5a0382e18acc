#pragma once

// The text files of global tables and arrays: one line per record or row,
// numbers written "%.12e" and separated by tabs, lines ended by "\r\n". Both
// kinds share the export messages and the line reader.

#include <QString>

#include <optional>
#include <string>
#include <vector>

class CVXString;

namespace core::expr::files {

// The file name made absolute, as the progress messages show it.
QString absolutePath(const char* fileName);

// Appends the values "%.12e", TAB-separated, and "\r\n" (C locale).
void appendLine(std::string& out, const double* values, int count);

// Prints "exporting <kind> <name> to <path> ... ", writes the content to the
// file and prints "done!\n". When the file cannot be opened or written it
// prints "*** error *** cannot write file '<path>'" (CalcError), leaves any
// earlier file as it was and answers false.
bool exportText(const char* kind, const CVXString& name, const QString& path,
                const std::string& content);

// The number lines of a table or array file: LF or CRLF line ends; blank
// lines and lines whose first non-blank character is "#" or "$" are skipped;
// numbers are separated by blanks or tabs and read in the C locale. With a
// required count above 0 a line holding another number of values is bad.
struct NumberLines
{
    std::vector<std::vector<double>> rows;
    // 1-based number of the first line that holds something other than
    // numbers; 0 when every line was read.
    int badLine = 0;
    QString badText;
};

// Nothing when the file cannot be opened.
std::optional<NumberLines> readNumberLines(const QString& path, int requiredCount);

// Prints the bad-line error of an import (Error category).
void reportBadLine(const QString& path, const NumberLines& lines);

} // namespace core::expr::files
