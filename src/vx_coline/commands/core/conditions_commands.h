#pragma once

#include "parser/ValueSuggester.h"

#include <memory>

namespace coline2 {
class Command;
}

namespace coline2::command {

// "set-temperature-kelvin|-celsius|-fahrenheit <temperature>": the value (a
// number, calculation variable or expression) in that unit becomes the
// temperature of the current Gibbs system.
std::shared_ptr<Command> set_temperature_kelvin();
std::shared_ptr<Command> set_temperature_celsius();
std::shared_ptr<Command> set_temperature_fahrenheit();
// "set-pressure <pressure>" in Pa.
std::shared_ptr<Command> set_pressure();

// Each offers the current temperature converted to its command's unit, with
// six significant digits.
class s_t_k_s : public ValueSuggester
{
public:
    s_t_k_s* clone() const override { return new s_t_k_s(*this); }
    QStringList suggest(const QString& input, const QStringList& previous) const override;
};

class s_t_c_s : public ValueSuggester
{
public:
    s_t_c_s* clone() const override { return new s_t_c_s(*this); }
    QStringList suggest(const QString& input, const QStringList& previous) const override;
};

class s_t_f_s : public ValueSuggester
{
public:
    s_t_f_s* clone() const override { return new s_t_f_s(*this); }
    QStringList suggest(const QString& input, const QStringList& previous) const override;
};

// Offers the current pressure in fixed notation with six decimals.
class s_p_s : public ValueSuggester
{
public:
    s_p_s* clone() const override { return new s_p_s(*this); }
    QStringList suggest(const QString& input, const QStringList& previous) const override;
};

} // namespace coline2::command
