#pragma once

#include "parser/ValueSuggester.h"

#include <QString>

#include <memory>

namespace coline2 {
class Command;
}

namespace coline2::command {

// User variables, string variables, console output and user functions of the
// current node's Gibbs system.
std::shared_ptr<Command> set_variable_value();
std::shared_ptr<Command> set_variable_string();
std::shared_ptr<Command> input_variable_value();
std::shared_ptr<Command> send_console_string();
std::shared_ptr<Command> set_function_expression();
std::shared_ptr<Command> show_expression();
std::shared_ptr<Command> format_variable_string();

// The user variables in creation order.
class variable_suggester : public ValueSuggester
{
public:
    variable_suggester* clone() const override { return new variable_suggester(*this); }
    QStringList suggest(const QString& input, const QStringList& previous) const override;
};

// The same list for "input-variable-value".
class i_v_v_s : public variable_suggester
{
public:
    i_v_v_s* clone() const override { return new i_v_v_s(*this); }
};

// The string variables in creation order.
class s_v_s_s : public ValueSuggester
{
public:
    s_v_s_s* clone() const override { return new s_v_s_s(*this); }
    QStringList suggest(const QString& input, const QStringList& previous) const override;
};

// The same list for "format-variable-string".
class f_v_s_s : public s_v_s_s
{
public:
    f_v_s_s* clone() const override { return new f_v_s_s(*this); }
};

// The current text of the string variable the command's "variable" names;
// a name that is no valid string-variable name raises "Invalid variable!".
class s_v_s_s_s : public ValueSuggester
{
public:
    s_v_s_s_s* clone() const override { return new s_v_s_s_s(*this); }
    QStringList suggest(const QString& input, const QStringList& previous) const override;
};

// The user functions in creation order.
class s_f_e_f_s : public ValueSuggester
{
public:
    s_f_e_f_s* clone() const override { return new s_f_e_f_s(*this); }
    QStringList suggest(const QString& input, const QStringList& previous) const override;
};

// The current expression of the function the command's "function" names.
class s_f_e_e_s : public ValueSuggester
{
public:
    s_f_e_e_s* clone() const override { return new s_f_e_e_s(*this); }
    QStringList suggest(const QString& input, const QStringList& previous) const override;
};

// A value as "show-expression" writes it: "%.12g" below 100000 in magnitude,
// else "%.12e" (infinities and NaN too); locale-independent.
QString expressionValueText(double value);

} // namespace coline2::command
