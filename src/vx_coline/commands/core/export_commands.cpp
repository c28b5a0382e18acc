#include "commands/core/export_commands.h"

#include "commands/core/command_arguments.h"
#include "commands/core/command_support.h"
#include "commands/core/variable_commands.h"

#include "api/variable_buffer_exports.h"
#include "api/vx_core.h"
#include "io/category.h"
#include "io/print.h"
#include "io/sink.h"
#include "parser/Command.h"
#include "parser/Context.h"
#include "parser/FixedValueSuggester.h"
#include "parser/Variable.h"
#include "parser/container/OptionalSingleContainer.h"
#include "parser/container/SequentialContainer.h"

#include <QByteArray>
#include <QIODevice>

#include <vector>

namespace coline2::command {

namespace {

constexpr const char* kNoExportFile = ", ERROR! No export file!";
constexpr const char* kWriteFailed = ", ERROR! Writing export file!";
constexpr int kCoreBuffer = 0;
constexpr int kRegionBuffer = 3;

QString text(const Command& command, const char* name) { return argumentText(command, name); }

bool given(const Command& command, const char* name)
{
    const Variable* variable = commandArgument(command, name);
    return variable && variable->isSet();
}

// The names as the export takes them: 8-bit texts ending with a null entry;
// the texts live as long as the list.
class NameList
{
public:
    explicit NameList(const QStringList& names)
    {
        for (const QString& name : names) texts_.push_back(name.toLatin1());
        for (QByteArray& name : texts_) pointers_.push_back(name.constData());
        pointers_.push_back(nullptr);
    }
    const char* const* data() const { return pointers_.data(); }

private:
    std::vector<QByteArray> texts_;
    std::vector<const char*> pointers_;
};

void requireExportFile(const Command& command)
{
    if (VXC_GetExportFileName().isEmpty()) failCommand(command, kNoExportFile);
}

void openFile(Coline*, Command* command, QStringList&, Context&)
{
    const int mode = text(*command, "option").startsWith(QLatin1String("append")) ? QIODevice::Append
                                                                                   : QIODevice::Truncate;
    if (!VXC_OpenExportFile(text(*command, "file-name"), mode)) failCommand(*command, ", ERROR! Creating export file!");
}

void closeFile(Coline*, Command*, QStringList&, Context&) { VXC_CloseExportFile(); }

void listFile(Coline*, Command* command, QStringList&, Context& context)
{
    const QString name = VXC_GetExportFileName();
    if (name.isEmpty()) failCommand(*command, kNoExportFile);
    if (vx::io::Sink* sink = context.outputSink()) {
        sink->lockedWrite(vx::io::Message, QStringLiteral("current export file: ") + name);
        sink->lockedNewLine(vx::io::Message);
        sink->lockedNewLine(vx::io::Message);
    }
}

void fileVariables(Coline*, Command* command, QStringList&, Context&)
{
    const QByteArray format = text(*command, "format-string").toLatin1();
    if (!given(*command, "variable-name")) {
        const NameList none({});
        if (VXC_FileExportVariables(format.constData(), none.data()) == 0) failCommand(*command, kWriteFailed);
        return;
    }
    requireExportFile(*command);
    const NameList names(exportNames(QString::fromLatin1(format), text(*command, "variable-name")));
    const int result = VXC_FileExportVariables(format.constData(), names.data());
    if (result == 8) failCommand(*command, ", ERROR! Number of arguments and variables do not match.");
    if (result == 0) failCommand(*command, kWriteFailed);
}

void fileBuffer(const Command& command, int module)
{
    requireExportFile(command);
    const QByteArray format = text(command, "format-string").toLatin1();
    const NameList names(exportNames(QString::fromLatin1(format), text(command, "variable-name")));
    if (!VXC_FileExportBufferVariables(format.constData(), names.data(), module)) failCommand(command, kWriteFailed);
}

void fileCoreBuffer(Coline*, Command* command, QStringList&, Context&) { fileBuffer(*command, kCoreBuffer); }

void fileRegionBuffer(Coline*, Command* command, QStringList&, Context&) { fileBuffer(*command, kRegionBuffer); }

std::shared_ptr<Command> finished(Command& command, Command::Body body)
{
    command.setExecuteFunction(std::move(body));
    return std::shared_ptr<Command>(command.clone());
}

std::shared_ptr<Command> formatAndNames(const char* name, Command::Body body)
{
    SequentialContainer arguments;
    arguments << Variable(QStringLiteral("format-string")).setImmediate(true)
              << Variable(QStringLiteral("variable-name"))
                         .setImmediate(true)
                         .setQuoted(true)
                         .setSuggester(variable_suggester());
    Command command(QString::fromLatin1(name));
    command << arguments;
    return finished(command, std::move(body));
}

} // namespace

QStringList exportNames(const QString& format, const QString& names)
{
    int count = 0;
    VXC_GetNumVarArgs(format.toLatin1().constData(), &count);
    QStringList parts = names.split(QLatin1Char(' '), Qt::KeepEmptyParts);
    if (parts.size() > count) parts = parts.mid(0, count);
    return parts;
}

std::shared_ptr<Command> export_open_file()
{
    OptionalSingleContainer optional;
    optional << Variable(QStringLiteral("option"))
                        .setImmediate(true)
                        .setSuggester(FixedValueSuggester(QStringList{QStringLiteral("append"),
                                                                      QStringLiteral("overwrite")}));
    SequentialContainer arguments;
    arguments << Variable(QStringLiteral("file-name")).setImmediate(true) << optional;
    Command command(QStringLiteral("export-open-file"));
    command << arguments;
    return finished(command, openFile);
}

std::shared_ptr<Command> export_close_file()
{
    Command command(QStringLiteral("export-close-file"));
    return finished(command, closeFile);
}

std::shared_ptr<Command> export_list_file()
{
    Command command(QStringLiteral("export-list-file"));
    return finished(command, listFile);
}

std::shared_ptr<Command> export_file_variables()
{
    OptionalSingleContainer optional;
    optional << Variable(QStringLiteral("variable-name"))
                        .setImmediate(true)
                        .setQuoted(true)
                        .setSuggester(variable_suggester());
    SequentialContainer arguments;
    arguments << Variable(QStringLiteral("format-string")).setImmediate(true) << optional;
    Command command(QStringLiteral("export-file-variables"));
    command << arguments;
    return finished(command, fileVariables);
}

std::shared_ptr<Command> export_file_buffer() { return formatAndNames("export-file-buffer", fileCoreBuffer); }

std::shared_ptr<Command> export_file_region_buffer()
{
    return formatAndNames("export-file-region-buffer", fileRegionBuffer);
}

} // namespace coline2::command
