#pragma once

#include <QString>

#include <string>

namespace coline2 {

class Variable;

// A light view of a variable's value for command bodies: as QString, as
// std::string (UTF-8) or as a C string, and compared with a word ignoring case.
//
// The C string belongs to the variable, not to the view: it stays valid after
// the view is gone, always shows the current value and lives until the value
// changes again or the variable is destroyed. So
// `variable.value().toCString()` may be kept for the duration of a body.
class VariableValue
{
public:
    explicit VariableValue(const Variable* variable) : variable_(variable) {}

    QString toQString() const;
    std::string toStdString() const;
    const char* toCString() const;

private:
    const Variable* variable_;
};

// Equal when the value and the text agree ignoring letter case.
bool operator==(const VariableValue& value, const QString& text);
bool operator==(const QString& text, const VariableValue& value);
bool operator!=(const VariableValue& value, const QString& text);
bool operator!=(const QString& text, const VariableValue& value);

} // namespace coline2
