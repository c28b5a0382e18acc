#include "commands/core/conditions_commands.h"

#include "api/vx_core.h"
#include "commands/core/calculation_support.h"
#include "commands/core/command_support.h"
#include "parser/Command.h"
#include "parser/Variable.h"

#include <QStringList>

namespace coline2::command {

namespace {

// 0 °F lies 459.67 °F below the absolute zero. (Using 459.65 would put 32 °F
// at 273.139 K instead of the freezing point, 273.15 K.)
constexpr double kFahrenheitOffset = 459.67;
constexpr double kFahrenheitPerKelvin = 1.8;

enum class TemperatureUnit { Kelvin, Celsius, Fahrenheit };

constexpr double toKelvin(TemperatureUnit unit, double value)
{
    switch (unit) {
    case TemperatureUnit::Celsius: return value + kCelsiusOffset;
    case TemperatureUnit::Fahrenheit: return (value + kFahrenheitOffset) / kFahrenheitPerKelvin;
    case TemperatureUnit::Kelvin: break;
    }
    return value;
}

constexpr double fromKelvin(TemperatureUnit unit, double kelvin)
{
    switch (unit) {
    case TemperatureUnit::Celsius: return kelvin - kCelsiusOffset;
    case TemperatureUnit::Fahrenheit: return kelvin * kFahrenheitPerKelvin - kFahrenheitOffset;
    case TemperatureUnit::Kelvin: break;
    }
    return kelvin;
}

// The value of the command's one variable evaluated on the current system;
// the command fails with `reason` when the text is no number, calculation
// variable or expression.
double evaluatedValue(const Command& command, const char* variableName, const char* reason)
{
    const auto* variable = static_cast<const Variable*>(command.find(QString::fromLatin1(variableName)));
    double value = 0.0;
    if (!variable || !VXC_GetCalcVariable(variable->value().toCString(), &value, false, true))
        failCommand(command, reason);
    return value;
}

// The command fails with the reason the engine recorded for refusing a value.
[[noreturn]] void failWithEngineReason(const Command& command)
{
    failCommand(command, (", " + QByteArray(VXC_GetLastError()) + "!").constData());
}

template <TemperatureUnit unit>
void setTemperature(Coline*, Command* command, QStringList&, Context&)
{
    requireFlag(*command, kSystemLinked, ", Gibbs system not linked");
    const double value = evaluatedValue(*command, "temperature", ", Invalid expression!");
    const double kelvin = toKelvin(unit, value);
    VXC_SetTemperature(kelvin, 1);
    // The engine refuses a temperature not above 0 K and keeps the old one.
    if (VXC_GetBaseTemperature() != kelvin) failWithEngineReason(*command);
}

void setPressureBody(Coline*, Command* command, QStringList&, Context&)
{
    requireFlag(*command, kSystemLinked, ", Gibbs system not linked");
    // The misspelt reason is the command's established message text.
    const double value = evaluatedValue(*command, "pressure", ", Invalid argumrnt!");
    VXC_SetPressure(value, 1);
    if (VXC_GetPressure() != value) failWithEngineReason(*command);
}

std::shared_ptr<Command> valueCommand(const char* name, const char* variableName, const ValueSuggester& suggester,
                                      Command::Body body)
{
    Command command(QString::fromLatin1(name));
    command.setExecuteFunction(std::move(body));
    command << Variable(QString::fromLatin1(variableName)).setImmediate(true).setSuggester(suggester);
    return std::shared_ptr<Command>(command.clone());
}

QStringList temperatureSuggestion(TemperatureUnit unit)
{
    requireLineContext();
    return {QString::number(fromKelvin(unit, VXC_GetTemperature()), 'g', 6)};
}

} // namespace

std::shared_ptr<Command> set_temperature_kelvin()
{
    return valueCommand("set-temperature-kelvin", "temperature", s_t_k_s(), setTemperature<TemperatureUnit::Kelvin>);
}

std::shared_ptr<Command> set_temperature_celsius()
{
    return valueCommand("set-temperature-celsius", "temperature", s_t_c_s(), setTemperature<TemperatureUnit::Celsius>);
}

std::shared_ptr<Command> set_temperature_fahrenheit()
{
    return valueCommand("set-temperature-fahrenheit", "temperature", s_t_f_s(),
                        setTemperature<TemperatureUnit::Fahrenheit>);
}

std::shared_ptr<Command> set_pressure()
{
    return valueCommand("set-pressure", "pressure", s_p_s(), setPressureBody);
}

QStringList s_t_k_s::suggest(const QString&, const QStringList&) const
{
    return temperatureSuggestion(TemperatureUnit::Kelvin);
}

QStringList s_t_c_s::suggest(const QString&, const QStringList&) const
{
    return temperatureSuggestion(TemperatureUnit::Celsius);
}

QStringList s_t_f_s::suggest(const QString&, const QStringList&) const
{
    return temperatureSuggestion(TemperatureUnit::Fahrenheit);
}

QStringList s_p_s::suggest(const QString&, const QStringList&) const
{
    requireLineContext();
    return {QString::asprintf("%f", VXC_GetPressure())};
}

} // namespace coline2::command
