#include "commands/core/global_data_commands.h"

#include "commands/core/buffer_commands.h"
#include "commands/core/command_arguments.h"
#include "commands/core/command_support.h"

#include "api/variable_buffer_exports.h"
#include "api/vx_core.h"
#include "io/category.h"
#include "io/print.h"
#include "io/sink.h"
#include "parser/Command.h"
#include "parser/Context.h"
#include "parser/TypeVerifiers.h"
#include "parser/Variable.h"
#include "parser/container/SequentialContainer.h"

#include "exceptions.h"

#include <QByteArray>

namespace coline2::command {

namespace {

constexpr const char* kNotLinked = ", Gibbs system not linked";

// What the commands need of one kind of named global data.
struct Store
{
    const char* invalidName;
    int (*count)();
    void* (*handle)(int);
    int (*index)(const char*);
    const char* (*name)(void*);
    int (*exportTo)(void*, const char*);
    int (*importFrom)(void*, const char*);
};

constexpr Store kArrays{", Invalid array name!", VXC_GetNumberOfGlobalArrays, VXC_GetGlobalArrayHandle,
                        VXC_GetGlobalArrayIndex, VXC_GetGlobalArrayName, VXC_ExportGlobalArray,
                        VXC_ImportGlobalArray};
constexpr Store kTables{", Invalid table name!", VXC_GetNumberOfTables, VXC_GetTableHandle, VXC_GetTableIndex,
                        VXC_GetTableName, VXC_ExportGlobalTable, VXC_ImportGlobalTable};

QStringList namesOf(const Store& store)
{
    QStringList names;
    for (int i = 0; i < store.count(); ++i)
        if (const char* name = store.name(store.handle(i))) names << QString::fromLatin1(name);
    return names;
}

void linked(const Command& command) { requireFlag(command, kSystemLinked, kNotLinked); }

// The handle of the object the argument names; "::" names from a node's
// system are refused with `denied`.
void* lookUp(const Store& store, const Command& command, const char* argument, const char* denied)
{
    const int index = store.index(argumentText(command, argument).toLatin1().constData());
    if (index == -2) failCommand(command, denied);
    if (index < 0) failCommand(command, store.invalidName);
    void* handle = store.handle(index);
    if (!handle) failCommand(command, store.invalidName);
    return handle;
}

void* lookUp(const Store& store, const Command& command, const char* argument)
{
    return lookUp(store, command, argument, ", ERROR, global access denied!");
}

double evaluated(const Command& command, const char* argument)
{
    double value = 0.0;
    if (!VXC_GetCalcVariable(argumentText(command, argument).toUtf8().constData(), &value, false, true))
        failCommand(command, ", Invalid argument!");
    return value;
}

void writeNames(const Store& store, Context& context)
{
    vx::io::Sink* sink = context.outputSink();
    if (!sink) return;
    for (const QString& name : namesOf(store)) {
        sink->lockedWrite(vx::io::Message, name);
        sink->lockedNewLine(vx::io::Message);
    }
}

template <const Store& S>
void removeEntry(Coline*, Command* command, QStringList&, Context&)
{
    linked(*command);
    void* handle = lookUp(S, *command, &S == &kArrays ? "array-name" : "table-name");
    if (&S == &kArrays)
        VXC_RemoveGlobalArray(handle);
    else
        VXC_RemoveTable(handle);
}

template <const Store& S>
void exportEntry(Coline*, Command* command, QStringList&, Context&)
{
    linked(*command);
    void* handle = lookUp(S, *command, &S == &kArrays ? "array-name" : "table-name");
    if (!S.exportTo(handle, argumentText(*command, "file-name").toUtf8().constData()))
        failCommand(*command, ", Export failed!");
}

template <const Store& S>
void importEntry(Coline*, Command* command, QStringList&, Context&)
{
    linked(*command);
    void* handle = lookUp(S, *command, &S == &kArrays ? "array-name" : "table-name");
    if (!S.importFrom(handle, argumentText(*command, "file-name").toUtf8().constData()))
        failCommand(*command, ", Import failed!");
}

void createArray(Coline*, Command* command, QStringList&, Context&)
{
    linked(*command);
    if (VXC_CreateNewGlobalArray(argumentText(*command, "new-array-name").toLatin1().constData()) < 0)
        failCommand(*command, ", Error creating new array!");
}

void createTable(Coline*, Command* command, QStringList&, Context&)
{
    linked(*command);
    if (VXC_CreateNewTable(argumentText(*command, "new-table-name").toLatin1().constData()) < 0)
        failCommand(*command, ", Error creating new table!");
}

void listArrays(Coline*, Command* command, QStringList&, Context& context)
{
    linked(*command);
    writeNames(kArrays, context);
}

void listTables(Coline*, Command*, QStringList&, Context& context) { writeNames(kTables, context); }

void listArrayContents(Coline*, Command* command, QStringList&, Context& context)
{
    linked(*command);
    void* array = lookUp(kArrays, *command, "array", ", Global access denied!");
    vx::io::Sink* sink = context.outputSink();
    if (!sink) return;
    const int rows = VXC_GetNumberOfGlobalArrayRows(array);
    const int cols = VXC_GetNumberOfGlobalArrayCols(array);
    sink->lockedWrite(vx::io::Message, QStringLiteral("global array name: %1 / %2 rows and %3 cols")
                                               .arg(QString::fromLatin1(VXC_GetGlobalArrayName(array)))
                                               .arg(rows)
                                               .arg(cols));
    sink->lockedNewLine(vx::io::Message);
    if (cols > 100) {
        sink->lockedWrite(vx::io::Warning, QStringLiteral("*** cannot print data. number of cols exceeds 100 ***"));
        sink->lockedNewLine(vx::io::Warning);
        sink->lockedWrite(vx::io::Message, QStringLiteral("\n"));
        return;
    }
    QString text;
    for (int row = 0; row < rows; ++row) {
        text += QLatin1Char('\n');
        for (int col = 0; col < cols; ++col)
            text += QString::asprintf("%12.12e\t", VXC_GetGlobalArrayValue(array, row, col));
    }
    text += QLatin1Char('\n');
    sink->lockedWrite(vx::io::Message, text);
}

void listTableContents(Coline*, Command* command, QStringList&, Context& context)
{
    linked(*command);
    void* table = lookUp(kTables, *command, "table", ", Global access denied!");
    vx::io::Sink* sink = context.outputSink();
    if (!sink) return;
    const int records = VXC_GetNumberOfTableRecords(table);
    sink->lockedWrite(vx::io::Message, QStringLiteral("number of entries in table %1: %2")
                                               .arg(QString::fromLatin1(VXC_GetTableName(table)))
                                               .arg(records));
    sink->lockedNewLine(vx::io::Message);
    QString text;
    for (int i = 0; i < records; ++i) {
        double x = 0.0;
        double y = 0.0;
        VXC_GetTableRecord(table, i, &x, &y);
        text += QString::asprintf("  %d\t%12.8g\t%12.8g\n", i, x, y);
    }
    sink->lockedWrite(vx::io::Message, text);
    sink->lockedNewLine(vx::io::Message);
}

// Row and column must be int indices of an array that stays within its cell
// limit; anything else is refused before the array changes.
void setArrayEntry(const Command& command, const char* valueArgument)
{
    linked(command);
    void* array = lookUp(kArrays, command, "array-name");
    int row = 0;
    int col = 0;
    if (!evaluateIndex(argumentText(command, "row"), row) || !evaluateIndex(argumentText(command, "col"), col))
        failCommand(command, ", Invalid argument!");
    const double value = evaluated(command, valueArgument);
    if (!vx::api::globalArrayCellAllowed(VXC_GetNumberOfGlobalArrayRows(array), VXC_GetNumberOfGlobalArrayCols(array),
                                         row, col))
        failCommand(command, ", Invalid argument!");
    VXC_SetGlobalArrayValue(array, row, col, value);
}

void setArrayEntryBody(Coline*, Command* command, QStringList&, Context&) { setArrayEntry(*command, "value"); }

void setGlobalArrayValueBody(Coline*, Command* command, QStringList&, Context&)
{
    vx::io::print(vx::io::Error,
                  "*** 'set-global-array-value' is deprecated. Consider using 'set-array-entry' instead. ***",
                  vx::io::endl);
    setArrayEntry(*command, "cell");
}

void tableEntry(Coline*, Command* command, QStringList&, Context&)
{
    linked(*command);
    void* table = lookUp(kTables, *command, "table-name");
    const double x = evaluated(*command, "x-value");
    const double y = evaluated(*command, "y-value");
    VXC_AddTableRecord(table, x, y, command->name == QLatin1String("set-table-entry") ? 1 : 0);
}

std::shared_ptr<Command> finished(Command& command, Command::Body body)
{
    command.setExecuteFunction(std::move(body));
    return std::shared_ptr<Command>(command.clone());
}

std::shared_ptr<Command> oneArgument(const char* name, Command::Body body, const Variable& argument)
{
    Command command(QString::fromLatin1(name));
    command << argument;
    return finished(command, std::move(body));
}

std::shared_ptr<Command> nameAndFile(const char* name, Command::Body body, const char* nameArgument,
                                     const ValueSuggester& suggester)
{
    SequentialContainer arguments;
    arguments << Variable(QString::fromLatin1(nameArgument)).setImmediate(true).setSuggester(suggester)
              << Variable(QStringLiteral("file-name")).setImmediate(true);
    Command command(QString::fromLatin1(name));
    command << arguments;
    return finished(command, std::move(body));
}

std::shared_ptr<Command> arrayEntry(const char* name, Command::Body body, const char* valueArgument)
{
    SequentialContainer arguments;
    arguments << Variable(QStringLiteral("array-name")).setImmediate(true).setSuggester(s_gl_a_v_s())
              << Variable(QStringLiteral("row")).setImmediate(true).setSuggester(zero_s())
              << Variable(QStringLiteral("col")).setImmediate(true).setSuggester(zero_s())
              << Variable(QString::fromLatin1(valueArgument)).setImmediate(true).setSuggester(zero_s());
    Command command(QString::fromLatin1(name));
    command << arguments;
    return finished(command, std::move(body));
}

} // namespace

QStringList array_names_suggester::suggest(const QString&, const QStringList&) const { return namesOf(kArrays); }

QStringList s_gl_a_v_s::suggest(const QString&, const QStringList&) const
{
    const QStringList names = namesOf(kArrays);
    return names.isEmpty() ? QStringList{QStringLiteral("any array available")} : names;
}

QStringList zero_s::suggest(const QString&, const QStringList&) const { return {QStringLiteral("0")}; }

QStringList table_names_suggester::suggest(const QString&, const QStringList&) const { return namesOf(kTables); }

QStringList r_gl_t_s::suggest(const QString& input, const QStringList& previous) const
{
    if (!VXC_IsFlagSet(kSystemLinked)) {
        const QString name = variable() ? variable()->name : QStringLiteral("table-name");
        throw common::exc::GibbsError(common::exc::kNotAvailable, common::exc::kNotAvailable,
                                      QStringLiteral("Can not execute ") + name + QLatin1String(kNotLinked));
    }
    return table_names_suggester::suggest(input, previous);
}

std::shared_ptr<Command> create_global_array()
{
    return oneArgument("create-global-array", createArray, Variable(QStringLiteral("new-array-name")).setImmediate(true));
}

std::shared_ptr<Command> remove_global_array()
{
    return oneArgument("remove-global-array", removeEntry<kArrays>,
                       Variable(QStringLiteral("array-name")).setImmediate(true).setSuggester(r_gl_a_s()));
}

std::shared_ptr<Command> export_global_array()
{
    return nameAndFile("export-global-array", exportEntry<kArrays>, "array-name", e_gl_a_s());
}

std::shared_ptr<Command> import_global_array()
{
    return nameAndFile("import-global-array", importEntry<kArrays>, "array-name", i_gl_a_s());
}

std::shared_ptr<Command> list_global_arrays()
{
    Command command(QStringLiteral("list-global-arrays"));
    return finished(command, listArrays);
}

std::shared_ptr<Command> list_array_contents()
{
    return oneArgument(
            "list-array-contents", listArrayContents,
            Variable(QStringLiteral("array")).setImmediate(true).setSuggester(l_a_c_s()).setVerifier(SuggestionVerifier()));
}

std::shared_ptr<Command> set_array_entry() { return arrayEntry("set-array-entry", setArrayEntryBody, "value"); }

std::shared_ptr<Command> set_global_array_value()
{
    std::shared_ptr<Command> command = arrayEntry("set-global-array-value", setGlobalArrayValueBody, "cell");
    command->setCompactFormDisabled(true);
    return command;
}

std::shared_ptr<Command> create_global_table()
{
    return oneArgument("create-global-table", createTable, Variable(QStringLiteral("new-table-name")).setImmediate(true));
}

std::shared_ptr<Command> remove_global_table()
{
    return oneArgument("remove-global-table", removeEntry<kTables>,
                       Variable(QStringLiteral("table-name")).setImmediate(true).setSuggester(r_gl_t_s()));
}

std::shared_ptr<Command> export_global_table()
{
    return nameAndFile("export-global-table", exportEntry<kTables>, "table-name", e_gl_t_s());
}

std::shared_ptr<Command> import_global_table()
{
    return nameAndFile("import-global-table", importEntry<kTables>, "table-name", i_gl_t_s());
}

std::shared_ptr<Command> list_global_tables()
{
    Command command(QStringLiteral("list-global-tables"));
    return finished(command, listTables);
}

std::shared_ptr<Command> list_table_contents()
{
    return oneArgument(
            "list-table-contents", listTableContents,
            Variable(QStringLiteral("table")).setImmediate(true).setSuggester(l_t_c_s()).setVerifier(SuggestionVerifier()));
}

std::shared_ptr<Command> add_table_entry()
{
    SequentialContainer arguments;
    arguments << Variable(QStringLiteral("table-name")).setImmediate(true).setSuggester(s_gl_t_e_s())
              << Variable(QStringLiteral("x-value")).setImmediate(true)
              << Variable(QStringLiteral("y-value")).setImmediate(true);
    Command command(QStringLiteral("add-table-entry"));
    command << arguments;
    return finished(command, tableEntry);
}

std::shared_ptr<Command> set_table_entry()
{
    // The same grammar and body; the body tells the two apart by the name.
    std::shared_ptr<Command> command = add_table_entry();
    command->name = QStringLiteral("set-table-entry");
    return std::shared_ptr<Command>(command->clone());
}

} // namespace coline2::command
