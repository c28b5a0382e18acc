#pragma once

#include "parser/ValueSuggester.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace coline2 {
class VariableValue;
}

namespace coline2::command {

// ---- Current-value marks of the option commands ----

// Offers the words in order; the one whose key (the text before "$(",
// trimmed) equals the current value exactly gets " $(current value)$"
// appended. The predicate is asked on every call and leaves the current
// value in its argument; false marks nothing.
SuggestionFunction currentValueMarked(std::function<bool(QString&)> current, QStringList words);

// "yes" and "no", the one that matches bit `mask` of the integer global
// parameter `code` marked as current.
SuggestionFunction currentGlobalFlagYesNo(int code, int mask);

// ---- Words of the option commands ----

// A strict yes/no option: "yes" or "no" in any letter case; anything else
// is no answer.
std::optional<bool> strictYesNo(const VariableValue& value);

// A switch: yes/y/true/1 turn it on, no/n/false/0 off, in any letter case;
// anything else is no answer.
std::optional<bool> switchWord(const VariableValue& value);

} // namespace coline2::command
