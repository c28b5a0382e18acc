#pragma once

#include <QString>

#include <memory>

namespace coline2 {
class Command;
}

namespace coline2::command {

// The format with its placeholder "[%<n>:<conversion>]" replaced by the value
// formatted with the conversion (printf semantics, texts as UTF-8). Only the
// first placeholder of that number is replaced. A missing or malformed
// placeholder raises InvalidFormatStringIdx; a conversion other than
// %[-+ #0]*<width>[.<precision>] and a letter fitting the value (s for
// texts, e E f g G for doubles, d for integers) raises InvalidFormatString.
QString argIndexed(const QString& format, int n, const QString& value);
QString argIndexed(const QString& format, int n, double value);
QString argIndexed(const QString& format, int n, int value);

// Listings of the user's definitions and of the engine's constants and
// internal variables.
std::shared_ptr<Command> list_all_functions();
std::shared_ptr<Command> list_all_string_variables();
std::shared_ptr<Command> list_all_variables();
std::shared_ptr<Command> list_internal_variables();

} // namespace coline2::command
