#include "commands/core/selection_commands.h"

#include "commands/core/command_support.h"
#include "commands/core/shared_suggesters.h"

#include "api/vx_core.h"
#include "database/CVXDBElement.h"
#include "database/CVXDBPhase.h"
#include "io/category.h"
#include "io/sink.h"
#include "parser/Coline.h"
#include "parser/Command.h"
#include "parser/Context.h"
#include "parser/Variable.h"

#include <QByteArray>

#include <memory>

namespace coline2::command {

namespace {

constexpr const char* kNoDatabase = ", No EQUDB loaded";
constexpr int kAdjustmentMode = 1250;
constexpr int kReferenceTakesDifference = 1;
constexpr int kScaleAllElements = 3;

const Variable& variableOf(const Command& command, const char* name)
{
    return *dynamic_cast<const Variable*>(command.find(QString::fromLatin1(name)));
}

QStringList splitAtBlanks(const QString& text)
{
    return text.split(QLatin1Char(' '), Qt::KeepEmptyParts, Qt::CaseSensitive);
}

void message(Context& context, const QString& text)
{
    if (vx::io::Sink* sink = context.outputSink()) sink->print(vx::io::Message, text, vx::io::endl);
}

// A name the selection cannot use is a failed calculation of the script: it
// goes on, but the run reports it.
void refused(Context& context, const QString& text)
{
    if (vx::io::Sink* sink = context.outputSink()) sink->print(vx::io::CalcError, text, vx::io::endl);
}

// One database record family as the selection commands see it.
struct Records
{
    const char* word; // "element " or "phase "
    int (*count)(int selectedOnly);
    int (*find)(const char* name);
    const char* (*name)(int index);
    bool (*selected)(int index);
};

const char* elementName(int index)
{
    return static_cast<const CVXDBElement*>(VXC_GetDBElement(index))->Name;
}

bool elementSelected(int index)
{
    return static_cast<const CVXDBElement*>(VXC_GetDBElement(index))->Selected != 0;
}

const char* phaseName(int index)
{
    return static_cast<const CVXDBPhase*>(VXC_GetDBPhase(index))->Name;
}

bool phaseSelected(int index)
{
    return static_cast<const CVXDBPhase*>(VXC_GetDBPhase(index))->Selected != 0;
}

constexpr Records kElements{"element ", VXC_GetNumDBElements, VXC_GetDBElementIndex, elementName, elementSelected};
constexpr Records kPhases{"phase ", VXC_GetNumDBPhases, VXC_GetDBPhaseIndex, phaseName, phaseSelected};

// Reports every name on its own line and goes on after a name it cannot use
// (reported as a calculation error).
void selectRecords(const Records& records, const QString& names, bool phases, Context& context)
{
    const QString word = QString::fromLatin1(records.word);
    for (const QString& part : splitAtBlanks(names)) {
        const int index = records.find(part.toUtf8().constData());
        if (index < 0) {
            refused(context, word + part + QStringLiteral(" not found"));
            continue;
        }
        const QString name = QString::fromLatin1(records.name(index));
        if (records.selected(index)) {
            message(context, word + name + QStringLiteral(" ignored"));
            continue;
        }
        if (!phases) {
            VXC_SelectDBElement(index, 1);
            message(context, word + name + QStringLiteral(" selected"));
        } else if (VXC_SelectDBPhase(index, 1)) {
            message(context, word + name + QStringLiteral(" selected"));
        } else {
            refused(context, word + name + QStringLiteral(" can not be selected!"));
        }
    }
}

// The database names that begin with the last word typed into the variable.
QStringList namesWithPrefix(const Records& records, const Variable* own, const char* variableName)
{
    static_cast<void>(Coline::instance()->currentContext());
    if (!VXC_IsFlagSet(kDatabaseOpen)) return {};
    const auto* variable = own ? dynamic_cast<const Variable*>(own->find(QString::fromLatin1(variableName))) : nullptr;
    const QString prefix = variable ? splitAtBlanks(variable->value().toQString()).last() : QString();
    QStringList names;
    const int count = records.count(0);
    for (int i = 0; i < count; ++i) {
        const QString name = QString::fromLatin1(records.name(i));
        if (name.startsWith(prefix, Qt::CaseInsensitive)) names << name;
    }
    return names;
}

void selectElements(Coline*, Command* command, QStringList&, Context& context)
{
    requireFlag(*command, kDatabaseOpen, kNoDatabase);
    selectRecords(kElements, variableOf(*command, "elements").value().toQString(), false, context);
}

void selectPhases(Coline*, Command* command, QStringList&, Context& context)
{
    requireFlag(*command, kDatabaseOpen, kNoDatabase);
    selectRecords(kPhases, variableOf(*command, "phases").value().toQString(), true, context);
}

void setReferenceElement(Coline*, Command* command, QStringList&, Context&)
{
    requireFlag(*command, kDatabaseOpen, kNoDatabase);
    const QByteArray name = variableOf(*command, "element").value().toQString().toUtf8();
    if (VXC_GetDBElementIndex(name.constData()) < 0) failCommand(*command, ", Invalid argument!");
    VXC_SetReferenceElement(VXC_GetElementIndex(name.constData()));
}

void adjustAllElements(Coline*, Command* command, QStringList&, Context&)
{
    requireFlag(*command, kDatabaseOpen, ", No equilibrium db loaded!");
    requireFlag(*command, kDatabaseRead, ", No equilibrium db read!");
    requireFlag(*command, kSystemLinked, ", Gibbs system not linked!");
    const bool all = variableOf(*command, "adjust-all-elements-expression").value() == QStringLiteral("yes");
    VXC_SetGlobalParameter(kAdjustmentMode, all ? kScaleAllElements : kReferenceTakesDifference);
}

void listSelectedElements(Coline*, Command* command, QStringList&, Context& context)
{
    requireFlag(*command, kDatabaseOpen, kNoDatabase);
    vx::io::Sink* sink = context.outputSink();
    if (!sink) return;
    const int selected = VXC_GetNumDBElements(1);
    const int all = VXC_GetNumDBElements(0);
    sink->print(vx::io::Message, "# of selected elements: ", selected, vx::io::endl);
    if (all > 0) {
        QStringList names;
        for (int i = 0; i < all; ++i)
            if (elementSelected(i)) names << QString::fromLatin1(elementName(i));
        sink->print(vx::io::Message, QStringLiteral("    ") + names.join(QStringLiteral(", ")));
    }
    sink->print(vx::io::Message, vx::io::endl);
}

void listSelectedPhases(Coline*, Command* command, QStringList&, Context& context)
{
    requireFlag(*command, kDatabaseOpen, kNoDatabase);
    QString text = QString::asprintf("\n# of selected phases: %d\n", VXC_GetNumDBPhases(1));
    int inRow = 0;
    const int all = VXC_GetNumDBPhases(0);
    for (int i = 0; i < all; ++i) {
        if (!phaseSelected(i)) continue;
        text += QString::asprintf("%-25s ", phaseName(i));
        if (++inRow == 3) {
            text += QLatin1Char('\n');
            inRow = 0;
        }
    }
    if (inRow > 0) text += QLatin1Char('\n');
    if (vx::io::Sink* sink = context.outputSink()) sink->print(vx::io::Message, text);
}

std::shared_ptr<Command> finished(const Command& command)
{
    return std::shared_ptr<Command>(command.clone());
}

// A command with one immediate variable.
std::shared_ptr<Command> withVariable(const char* name, Command::Body body, const char* variable,
                                      const ValueSuggester& suggester, bool quoted)
{
    Command command(QString::fromLatin1(name));
    command << Variable(QString::fromLatin1(variable)).setImmediate(true).setQuoted(quoted).setSuggester(suggester);
    command.setExecuteFunction(std::move(body));
    return finished(command);
}

} // namespace

QStringList se_f_s::suggest(const QString&, const QStringList&) const
{
    return namesWithPrefix(kElements, variable(), "elements");
}

QStringList se_ph_s::suggest(const QString&, const QStringList&) const
{
    return namesWithPrefix(kPhases, variable(), "phases");
}

QStringList reference_element_suggester::suggest(const QString&, const QStringList&) const
{
    static_cast<void>(Coline::instance()->currentContext());
    const int reference = VXC_GetReferenceElementIndex();
    const int count = VXC_GetNumElements();
    const QString current = reference >= 0 && reference < count ? QString::fromUtf8(VXC_GetElement(reference)) : QString();
    QStringList list{current + QStringLiteral("$( current reference element)$")};
    for (int i = 0; i < count; ++i) list << QString::fromUtf8(VXC_GetElement(i));
    return list;
}

std::shared_ptr<Command> select_elements()
{
    return withVariable("select-elements", selectElements, "elements", se_f_s(), true);
}

std::shared_ptr<Command> select_phases()
{
    return withVariable("select-phases", selectPhases, "phases", se_ph_s(), true);
}

std::shared_ptr<Command> set_reference_element()
{
    return withVariable("set-reference-element", setReferenceElement, "element", reference_element_suggester(), false);
}

std::shared_ptr<Command> adjust_all_elements()
{
    return withVariable("adjust-all-elements", adjustAllElements, "adjust-all-elements-expression", yes_no_suggester(),
                        false);
}

std::shared_ptr<Command> list_selected_elements()
{
    Command command(QStringLiteral("list-selected-elements"));
    command.setExecuteFunction(listSelectedElements);
    return finished(command);
}

std::shared_ptr<Command> list_selected_phases()
{
    Command command(QStringLiteral("list-selected-phases"));
    command.setExecuteFunction(listSelectedPhases).setExecuteIncomplete(true).setExecuteOnParse(true);
    return finished(command);
}

} // namespace coline2::command
