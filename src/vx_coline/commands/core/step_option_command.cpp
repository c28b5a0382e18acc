#include "commands/core/step_option_command.h"

#include "api/phase_name_string.h"
#include "api/vx_core.h"
#include "commands/core/calculation_support.h"
#include "commands/core/command_arguments.h"
#include "commands/core/command_support.h"
#include "commands/core/option_suggestions.h"
#include "commands/core/shared_suggesters.h"
#include "io/category.h"
#include "io/print.h"
#include "parser/Command.h"
#include "parser/FunctorSuggester.h"
#include "parser/Reference.h"
#include "parser/Variable.h"
#include "parser/container/IfContainer.h"
#include "parser/container/OneOfContainer.h"
#include "parser/container/SequentialContainer.h"
#include "parser/container/YesCase.h"

#include <QStringList>

#include <optional>
#include <vector>

namespace coline2::command {

namespace {

// Step settings of the current Gibbs system, by the code of the exported
// global-parameter interface.
constexpr int kStepStart = 200;
constexpr int kStepStop = 201;
constexpr int kStepWidth = 202;
constexpr int kStepElement = 203;
constexpr int kStepType = 204;
constexpr int kStepTemperature = 205;
constexpr int kBoundaryPhase = 206;
constexpr int kT0DependentPhase = 207;
constexpr int kT0ParentPhase = 208;
constexpr int kT0Offset = 209;
constexpr int kMaximumTemperatureStep = 210;
constexpr int kStepFlags = 215;
constexpr int kScheilStart = 300;
constexpr int kScheilStop = 301;
constexpr int kScheilWidth = 302;
constexpr int kScheilDependentPhase = 305;
constexpr int kScheilMinimumLiquid = 306;
constexpr int kBackDiffusion = 310;

constexpr int kScheilType = 100;
constexpr int kLogScale = 0x800;

const char* const kNoValidOption = ", No valid option!";
const char* const kInvalidValue = ", Invalid value!";
const char* const kNoSuchElement = ", No such element!";
const char* const kInvalidPhase = ", Invalid phase-handle!";

// The step types by word, in the order the words are matched.
struct StepType
{
    const char* word;
    int code;
};
constexpr StepType kStepTypes[] = {
        {"temperature", 1},
        {"element-content", 2},
        {"scheil", kScheilType},
        {"phase-boundary", 4},
        {"T0-temperature", 6},
        {"temperature-without-equilibrium", 5},
        {"defect-density", 3},
};

// The flag options: name and bit of the step flags.
struct FlagOption
{
    const char* name;
    int bit;
    bool deprecated;
};
constexpr FlagOption kFlagOptions[] = {
        {"temperature-in-celsius", 0x4, false},
        {"element-content-in-wt%", 0x2, false},
        {"append", 0x1, false},
        {"append-without-load", 0x8, false},
        {"reverse-sort-order", 0x100, false},
        {"auto-save", 0, false},
        {"vary-para-equil-constraints", 0x20, true},
        {"vary-para-equilibrium-constraints", 0x20, false},
        {"T0-force-parent-composition", 0x40, false},
        {"scheil-create-phases-automatically", 0x1000, false},
};

int globalInt(int code)
{
    int value = 0;
    VXC_GetGlobalParameter(code, &value);
    return value;
}

double globalDouble(int code)
{
    double value = 0.0;
    VXC_GetGlobalDoubleParameter(code, &value);
    return value;
}

bool scheilStep()
{
    return globalInt(kStepType) == kScheilType;
}

std::optional<double> evaluated(const char* text)
{
    double value = 0.0;
    if (!VXC_GetCalcVariable(text, &value, false, true)) return std::nullopt;
    return value;
}

// The sub-command's own value: "element" is also an option of the command.
const Variable& argument(const Command& command, const char* name)
{
    const Variable* variable = commandArgument(command, name);
    if (!variable) failCommand(command, kInvalidValue);
    return *variable;
}

// ---- Triggers of the one-value options

void setType(QStringList&, Variable& variable)
{
    requireLineContext();
    for (const StepType& type : kStepTypes) {
        if (variable.value() == QString::fromLatin1(type.word)) {
            VXC_SetGlobalParameter(kStepType, type.code);
            return;
        }
    }
    // A word outside the list is refused: a later "range" would otherwise be
    // read with the old type's number of values without a word said.
    failCommand(variable, kNoValidOption);
}

Variable::Trigger flagTrigger(const FlagOption& option)
{
    return [option](QStringList&, Variable& variable) {
        requireLineContext();
        if (option.deprecated)
            vx::io::print(vx::io::Error,
                          "*** 'vary-para-equil-constraints' is deprecated. Consider using "
                          "'vary-para-equilibrium-constraints' instead. ***",
                          vx::io::endl);
        const std::optional<bool> on = strictYesNo(variable.value());
        if (!on) failCommand(variable, kNoValidOption);
        int flags = globalInt(kStepFlags);
        if (option.bit != 0) flags = *on ? (flags | option.bit) : (flags & ~option.bit);
        VXC_SetGlobalParameter(kStepFlags, flags);
    };
}

Variable::Trigger doubleTrigger(int code)
{
    return [code](QStringList&, Variable& variable) {
        requireLineContext();
        const std::optional<double> value = evaluated(variable.value().toCString());
        if (!value) failCommand(variable, kInvalidValue);
        VXC_SetGlobalDoubleParameter(code, *value);
    };
}

void setElement(QStringList&, Variable& variable)
{
    requireLineContext();
    const int index = VXC_GetElementIndex(variable.value().toCString());
    if (index < 0) failCommand(variable, kNoSuchElement);
    VXC_SetGlobalParameter(kStepElement, index);
}

void* phaseOf(Variable& variable)
{
    void* phase = VXC_GetPhaseHandleByName(variable.value().toCString());
    if (!phase) failCommand(variable, kInvalidPhase);
    return phase;
}

void setScheilDependentPhase(QStringList&, Variable& variable)
{
    requireLineContext();
    void* phase = phaseOf(variable);
    VXC_SetGlobalHandleParameter(kBoundaryPhase, phase);
    VXC_SetGlobalHandleParameter(kScheilDependentPhase, phase);
}

Variable::Trigger phaseTrigger(int code)
{
    return [code](QStringList&, Variable& variable) {
        requireLineContext();
        VXC_SetGlobalHandleParameter(code, phaseOf(variable));
    };
}

void setT0Offset(QStringList&, Variable& variable)
{
    requireLineContext();
    if (!evaluated(variable.value().toCString())) failCommand(variable, kInvalidValue);
    VXC_SetGlobalFunctionParameter(kT0Offset, variable.value().toCString());
}

// ---- Bodies of the sub-commands

// Every value is checked before the first one is stored.
void setRange(Coline*, Command* command, QStringList&, Context&)
{
    requireLineContext();
    const std::optional<double> start = evaluated(argument(*command, "start").value().toCString());
    if (!start) failCommand(*command, ", Start-value is invalid!");
    const std::optional<double> stop = evaluated(argument(*command, "stop").value().toCString());
    if (!stop) failCommand(*command, ", Stop-value is invalid!");
    const std::optional<double> width = evaluated(argument(*command, "step-width").value().toCString());
    if (!width) failCommand(*command, ", Step-width is invalid!");

    if (scheilStep()) {
        VXC_SetGlobalDoubleParameter(kScheilStart, *start);
        VXC_SetGlobalDoubleParameter(kScheilStop, *stop);
        VXC_SetGlobalDoubleParameter(kScheilWidth, *width);
        return;
    }
    int flags = globalInt(kStepFlags);
    const Variable& scale = argument(*command, "scale");
    if (scale.value() == QStringLiteral("lin"))
        flags &= ~kLogScale;
    else if (scale.value() == QStringLiteral("log"))
        flags |= kLogScale;
    else
        failCommand(*command, ", scale is invalid!");
    VXC_SetGlobalDoubleParameter(kStepStart, *start);
    VXC_SetGlobalDoubleParameter(kStepStop, *stop);
    VXC_SetGlobalDoubleParameter(kStepWidth, *width);
    VXC_SetGlobalParameter(kStepFlags, flags);
}

// "*" switches every element, the vacancy included; a single element must
// be a real one.
void setBackDiffusion(Coline*, Command* command, QStringList&, Context&)
{
    requireLineContext();
    const Variable& element = argument(*command, "element");
    const bool all = element.value().toQString() == QStringLiteral("*");
    const int index = all ? -1 : VXC_GetElementIndex(element.value().toCString());
    if (!all && (index < 0 || index == VXC_GetVacancyIndex())) failCommand(*command, kNoSuchElement);
    const std::optional<bool> on = switchWord(argument(*command, "back-diffusion-yes/no").value());
    if (!on) failCommand(*command, kNoValidOption);

    // Written through the setter as a whole table, so a table that was never
    // sized to the elements is sized now rather than written past its end.
    // Linking sizes it to the elements; only then are the old flags read.
    const int count = VXC_GetNumElements();
    std::vector<int> flags(static_cast<std::size_t>(count), 0);
    void* current = nullptr;
    if (VXC_IsFlagSet(kSystemLinked) && VXC_GetGlobalHandleParameter(kBackDiffusion, &current) && current)
        for (int i = 0; i < count; ++i) flags[i] = static_cast<const int*>(current)[i];
    for (int i = 0; i < count; ++i)
        if (all || i == index) flags[i] = *on ? 1 : 0;
    VXC_SetGlobalHandleParameter(kBackDiffusion, flags.data());
}

// ---- Suggestions

QStringList currentNumber(int code)
{
    requireLineContext();
    return {QString::number(globalDouble(code), 'g', 6)};
}

SuggestionFunction numberOf(int code)
{
    return [code](const QString&, const QStringList&) { return currentNumber(code); };
}

SuggestionFunction rangeValue(int scheilCode, int stepCode)
{
    return [scheilCode, stepCode](const QString&, const QStringList&) {
        return currentNumber(scheilStep() ? scheilCode : stepCode);
    };
}

QStringList typeSuggestions(const QString&, const QStringList&)
{
    requireLineContext();
    const int current = globalInt(kStepType);
    QString currentWord;
    for (const StepType& type : kStepTypes)
        if (type.code == current) currentWord = QString::fromLatin1(type.word);
    QStringList list{currentWord + QStringLiteral("$( current type )$")};
    for (const StepType& type : kStepTypes) list << QString::fromLatin1(type.word);
    return list;
}

QStringList elementSuggestions(const QString&, const QStringList&)
{
    requireLineContext();
    const int current = globalInt(kStepElement);
    const char* name = current >= 0 && current < VXC_GetNumElements() ? VXC_GetElement(current) : nullptr;
    QStringList list{(name ? QString::fromUtf8(name) : QString()) + QStringLiteral("$( current step element )$")};
    for (int i = 0; i < VXC_GetNumElements(); ++i) list << QString::fromUtf8(VXC_GetElement(i));
    return list;
}

SuggestionFunction phaseSuggestions(bool scheilAware, int code)
{
    return [scheilAware, code](const QString& input, const QStringList& previous) {
        requireLineContext();
        void* current = nullptr;
        VXC_GetGlobalHandleParameter(scheilAware && scheilStep() ? kScheilDependentPhase : code, &current);
        QStringList list = gibbs_all_phases_suggester().suggest(input, previous);
        if (current) {
            const QString name = vxc::GetPhaseNameString(current);
            for (QString& entry : list)
                if (entry == name) entry += QStringLiteral(" $(current value)$");
        }
        return list;
    };
}

QStringList t0OffsetSuggestion(const QString&, const QStringList&)
{
    requireLineContext();
    const char* text = nullptr;
    VXC_GetGlobalFunctionParameter(kT0Offset, &text);
    return {QString::fromUtf8(text ? text : "")};
}

QStringList backDiffusionElements(const QString&, const QStringList&)
{
    requireLineContext();
    QStringList list{QStringLiteral("* $( for all elements )$")};
    for (int i = 0; i < VXC_GetNumElements(); ++i) list << QString::fromUtf8(VXC_GetElement(i));
    return list;
}

// Builds the suggestion of "back-diffusion-yes/no" from the element typed
// before it; the variable is bound when the suggester is installed.
class BackDiffusionSwitchSuggester : public ValueSuggester
{
public:
    BackDiffusionSwitchSuggester* clone() const override { return new BackDiffusionSwitchSuggester(*this); }

    QStringList suggest(const QString&, const QStringList&) const override
    {
        requireLineContext();
        QString current;
        const Node* element = variable() ? variable()->find(QStringLiteral("element")) : nullptr;
        if (const auto* named = dynamic_cast<const Variable*>(element)) {
            const int index = VXC_GetElementIndex(named->value().toCString());
            void* flags = nullptr;
            if (VXC_IsFlagSet(kSystemLinked) && named->value().toQString() != QStringLiteral("*") && index >= 0 &&
                index != VXC_GetVacancyIndex() &&
                VXC_GetGlobalHandleParameter(kBackDiffusion, &flags) && flags)
                current = static_cast<const int*>(flags)[index] ? QStringLiteral("yes") : QStringLiteral("no");
        }
        QStringList list{QStringLiteral("yes"), QStringLiteral("no")};
        for (QString& entry : list)
            if (entry == current) entry += QStringLiteral(" $(current value)$");
        return list;
    }
};

void addNamed(Node& container, const char* name, SuggestionFunction suggestions, Variable::Trigger trigger,
              bool deprecated = false)
{
    Variable variable(QString::fromLatin1(name));
    variable.setSuggester(FunctorSuggester(std::move(suggestions))).setTrigger(std::move(trigger));
    if (deprecated) variable.setCompactFormDisabled(true);
    container << variable;
}

void addImmediate(Node& container, const char* name, const ValueSuggester& suggester)
{
    Variable variable(QString::fromLatin1(name));
    variable.setImmediate(true).setSuggester(suggester);
    container << variable;
}

void addFlag(Node& container, const FlagOption& option)
{
    // "auto-save" and the deprecated name offer the plain words.
    const bool plainWords = option.bit == 0 || option.deprecated;
    SuggestionFunction words = plainWords ? SuggestionFunction([](const QString&, const QStringList&) {
        requireLineContext();
        return QStringList{QStringLiteral("yes"), QStringLiteral("no")};
    })
                                          : currentGlobalFlagYesNo(kStepFlags, option.bit);
    addNamed(container, option.name, std::move(words), flagTrigger(option), option.deprecated);
}

} // namespace

std::shared_ptr<Command> set_step_option()
{
    OneOfContainer options;

    addNamed(options, "type", typeSuggestions, setType);

    // A Scheil range has no scale; the step type stored when the range is
    // parsed decides.
    YesCase scheilCase;
    YesCase otherCase(true);
    addImmediate(otherCase, "scale",
                 FunctorSuggester(currentValueMarked(
                         [](QString& value) {
                             value = (globalInt(kStepFlags) & kLogScale) ? QStringLiteral("log") : QStringLiteral("lin");
                             return true;
                         },
                         {QStringLiteral("lin"), QStringLiteral("log")})));
    const IfContainer scale([](const IfContainer&) { return scheilStep(); }, scheilCase, otherCase);
    SequentialContainer rangeValues;
    addImmediate(rangeValues, "start", FunctorSuggester(rangeValue(kScheilStart, kStepStart)));
    addImmediate(rangeValues, "stop", FunctorSuggester(rangeValue(kScheilStop, kStepStop)));
    rangeValues << scale;
    addImmediate(rangeValues, "step-width", FunctorSuggester(rangeValue(kScheilWidth, kStepWidth)));
    Command range(QStringLiteral("range"));
    range.setExecuteFunction(setRange);
    range << rangeValues;
    options << range;

    OneOfContainer flagReferences;
    for (const FlagOption& option : kFlagOptions) {
        Reference reference(QString::fromLatin1(option.name));
        if (option.deprecated) reference.setCompactFormDisabled(true);
        flagReferences << reference;
    }
    Command group(QStringLiteral("options"));
    group << flagReferences;
    options << group;

    OneOfContainer flags;
    for (const FlagOption& option : kFlagOptions) addFlag(flags, option);
    options << flags;

    addNamed(options, "element", elementSuggestions, setElement);
    addNamed(options, "temperature", numberOf(kStepTemperature), doubleTrigger(kStepTemperature));
    addNamed(options, "scheil-dependent-phase", phaseSuggestions(true, kBoundaryPhase), setScheilDependentPhase);
    addNamed(options, "T0-parent-phase", phaseSuggestions(false, kT0ParentPhase), phaseTrigger(kT0ParentPhase));
    addNamed(options, "T0-dependent-phase", phaseSuggestions(false, kT0DependentPhase),
             phaseTrigger(kT0DependentPhase));
    addNamed(options, "T0-dfm-offset", t0OffsetSuggestion, setT0Offset);

    SequentialContainer backDiffusionValues;
    addImmediate(backDiffusionValues, "element", FunctorSuggester(backDiffusionElements));
    addImmediate(backDiffusionValues, "back-diffusion-yes/no", BackDiffusionSwitchSuggester());
    Command backDiffusion(QStringLiteral("scheil-back-diffusion"));
    backDiffusion.setExecuteFunction(setBackDiffusion);
    backDiffusion << backDiffusionValues;
    options << backDiffusion;

    addNamed(options, "scheil-minimum-liquid-fraction", numberOf(kScheilMinimumLiquid),
             doubleTrigger(kScheilMinimumLiquid));
    addNamed(options, "maximum-temperature-step", numberOf(kMaximumTemperatureStep),
             doubleTrigger(kMaximumTemperatureStep));

    Command command(QStringLiteral("set-step-option"));
    command << options;
    return std::shared_ptr<Command>(command.clone());
}

} // namespace coline2::command
