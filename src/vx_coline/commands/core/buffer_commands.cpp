#include "commands/core/buffer_commands.h"

#include "commands/core/command_arguments.h"
#include "commands/core/command_support.h"

#include "api/vx_core.h"
#include "io/category.h"
#include "io/sink.h"
#include "parser/Coline.h"
#include "parser/Command.h"
#include "parser/Context.h"
#include "parser/FixedValueSuggester.h"
#include "parser/ParseResult.h"
#include "parser/Variable.h"
#include "parser/container/OptionalSingleContainer.h"
#include "parser/container/SequentialContainer.h"

#include "kernel_helpers.h"

#include <QByteArray>

#include <climits>
#include <cmath>
#include <memory>
#include <string>

namespace coline2::command {

namespace {

constexpr const char* kNotLinked = ", Gibbs system not linked";
constexpr const char* kNoBuffer = ", ERROR! No buffer selected!";

QString text(const Command& command, const char* name) { return argumentText(command, name); }

void writeLine(Context& context, const QString& line)
{
    if (vx::io::Sink* sink = context.outputSink()) {
        sink->lockedWrite(vx::io::Message, line);
        sink->lockedNewLine(vx::io::Message);
    }
}

// The active buffer when it is one of the system's, else the failure.
int activeBuffer(const Command& command)
{
    const int buffer = VXC_GetActiveBufferHandle();
    if (buffer < 0 || buffer >= VXC_GetNumBuffers()) failCommand(command, kNoBuffer);
    return buffer;
}

QString activeBufferName()
{
    const int active = VXC_GetActiveBufferHandle();
    return active < 0 ? QString() : QString::fromLatin1(VXC_GetBufferName(active));
}

bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

void linked(const Command& command) { requireFlag(command, kSystemLinked, kNotLinked); }

void listBufferContents(Coline*, Command* command, QStringList&, Context& context)
{
    linked(*command);
    const int buffer = VXC_GetActiveBufferHandle();
    if (buffer < 0) failCommand(*command, ", Invalid line_handle!");
    const int lines = VXC_GetNumLinesInBuffer(buffer);
    if (lines < 1) failCommand(*command, ", Empty buffer!");
    writeLine(context, QStringLiteral("Index\tStepval\tcomment"));
    for (int i = 0; i < lines; ++i) {
        const std::unique_ptr<char[]> comment(VXC_GetBufferLineComment(buffer, i));
        const double step = VXC_GetBufferLineStepVal(buffer, i);
        const QString line = comment && *comment.get() ? QString::asprintf("%8d  %12g  %s\n", i, step, comment.get())
                                                       : QString::asprintf("%8d  %12g\n", i, step);
        writeLine(context, line);
    }
}

void listBuffers(Coline*, Command* command, QStringList&, Context& context)
{
    linked(*command);
    writeLine(context, QStringLiteral("available buffer(s):"));
    const QString active = activeBufferName();
    QString list;
    for (int i = 0; i < VXC_GetNumBuffers(); ++i) {
        const QString name = QString::fromLatin1(VXC_GetBufferName(i));
        list += (sameName(name, active) ? QStringLiteral(" * ") : QStringLiteral("   ")) + name + QLatin1Char('\n');
    }
    writeLine(context, list);
}

void listStates(Coline*, Command* command, QStringList&, Context& context)
{
    linked(*command);
    writeLine(context, QStringLiteral("available calculation states:"));
    const int active = VXC_GetActiveStateHandle();
    QString list;
    for (int i = 0; i < VXC_GetNumStates(); ++i)
        list += (i == active ? QStringLiteral(" * ") : QStringLiteral("   ")) + QString::fromLatin1(VXC_GetStateName(i)) +
                QLatin1Char('\n');
    writeLine(context, list);
}

void appendStateToBuffer(Coline*, Command* command, QStringList&, Context&)
{
    linked(*command);
    const int buffer = activeBuffer(*command);
    double value = 0.0;
    // A step value that does not evaluate is refused rather than stored as 0.
    if (!VXC_GetCalcVariable(text(*command, "x-value").toUtf8().constData(), &value, false, true))
        failCommand(*command, ", Invalid argument!");
    if (!VXC_StoreStateInBufferLine(buffer, value, "", 1)) failCommand(*command, ", ERROR! Saving buffer line!");
}

void clearBuffer(Coline* engine, Command* command, QStringList&, Context& context)
{
    linked(*command);
    const QString name = text(*command, "buffer-name");
    if (!name.isEmpty()) {
        Coline* coline = engine ? engine : Coline::instance();
        bool selected = false;
        try {
            selected = coline->execute(QStringLiteral("select-calc-buffer ") + name, 0, context.outputSink(), false,
                                       false)
                               .status == ParseResult::ParsingFinished;
        } catch (const common::exc::Exception&) {
            selected = false;
        }
        if (!selected) failCommand(*command, ", ERROR! No such buffer!");
    }
    const int buffer = VXC_GetBufferHandle(activeBufferName().toLatin1().constData(), 0);
    if (buffer < 0) failCommand(*command, kNoBuffer);
    VXC_ClearBufferContent(buffer);
}

void createBuffer(Coline*, Command* command, QStringList&, Context&)
{
    linked(*command);
    if (VXC_CreateNewBuffer(text(*command, "new-buffer-name").toLatin1().constData()) < 0)
        failCommand(*command, ", ERROR creating calc buffer!");
}

void createState(Coline*, Command* command, QStringList&, Context&)
{
    linked(*command);
    if (VXC_CreateNewState(text(*command, "new-state-name").toLatin1().constData()) < 0)
        failCommand(*command, ", ERROR creating calc state!");
}

void createNodeGroup(Coline*, Command* command, QStringList&, Context&)
{
    linked(*command);
    if (VXC_CreateNewNodeGroup(text(*command, "new-group-name").toLatin1().constData()) < 0)
        failCommand(*command, ", ERROR! Invalid argument");
}

void createCoreNode(Coline*, Command* command, QStringList&, Context&)
{
    linked(*command);
    int group = 0;
    if (!evaluateIndex(text(*command, "core-group-index"), group)) failCommand(*command, ", ERROR! Invalid expression!");
    if (group < 0 || group >= VXC_GetNumberOfNodeGroups()) failCommand(*command, ", ERROR! No such node group!");
    if (!VXC_CreateNewNode(group, text(*command, "new-node-name").toLatin1().constData()))
        failCommand(*command, ", ERROR! Invalid argument!");
}

void loadBufferState(Coline*, Command* command, QStringList&, Context&)
{
    linked(*command);
    const int buffer = activeBuffer(*command);
    const int lines = VXC_GetNumLinesInBuffer(buffer);
    if (lines < 1) failCommand(*command, ", ERROR! Buffer is empty!");
    int line = 0;
    if (!evaluateIndex(text(*command, "line-index"), line)) failCommand(*command, ", ERROR! Invalid index!");
    if (line == -1) line = lines - 1;
    if (line < 0 || line >= lines) failCommand(*command, ", ERROR! Invalid index!");
    if (!VXC_LoadStateFromBufferLine(buffer, line)) failCommand(*command, ", ERROR! Invalid buffer line!");
}

void renameBuffer(Coline*, Command* command, QStringList&, Context&)
{
    linked(*command);
    const int buffer = activeBuffer(*command);
    VXC_SetBufferName(buffer, text(*command, "new-buffer-name").toLatin1().constData());
}

void selectBuffer(Coline*, Command* command, QStringList&, Context&)
{
    linked(*command);
    const int buffer = VXC_GetBufferHandle(text(*command, "buffer-name").toLatin1().constData(), 1);
    if (buffer < 0) failCommand(*command, ", ERROR! No such buffer!");
    VXC_SelectBuffer(buffer);
}

std::shared_ptr<Command> finished(const char* name, Command::Body body)
{
    Command command(QString::fromLatin1(name));
    command.setExecuteFunction(std::move(body));
    return std::shared_ptr<Command>(command.clone());
}

std::shared_ptr<Command> withArgument(const char* name, Command::Body body, const Variable& argument)
{
    Command command(QString::fromLatin1(name));
    command << argument;
    command.setExecuteFunction(std::move(body));
    return std::shared_ptr<Command>(command.clone());
}

} // namespace

bool evaluateIndex(const QString& text, int& index)
{
    double value = 0.0;
    if (!VXC_GetCalcVariable(text.toUtf8().constData(), &value, false, true)) return false;
    const double cut = std::trunc(value);
    if (!std::isfinite(cut) || cut < static_cast<double>(INT_MIN) || cut > static_cast<double>(INT_MAX)) return false;
    index = static_cast<int>(cut);
    return true;
}

QStringList buffer_suggester::suggest(const QString&, const QStringList&) const
{
    static_cast<void>(Coline::instance()->currentContext());
    const QString active = activeBufferName();
    QStringList names;
    for (int i = 0; i < VXC_GetNumBuffers(); ++i) {
        const QString name = QString::fromLatin1(VXC_GetBufferName(i));
        names << (sameName(name, active) ? QStringLiteral("* $(active buffer)$") : name);
    }
    return names;
}

QStringList core_node_group_suggester::suggest(const QString&, const QStringList&) const
{
    static_cast<void>(Coline::instance()->currentContext());
    void* selected = VXC_GetSelectedNodeHandle();
    const int current = selected ? VXC_GetNodeGroupIndexFromHandle(selected) : -1;
    QStringList entries;
    for (int i = 0; i < VXC_GetNumberOfNodeGroups(); ++i) {
        QString entry = QString::number(i);
        const char* name = VXC_GetNodeGroupName(i);
        if (name && *name) entry += QStringLiteral(" $( ") + QString::fromLatin1(name) + QStringLiteral(" )$");
        if (i == current) entry += QStringLiteral(" $(current value)$");
        entries << entry;
    }
    return entries;
}

std::shared_ptr<Command> list_calculation_buffer_contents()
{
    return finished("list-calculation-buffer-contents|list-calc-buffer-contents", listBufferContents);
}

std::shared_ptr<Command> list_calculation_buffers()
{
    return finished("list-calculation-buffers|list-calc-buffers", listBuffers);
}

std::shared_ptr<Command> list_calculation_states()
{
    return finished("list-calculation-states|list-calc-states", listStates);
}

std::shared_ptr<Command> append_state_to_buffer()
{
    return withArgument("append-state-to-buffer", appendStateToBuffer,
                        Variable(QStringLiteral("x-value")).setImmediate(true));
}

std::shared_ptr<Command> clear_calculation_buffer()
{
    OptionalSingleContainer optional;
    optional << Variable(QStringLiteral("buffer-name")).setImmediate(true).setSuggester(buffer_suggester());
    Command command(QStringLiteral("clear-calculation-buffer|clear-calc-buffer"));
    command << optional;
    command.setExecuteFunction(clearBuffer);
    return std::shared_ptr<Command>(command.clone());
}

std::shared_ptr<Command> create_calculation_buffer()
{
    return withArgument("create-calculation-buffer|create-calc-buffer", createBuffer,
                        Variable(QStringLiteral("new-buffer-name")).setImmediate(true));
}

std::shared_ptr<Command> create_calculation_state()
{
    return withArgument("create-calculation-state|create-calc-state", createState,
                        Variable(QStringLiteral("new-state-name")).setImmediate(true));
}

std::shared_ptr<Command> create_node_group()
{
    return withArgument("create-node-group", createNodeGroup, Variable(QStringLiteral("new-group-name")).setImmediate(true));
}

std::shared_ptr<Command> create_core_node()
{
    SequentialContainer arguments;
    arguments << Variable(QStringLiteral("core-group-index|core-group-idx"))
                         .setImmediate(true)
                         .setSuggester(core_node_group_suggester())
              << Variable(QStringLiteral("new-node-name")).setImmediate(true);
    Command command(QStringLiteral("create-core-node"));
    command << arguments;
    command.setExecuteFunction(createCoreNode);
    return std::shared_ptr<Command>(command.clone());
}

std::shared_ptr<Command> load_buffer_state()
{
    return withArgument("load-buffer-state", loadBufferState,
                        Variable(QStringLiteral("line-index"))
                                .setImmediate(true)
                                .setSuggester(FixedValueSuggester(QStringLiteral("-1 $(for last)$"))));
}

std::shared_ptr<Command> rename_current_buffer()
{
    return withArgument("rename-current-buffer", renameBuffer,
                        Variable(QStringLiteral("new-buffer-name")).setImmediate(true).setRestOfLine(true));
}

std::shared_ptr<Command> select_calculation_buffer()
{
    return withArgument("select-calculation-buffer|select-calc-buffer", selectBuffer,
                        Variable(QStringLiteral("buffer-name")).setImmediate(true).setSuggester(buffer_suggester()));
}

} // namespace coline2::command
