#include "commands/core/phase_commands.h"

#include "commands/core/command_support.h"
#include "commands/core/shared_suggesters.h"

#include "api/vx_core.h"
#include "io/category.h"
#include "io/sink.h"
#include "parser/Command.h"
#include "parser/Context.h"
#include "parser/DefaultSuggester.h"
#include "parser/FixedValueSuggester.h"
#include "parser/GrammarExceptions.h"
#include "parser/Variable.h"
#include "parser/YesNoValueSuggester.h"
#include "parser/container/OneOfContainer.h"
#include "parser/container/OptionalSingleContainer.h"
#include "parser/container/SequentialContainer.h"
#include "phase/CVXPhase.h"

#include <QByteArray>
#include <QStringList>

#include <cmath>
#include <memory>
#include <vector>

namespace coline2::command {

namespace {

PhaseListRefresh phaseListRefresh = nullptr;

// ---- shared pieces ----

const char* const kNotLinked = ", Gibbs system not linked";
const char* const kInvalidArgument = ", Error! Invalid argument!";
const char* const kNoSuchElement = ", Error! No such element!";

// The value of the variable of that name as the line set it, reached from
// `node` (its own subtree first, then outward); empty when there is none.
QString textOf(const Node& node, const char* name)
{
    const auto* variable = dynamic_cast<const Variable*>(node.find(QString::fromLatin1(name)));
    return variable ? variable->value().toQString() : QString();
}

QByteArray bytesOf(const Node& node, const char* name)
{
    return textOf(node, name).toUtf8();
}

// The phase of the current system with that name, or null.
void* phaseNamed(const QString& name)
{
    return VXC_GetPhaseHandleByName(name.toUtf8().constData());
}

// A calculation variable or expression (a plain number is one); nothing
// when it cannot be evaluated.
bool evaluate(const QString& text, double& value)
{
    return VXC_GetCalcVariable(text.toUtf8().constData(), &value, false, true);
}

// ---- change-phase-status ----

// The opening of every action: the linked guard, then the phase of
// "phase-name". Failures name `node`, the variable or sub-command that runs.
void* phaseOfLine(const Node& node)
{
    requireFlag(node, kSystemLinked, kNotLinked);
    void* phase = phaseNamed(textOf(node, "phase-name"));
    if (!phase) failCommand(node, ", Error! Invalid phase handle!");
    return phase;
}

struct NamedFlag
{
    const char* name;
    int bit;
};

// In the order in which a given name is matched and suggested.
constexpr NamedFlag kFlagNames[] = {
        {"active", CVXPhase::FlagActive},
        {"dormant", CVXPhase::FlagDormant},
        {"fixed", CVXPhase::FlagFixed},
        {"suspended", CVXPhase::FlagSuspended},
        {"matrix", CVXPhase::FlagMatrix},
        {"magnetic", CVXPhase::FlagMagnetic},
        {"gbb-vars-magnetic", CVXPhase::FlagGbbVarsMagnetic},
        {"dispersed", CVXPhase::FlagDispersed},
        {"enforce-major-constituents", CVXPhase::FlagEnforceMajorConstituents},
        {"all-elements-backdiffusion", CVXPhase::FlagAllElementsBackdiffusion},
        {"vacancy-rich-cluster", CVXPhase::FlagVacancyRichCluster},
};

QStringList flagNames()
{
    QStringList names;
    for (const NamedFlag& flag : kFlagNames) names << QString::fromLatin1(flag.name);
    return names;
}

// Sets or clears the one bit the value names; the other bits stay. A flag
// already in that state stays so.
void changeFlag(const Variable& variable, bool set)
{
    void* phase = phaseOfLine(variable);
    for (const NamedFlag& flag : kFlagNames) {
        if (variable.value() == QString::fromLatin1(flag.name)) {
            VXC_SetPhaseFlags(phase, flag.bit, set ? 1 : 0);
            return;
        }
    }
    failCommand(variable, ", Error! Invalid option!");
}

// A phase amount is a fraction of the system: a negative or non-finite one
// (say from "0/0") is refused rather than stored.
void setAmount(QStringList&, Variable& variable)
{
    void* phase = phaseOfLine(variable);
    double amount = 0.0;
    if (!evaluate(variable.value().toQString(), amount) || !std::isfinite(amount) || amount < 0.0)
        failCommand(variable, kInvalidArgument);
    VXC_SetPhaseAmount(phase, amount);
}

void setDefectFraction(QStringList&, Variable& variable)
{
    void* phase = phaseOfLine(variable);
    if (!VXC_SetStructuralDefectFraction(phase, variable.value().toQString().toUtf8().constData()))
        failCommand(variable, kInvalidArgument);
}

void setMajorConstituents(QStringList&, Variable& variable)
{
    void* phase = phaseOfLine(variable);
    if (!VXC_SetPhaseMajorConstituents(phase, variable.value().toQString().toUtf8().constData()))
        failCommand(variable, kInvalidArgument);
}

// The system's index of the element "element"; the vacancy takes no
// constraint.
int constrainedElement(const Node& node)
{
    const int element = VXC_GetElementIndex(bytesOf(node, "element").constData());
    if (element < 0 || element == VXC_GetVacancyIndex()) failCommand(node, kNoSuchElement);
    return element;
}

enum ConstraintKind { NoConstraint = 0, XFraction = 1, WeightPercent = 2, UFraction = 3 };

// "element", "type" and "constraint-value" of the line, checked in that
// order before anything is stored.
void constrainElement(const Node& node)
{
    void* phase = phaseOfLine(node);
    const int element = constrainedElement(node);

    const QString type = textOf(node, "type");
    int kind = NoConstraint;
    if (type.isEmpty())
        kind = NoConstraint;
    else if (type.compare(QLatin1String("x-fraction"), Qt::CaseInsensitive) == 0)
        kind = XFraction;
    else if (type.compare(QLatin1String("u-fraction"), Qt::CaseInsensitive) == 0)
        kind = UFraction;
    else if (type.compare(QLatin1String("weight-percent"), Qt::CaseInsensitive) == 0)
        kind = WeightPercent;
    else
        failCommand(node, ", Error! Invalid input!");

    double value = 0.0;
    if (!evaluate(textOf(node, "constraint-value"), value)) failCommand(node, kInvalidArgument);
    if (!VXC_SetElementStatusInPhase(phase, element, kind, value)) failCommand(node, kInvalidArgument);
}

void clearElementConstraint(Coline*, Command* command, QStringList&, Context&)
{
    void* phase = phaseOfLine(*command);
    VXC_SetElementStatusInPhase(phase, constrainedElement(*command), NoConstraint, 0.0);
}

void setOrthoEquilibrium(Coline*, Command* command, QStringList&, Context&)
{
    void* phase = phaseOfLine(*command);
    if (!VXC_SetOrthoEquilibriumConstraints(phase)) failCommand(*command, ", Error! Could not clear the constraints!");
}

struct ElementConstraint
{
    int element;
    int kind;
    double value;
};

// Setting para-equilibrium first frees every element and may fail only
// afterwards (no basis phase and no substitutional element in the
// system): the phase's earlier constraints are written back then, so a
// refused line leaves the phase as it was.
void setParaEquilibrium(Coline*, Command* command, QStringList&, Context&)
{
    void* phase = phaseOfLine(*command);
    const QString basisName = textOf(*command, "basis-phase-name");
    void* basis = nullptr;
    if (!basisName.isEmpty()) {
        basis = phaseNamed(basisName);
        if (!basis) failCommand(*command, ", Error! Invalid basis phase!");
    }

    std::vector<ElementConstraint> earlier;
    for (int i = 0; i < VXC_GetNumElements(); ++i) {
        int kind = -1;
        double value = 0.0;
        if (VXC_GetElementStatusInPhase(phase, i, &kind, &value) && kind >= 0) earlier.push_back({i, kind, value});
    }
    if (!VXC_SetParaEquilibriumConstraints(phase, basis)) {
        for (const ElementConstraint& c : earlier) VXC_SetElementStatusInPhase(phase, c.element, c.kind, c.value);
        failCommand(*command, ", Error! Could not set the constraints!");
    }
}

// Appends "element", "type" and "constraint-value" of a constraint; the
// form without keyword does its work when the value is parsed.
void appendConstraintArguments(Node& arguments, bool triggered)
{
    Variable value(QStringLiteral("constraint-value"));
    value.setImmediate(true).setSuggester(FixedValueSuggester(QStringList{QStringLiteral("0.0 $(exempli gratia)$")}));
    if (triggered) value.setTrigger([](QStringList&, Variable& variable) { constrainElement(variable); });
    arguments << Variable(QStringLiteral("element")).setImmediate(true).setSuggester(elements_suggester())
              << Variable(QStringLiteral("type"))
                         .setImmediate(true)
                         .setSuggester(FixedValueSuggester(QStringList{QStringLiteral("weight-percent"),
                                                                       QStringLiteral("u-fraction"),
                                                                       QStringLiteral("x-fraction")}))
              << value;
}

// One suggestion computed from the phase named by "phase-name" of the
// suggester's line; nothing for an unknown phase.
template <class Describe>
QStringList phaseSuggestion(const ValueSuggester& suggester, Describe describe)
{
    const Variable* own = suggester.variable();
    void* phase = own ? phaseNamed(textOf(*own, "phase-name")) : nullptr;
    if (!phase) return {};
    return {describe(phase)};
}

// ---- create-new-phase ----

[[noreturn]] void failDefinition(const QString& message)
{
    throw common::exc::FunctorException(common::exc::kNotAvailable, common::exc::kNotAvailable, message);
}

// The phase "parent-phase" names; looked up also while nothing is linked,
// where no phase exists.
void* parentOfLine(const Node& node)
{
    const QString name = textOf(node, "parent-phase");
    void* parent = phaseNamed(name);
    if (!parent) failDefinition(QStringLiteral("Phase '%1' does not exist!").arg(name));
    return parent;
}

void phaseListChanged()
{
    if (phaseListRefresh) phaseListRefresh();
}

void created(void* phase)
{
    if (!phase) failDefinition(QStringLiteral("Error in create-new-phase"));
    phaseListChanged();
}

// Kinds of VXC_CreateNewPhaseFrom.
enum DerivedKind { EquilibriumSet = 0, ScheilSolid = 1, TransformationEquilibrium = 2, TransformationSolid = 3 };

template <DerivedKind kind>
void createDerived(Coline*, Command* command, QStringList&, Context&)
{
    created(VXC_CreateNewPhaseFrom(parentOfLine(*command), kind, 0));
}

void createCompositionSet(Coline*, Command* command, QStringList&, Context&)
{
    void* parent = parentOfLine(*command);
    created(VXC_CreateNewCompositionSetFrom(parent, bytesOf(*command, "constituents").constData(),
                                            bytesOf(*command, "phase-name").constData()));
}

void createPrecipitate(Coline*, Command* command, QStringList&, Context&)
{
    void* parent = parentOfLine(*command);
    int code = 0;
    created(VXC_CreateNewPrecipitateFrom(parent, &code, bytesOf(*command, "alias-name").constData()));
}

// ---- remove-phase ----

void removePhase(Coline*, Command* command, QStringList&, Context&)
{
    requireFlag(*command, kSystemLinked, kNotLinked);
    void* phase = phaseNamed(textOf(*command, "phase-name"));
    if (!phase) failCommand(*command, ", No such phase!");

    bool force = false;
    const auto* forceVariable = dynamic_cast<const Variable*>(command->find(QStringLiteral("force")));
    if (forceVariable && forceVariable->isSet())
        force = forceVariable->value() == QStringLiteral("yes") || Variable::valueBool(*forceVariable);

    // The interface prints why it refuses; a script must not go on as if the
    // phase were gone.
    if (!VXC_RemovePhase(phase, force ? 1 : 0)) failCommand(*command, ", Error! Phase not removed!");
    phaseListChanged();
}

// ---- list-phase-status ----

struct FlagLabel
{
    int bit;
    const char* label;
};

// In the order in which the listing reports them; other bits are not shown.
constexpr FlagLabel kFlagLabels[] = {
        {CVXPhase::FlagActive, "active"},
        {CVXPhase::FlagFixed, "fixed"},
        {CVXPhase::FlagDormant, "dormant"},
        {CVXPhase::FlagSuspended, "suspended"},
        {CVXPhase::FlagPrecipitate, "precipitate"},
        {CVXPhase::FlagMatrix, "matrix phase"},
        {CVXPhase::FlagMagnetic, "magnetic contribution"},
        {CVXPhase::FlagDispersed, "dispersed phase"},
        {CVXPhase::FlagEnforceMajorConstituents, "enforce major constituents"},
        {CVXPhase::FlagAllElementsBackdiffusion, "all elements back diffusion"},
        {CVXPhase::FlagVacancyRichCluster, "vacancy rich cluster"},
};

// Indexed by the constraint kind; 14 characters each.
constexpr const char* kConstraintLabels[] = {"none", "x-fraction    ", "weight-percent", "u-fraction    "};

void listPhaseStatus(Coline*, Command* command, QStringList&, Context& context)
{
    requireFlag(*command, kSystemLinked, kNotLinked);
    void* phase = phaseNamed(textOf(*command, "phase"));
    if (!phase) failCommand(*command, ", Invalid phase_handle!");

    const std::unique_ptr<char[]> fullName(VXC_GetPhaseName(phase));
    QString text = QString::asprintf("\nstatus of phase: %s\n", fullName ? fullName.get() : "");
    const char* constituents = VXC_GetPhaseConstituents(phase);
    text += QString::asprintf("constituents: %s\n", constituents ? constituents : "");
    text += QString::asprintf("mole-fraction in system: %.12g\n", VXC_GetPhaseAmount(phase));
    char* description = nullptr;
    const double defects = VXC_GetStructuralDefectFraction(phase, &description);
    text += QString::asprintf("structural defect density (site fraction): %.12g (%s)\n", description ? defects : 0.0,
                              description ? description : "*** invalid expression ***");

    text += QStringLiteral("phase flags:\n");
    const int flags = VXC_GetPhaseFlags(phase);
    if (flags == 0) text += QStringLiteral("*** none ***\n");
    for (const FlagLabel& flag : kFlagLabels)
        if (flags & flag.bit) text += QStringLiteral("   ") + QLatin1String(flag.label) + QLatin1Char('\n');

    text += QStringLiteral("constraints:\n");
    const int vacancy = VXC_GetVacancyIndex();
    for (int i = 0; i < VXC_GetNumElements(); ++i) {
        const char* element = VXC_GetElement(i);
        if (i == vacancy || !VXC_ExistsElementInPhase(phase, element)) continue;
        int kind = 0;
        double value = 0.0;
        VXC_GetElementStatusInPhase(phase, i, &kind, &value);
        if (kind < NoConstraint || kind > UFraction) failCommand(*command, ", Phasestatus ERROR!");
        text += QString::asprintf("   %-2s   ", element) + QLatin1String(kConstraintLabels[kind]);
        if (kind != NoConstraint) text += QString::asprintf("   %.12g", value);
        text += QLatin1Char('\n');
    }
    if (vx::io::Sink* sink = context.outputSink()) sink->print(vx::io::Message, text, vx::io::endl);
}

} // namespace

QStringList mole_suggester::suggest(const QString&, const QStringList&) const
{
    return phaseSuggestion(*this, [](void* phase) { return QString::number(VXC_GetPhaseAmount(phase), 'g', 6); });
}

QStringList struct_suggester::suggest(const QString&, const QStringList&) const
{
    return phaseSuggestion(*this, [](void* phase) {
        return QString::number(VXC_GetStructuralDefectFraction(phase, nullptr), 'g', 6);
    });
}

QStringList const_suggester::suggest(const QString&, const QStringList&) const
{
    // The interface's text is overwritten by its next call: copy at once.
    return phaseSuggestion(*this, [](void* phase) {
        const char* majors = VXC_GetPhaseMajorConstituents(phase, 1);
        return QString::fromUtf8(majors ? majors : "");
    });
}

QStringList c_n_p_c_s::suggest(const QString&, const QStringList&) const
{
    const Variable* own = variable();
    void* parent = own ? phaseNamed(textOf(*own, "parent-phase")) : nullptr;
    const char* constituents = parent ? VXC_GetPhaseConstituents(parent) : nullptr;
    if (!constituents) return {};
    return {QString::fromUtf8(constituents)};
}

std::shared_ptr<Command> change_phase_status()
{
    Command none(QStringLiteral("phase-constraints-none"));
    none.setExecuteFunction(clearElementConstraint);
    none << Variable(QStringLiteral("element")).setImmediate(true).setSuggester(elements_suggester());

    Command ortho(QStringLiteral("phase-constraints-ortho-equilibrium"));
    ortho.setExecuteFunction(setOrthoEquilibrium);

    OptionalSingleContainer basis;
    basis << Variable(QStringLiteral("basis-phase-name")).setImmediate(true).setSuggester(gibbs_all_phases_suggester());
    Command para(QStringLiteral("phase-constraints-para-equilibrium"));
    para.setExecuteFunction(setParaEquilibrium);
    para << basis;

    SequentialContainer constraintArguments;
    appendConstraintArguments(constraintArguments, false);
    Command constraint(QStringLiteral("phase-constraints"));
    constraint.setExecuteFunction(
            [](Coline*, Command* command, QStringList&, Context&) { constrainElement(*command); });
    constraint << constraintArguments;

    SequentialContainer withoutKeyword;
    appendConstraintArguments(withoutKeyword, true);

    OneOfContainer actions;
    actions << Variable(QStringLiteral("set-flag"))
                       .setSuggester(FixedValueSuggester(flagNames()))
                       .setTrigger([](QStringList&, Variable& variable) { changeFlag(variable, true); })
            // "genetic" names no flag: it is not offered.
            << Variable(QStringLiteral("clear-flag"))
                       .setSuggester(FixedValueSuggester(flagNames()))
                       .setTrigger([](QStringList&, Variable& variable) { changeFlag(variable, false); })
            << Variable(QStringLiteral("mole-fraction-of-phase")).setSuggester(mole_suggester()).setTrigger(setAmount)
            << Variable(QStringLiteral("site-fraction-of-structural-defects"))
                       .setSuggester(struct_suggester())
                       .setTrigger(setDefectFraction)
            << none << ortho << para << constraint
            << Variable(QStringLiteral("major-constituents"))
                       .setSuggester(const_suggester())
                       .setTrigger(setMajorConstituents)
            << withoutKeyword;

    SequentialContainer arguments;
    arguments << Variable(QStringLiteral("phase-name")).setImmediate(true).setSuggester(gibbs_all_phases_suggester())
              << actions;

    Command command(QStringLiteral("change-phase-status"));
    command << arguments;
    return std::shared_ptr<Command>(command.clone());
}

std::shared_ptr<Command> create_new_phase()
{
    SequentialContainer setArguments;
    setArguments << Variable(QStringLiteral("constituents")).setImmediate(true).setSuggester(c_n_p_c_s())
                 << Variable(QStringLiteral("phase-name")).setImmediate(true).setQuoted(true).setSuggester(
                            DefaultSuggester());
    Command compositionSet(QStringLiteral("composition-set"));
    compositionSet.setExecuteFunction(createCompositionSet);
    compositionSet << setArguments;

    OptionalSingleContainer alias;
    alias << Variable(QStringLiteral("alias-name")).setImmediate(true).setQuoted(true).setSuggester(DefaultSuggester());
    Command precipitate(QStringLiteral("precipitate"));
    precipitate.setExecuteFunction(createPrecipitate);
    precipitate << alias;

    OneOfContainer kinds;
    kinds << Command(QStringLiteral("equilibrium")).setExecuteFunction(createDerived<EquilibriumSet>)
          << compositionSet << precipitate
          << Command(QStringLiteral("scheil-solid")).setExecuteFunction(createDerived<ScheilSolid>)
          << Command(QStringLiteral("transformation-equilibrium"))
                     .setExecuteFunction(createDerived<TransformationEquilibrium>)
          << Command(QStringLiteral("transformation-solid")).setExecuteFunction(createDerived<TransformationSolid>);

    SequentialContainer arguments;
    arguments << Variable(QStringLiteral("parent-phase")).setImmediate(true).setSuggester(gibbs_all_phases_suggester())
              << kinds;

    Command command(QStringLiteral("create-new-phase"));
    command << arguments;
    return std::shared_ptr<Command>(command.clone());
}

std::shared_ptr<Command> remove_phase()
{
    OptionalSingleContainer force;
    force << Variable(QStringLiteral("force")).setSuggester(YesNoValueSuggester());
    SequentialContainer arguments;
    arguments << Variable(QStringLiteral("phase-name")).setSuggester(gibbs_all_phases_suggester()) << force;

    Command command(QStringLiteral("remove-phase"));
    command << arguments;
    command.setExecuteFunction(removePhase);
    return std::shared_ptr<Command>(command.clone());
}

std::shared_ptr<Command> list_phase_status()
{
    Command command(QStringLiteral("list-phase-status"));
    command << Variable(QStringLiteral("phase")).setImmediate(true).setSuggester(gibbs_all_phases_suggester());
    command.setExecuteFunction(listPhaseStatus);
    return std::shared_ptr<Command>(command.clone());
}

void setPhaseListRefresh(PhaseListRefresh refresh)
{
    phaseListRefresh = refresh;
}

} // namespace coline2::command
