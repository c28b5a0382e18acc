#include "commands/core/search_phase_boundary.h"

#include "api/vx_core.h"
#include "commands/core/calculation_support.h"
#include "commands/core/command_support.h"
#include "commands/core/shared_suggesters.h"
#include "parser/Command.h"
#include "parser/FixedValueSuggester.h"
#include "parser/Variable.h"
#include "parser/container/OneOfContainer.h"
#include "parser/container/SequentialContainer.h"

#include <QStringList>

#include <optional>
#include <string>

namespace coline2::command {

namespace {

// Global parameters of the current Gibbs system that carry the search input.
constexpr int kTargetPhase = 405;
constexpr int kParentPhase = 406;
constexpr int kSearchElement = 410;
constexpr int kEnteredTemperature = 411;
constexpr int kEnteredInCelsius = 412;
constexpr int kT0Offset = 420;
constexpr int kForceParentComposition = 421;

std::string nameOf(const Command& command)
{
    return command.name.toStdString();
}

const char* valueOf(const Command& command, const char* variableName)
{
    const auto* variable = static_cast<const Variable*>(command.find(QString::fromLatin1(variableName)));
    return variable ? variable->value().toCString() : "";
}

// 1 for "yes", 0 for "no" (either case); anything else is no answer.
std::optional<int> yesNo(const Command& command, const char* variableName)
{
    const auto* variable = static_cast<const Variable*>(command.find(QString::fromLatin1(variableName)));
    if (!variable) return std::nullopt;
    if (variable->value() == QStringLiteral("yes")) return 1;
    if (variable->value() == QStringLiteral("no")) return 0;
    return std::nullopt;
}

double evaluated(const Command& command, const char* variableName)
{
    double value = 0.0;
    if (!VXC_GetCalcVariable(valueOf(command, variableName), &value, false, true))
        throw_gibbs_error(nameOf(command), "Invalid expression!");
    return value;
}

void* phaseNamed(const Command& command, const char* variableName, const char* reason)
{
    void* phase = VXC_GetPhaseHandleByName(valueOf(command, variableName));
    if (!phase) throw_gibbs_error(nameOf(command), reason);
    return phase;
}

void searchTemperature(Coline*, Command* command, QStringList&, Context&)
{
    requireFlag(*command, kSystemLinked, ", Gibbs system not linked");
    VXC_SetGlobalHandleParameter(kTargetPhase, phaseNamed(*command, "phase-name", "Invalid phase handle!"));
    VXC_CalcSolubilityTemperature(synchronousSwitch());
}

void searchElementContent(Coline*, Command* command, QStringList&, Context&)
{
    requireFlag(*command, kSystemLinked, ", Gibbs system not linked");
    VXC_SetGlobalHandleParameter(kTargetPhase, phaseNamed(*command, "phase-name", "Invalid phase handle!"));

    const int element = VXC_GetElementIndex(valueOf(*command, "element"));
    if (element < 0 || element == VXC_GetVacancyIndex()) throw_gibbs_error(nameOf(*command), "Invalid element index!");
    VXC_SetGlobalParameter(kSearchElement, element);

    // The entered value is kept as typed, so the suggestion repeats it in
    // the unit the user chose.
    const double entered = evaluated(*command, "temperature");
    VXC_SetGlobalDoubleParameter(kEnteredTemperature, entered);

    const std::optional<int> celsius = yesNo(*command, "temperature-in-C");
    if (!celsius) throw_gibbs_error(nameOf(*command), "Invalid expression!");
    VXC_SetGlobalParameter(kEnteredInCelsius, *celsius);

    VXC_SetTemperature(*celsius ? entered + kCelsiusOffset : entered, 1);
    VXC_CalcSolubilityElementContent(synchronousSwitch());
}

void searchT0Temperature(Coline*, Command* command, QStringList&, Context&)
{
    requireFlag(*command, kSystemLinked, ", Gibbs system not linked");
    VXC_SetGlobalHandleParameter(kTargetPhase, phaseNamed(*command, "phase-name", "Invalid target phase handle!"));
    VXC_SetGlobalHandleParameter(kParentPhase, phaseNamed(*command, "parent-phase", "Invalid parent phase handle!"));

    const std::optional<int> force = yesNo(*command, "force-parent-composition-for-target-phase");
    if (!force) throw_gibbs_error(nameOf(*command), "Invalid expression!");
    VXC_SetGlobalParameter(kForceParentComposition, *force);

    VXC_SetGlobalDoubleParameter(kT0Offset, evaluated(*command, "DFM-offset"));
    VXC_CalcT0Temperature(synchronousSwitch());
}

// Every variable of the command takes its value without "name=".
void addImmediate(Node& container, const char* name, const ValueSuggester& suggester)
{
    container << Variable(QString::fromLatin1(name)).setImmediate(true).setSuggester(suggester);
}

QStringList globalDoubleSuggestion(int code)
{
    requireLineContext();
    double value = 0.0;
    VXC_GetGlobalDoubleParameter(code, &value);
    return {QString::number(value, 'g', 6)};
}

} // namespace

std::shared_ptr<Command> search_phase_boundary()
{
    const FixedValueSuggester yesOrNo(QStringList{QStringLiteral("yes"), QStringLiteral("no")});

    Command temperature(QStringLiteral("temperature"));
    temperature.setExecuteFunction(searchTemperature);

    SequentialContainer contentArguments;
    addImmediate(contentArguments, "element", elements_suggester());
    addImmediate(contentArguments, "temperature", temperature_suggester());
    addImmediate(contentArguments, "temperature-in-C", yesOrNo);
    Command elementContent(QStringLiteral("element-content"));
    elementContent.setExecuteFunction(searchElementContent);
    elementContent << contentArguments;

    SequentialContainer t0Arguments;
    addImmediate(t0Arguments, "parent-phase", gibbs_all_phases_suggester());
    addImmediate(t0Arguments, "force-parent-composition-for-target-phase", yesOrNo);
    addImmediate(t0Arguments, "DFM-offset", dfm_suggester());
    Command t0Temperature(QStringLiteral("t0-temperature"));
    t0Temperature.setExecuteFunction(searchT0Temperature);
    t0Temperature << t0Arguments;

    OneOfContainer searches;
    searches << temperature << elementContent << t0Temperature;

    SequentialContainer arguments;
    addImmediate(arguments, "phase-name", gibbs_all_phases_suggester());
    arguments << searches;

    Command command(QStringLiteral("search-phase-boundary"));
    command << arguments;
    return std::shared_ptr<Command>(command.clone());
}

QStringList temperature_suggester::suggest(const QString&, const QStringList&) const
{
    return globalDoubleSuggestion(kEnteredTemperature);
}

QStringList dfm_suggester::suggest(const QString&, const QStringList&) const
{
    return globalDoubleSuggestion(kT0Offset);
}

} // namespace coline2::command
