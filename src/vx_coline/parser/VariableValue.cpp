#include "parser/VariableValue.h"

#include "parser/Variable.h"

namespace coline2 {

QString VariableValue::toQString() const
{
    return variable_->rawValue();
}

std::string VariableValue::toStdString() const
{
    return variable_->valueBytes();
}

const char* VariableValue::toCString() const
{
    return variable_->valueBytes().c_str();
}

bool operator==(const VariableValue& value, const QString& text)
{
    return value.toQString().toUpper() == text.toUpper();
}

bool operator==(const QString& text, const VariableValue& value)
{
    return value == text;
}

bool operator!=(const VariableValue& value, const QString& text)
{
    return !(value == text);
}

bool operator!=(const QString& text, const VariableValue& value)
{
    return !(value == text);
}

} // namespace coline2
