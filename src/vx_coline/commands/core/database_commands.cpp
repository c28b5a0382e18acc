#include "commands/core/database_commands.h"

#include "commands/command_guards.h"
#include "commands/core/command_support.h"

#include "api/vx_core.h"
#include "defaults/ModelDataCategory.h"
#include "defaults/ModelDataVariable.h"
#include "app/CVX_coreApp.h"
#include "io/category.h"
#include "io/print.h"
#include "io/sink.h"
#include "parser/Coline.h"
#include "parser/Command.h"
#include "parser/Context.h"
#include "parser/GrammarExceptions.h"
#include "parser/Variable.h"
#include "parser/container/ModuleContainer.h"
#include "parser/container/OneOfContainer.h"

#include <QDir>

#include <memory>
#include <vector>

namespace coline2::command {

namespace {

enum DatabaseKind { Thermodynamic = 1, Mobility = 2, Physical = 3 };

QStringList directoryFiles(int kind)
{
    static_cast<void>(Coline::instance()->currentContext());
    return suggestionDirectory(kind).entryList();
}

[[noreturn]] void failFunctor(const QString& message)
{
    throw common::exc::FunctorException(common::exc::kNotAvailable, common::exc::kNotAvailable, message);
}

QString fileNameOf(Command* command)
{
    const auto* variable = dynamic_cast<const Variable*>(command->find(QStringLiteral("file-name")));
    return variable ? variable->value().toQString() : QString();
}

bool openDatabase(const QString& name, int kind)
{
    return VXC_OpenDatabaseFile(name.toUtf8().constData(), kind, 0);
}

void openThermodynamic(Coline*, Command* command, QStringList&, Context&)
{
    const QString name = fileNameOf(command);
    if (!openDatabase(name, Thermodynamic))
        failFunctor(QStringLiteral("Can't read thermodynamic database '%1'").arg(name));
}

void readThermodynamic(Coline*, Command*, QStringList&, Context&)
{
    // The composition sets the database defines are created as well.
    if (!VXC_ReadDatabaseFile(Thermodynamic, 1, 0)) failFunctor(QStringLiteral("Can't read thermodyn database"));
}

void openAndRead(Command* command, int kind, const char* failure)
{
    const QString name = fileNameOf(command);
    if (!openDatabase(name, kind) || !VXC_ReadDatabaseFile(kind, 0, 0))
        failFunctor(QString::fromLatin1(failure).arg(name));
}

void readMobility(Coline*, Command* command, QStringList&, Context&)
{
    openAndRead(command, Mobility, "Can't read mobility database '%1'");
}

void readPhysical(Coline*, Command* command, QStringList&, Context&)
{
    openAndRead(command, Physical, "Can't read physical database '%1'");
}

void listEquilibriumDatabase(Command* command, Context& context)
{
    const QString file = QString::fromUtf8(VXC_GetOpenDatabaseFileChar(Thermodynamic));
    if (file.isEmpty()) failCommand(*command, ", No equilibrium database opened!");
    vx::io::Sink* sink = context.outputSink();
    if (!sink) return;
    using vx::io::endl;
    const int elements = VXC_GetNumDBElements(0);
    const int phases = VXC_GetNumDBPhases(0);
    sink->print(vx::io::Message, "equilibrium database file: ", file, endl);
    sink->print(vx::io::Message, "# of elements in database: ", elements, endl, endl);
    for (int i = 0; i < elements; ++i)
        sink->print(vx::io::Message, static_cast<const CVXDBElement*>(VXC_GetDBElement(i))->Name, endl);
    sink->print(vx::io::Message, endl);
    sink->print(vx::io::Message, "# of phases in database: ", phases, endl, endl);
    for (int i = 0; i < phases; ++i)
        sink->print(vx::io::Message, static_cast<const CVXDBPhase*>(VXC_GetDBPhase(i))->Name, endl);
}

void notImplemented(Context& context)
{
    if (vx::io::Sink* sink = context.outputSink())
        sink->print(vx::io::Message, " *** not yet implemented *** ", vx::io::endl);
}

void printDeprecation(const char* oldName, const char* newName)
{
    const QByteArray text = QStringLiteral("*** '%1' is deprecated. Consider using '%2' instead. ***")
                                    .arg(QLatin1String(oldName), QLatin1String(newName))
                                    .toUtf8();
    vx::io::print(vx::io::Error, text.constData(), vx::io::endl);
}

std::unique_ptr<Command> subCommand(const char* name, Command::Body body, bool deprecated)
{
    auto command = std::make_unique<Command>(QString::fromLatin1(name));
    command->setExecuteFunction(std::move(body));
    // Deprecated words are still accepted but not offered.
    if (deprecated) command->setCompactFormDisabled(true);
    return command;
}

void listDefaults(Coline*, Command*, QStringList&, Context& context)
{
    vx::io::Sink* sink = context.outputSink();
    if (!sink) return;
    using vx::io::endl;
    sink->print(vx::io::Message, "Defaults:", endl);
    // A host that only initialised the kernel has no tree yet: the listing is
    // then empty rather than a crash.
    const core::defaults::ItemModel& model = CVX_coreApp::instance().defaultsModel;
    if (model.hasData()) {
        // Last pushed comes out first: the children of a category appear
        // last row first, each row last column first.
        std::vector<const core::defaults::ModelDataNode*> stack{model.root()};
        while (!stack.empty()) {
            const core::defaults::ModelDataNode* node = stack.back();
            stack.pop_back();
            if (node->isVariable()) {
                const auto* variable = static_cast<const core::defaults::ModelDataVariable*>(node);
                sink->print(vx::io::Message, node->path(), " = ", variable->value().toString(), endl);
                continue;
            }
            sink->print(vx::io::Message, node->path(), endl);
            for (const auto& row : static_cast<const core::defaults::ModelDataCategory*>(node)->children())
                for (const auto& child : row) stack.push_back(child.get());
        }
    }
    sink->print(vx::io::Message, "[end]", endl);
}

void listModules(Coline* engine, Command*, QStringList&, Context& context)
{
    vx::io::Sink* sink = context.outputSink();
    if (!sink) return;
    QString text;
    const Coline* constEngine = engine ? engine : Coline::instance();
    for (const ModuleContainer* module : constEngine->modules(2147483647)) text += module->description(false) + '\n';
    text += '\n';
    sink->print(vx::io::Message, text);
}

std::shared_ptr<Command> finished(const Command& command)
{
    return std::shared_ptr<Command>(command.clone());
}

std::shared_ptr<Command> fileCommand(const char* name, Command::Body body, const ValueSuggester& suggester)
{
    Command command(QString::fromLatin1(name));
    command << Variable(QStringLiteral("file-name")).setImmediate(true).setSuggester(suggester);
    command.setExecuteFunction(std::move(body));
    return finished(command);
}

} // namespace

QStringList o_t_db_s::suggest(const QString&, const QStringList&) const
{
    return directoryFiles(Thermodynamic);
}

QStringList r_m_db_s::suggest(const QString&, const QStringList&) const
{
    return directoryFiles(Mobility);
}

QStringList r_p_db_s::suggest(const QString&, const QStringList&) const
{
    return directoryFiles(Physical);
}

std::shared_ptr<Command> open_thermodynamic_database()
{
    return fileCommand("open-thermodynamic-database", openThermodynamic, o_t_db_s());
}

std::shared_ptr<Command> read_thermodynamic_database()
{
    Command command(QStringLiteral("read-thermodynamic-database"));
    command.setExecuteFunction(readThermodynamic);
    return finished(command);
}

std::shared_ptr<Command> read_mobility_database()
{
    return fileCommand("read-mobility-database", readMobility, r_m_db_s());
}

std::shared_ptr<Command> read_physical_database()
{
    return fileCommand("read-physical-database", readPhysical, r_p_db_s());
}

std::shared_ptr<Command> list_database_contents()
{
    OneOfContainer listings;
    listings << *subCommand("equi-database-contents",
                           [](Coline*, Command* command, QStringList&, Context& context) {
                               printDeprecation("equi-database-contents", "equilibrium-database");
                               listEquilibriumDatabase(command, context);
                           },
                           true)
             << *subCommand("equilibrium-database",
                           [](Coline*, Command* command, QStringList&, Context& context) {
                               listEquilibriumDatabase(command, context);
                           },
                           false)
             << *subCommand("diff-database-contents",
                           [](Coline*, Command*, QStringList&, Context& context) {
                               printDeprecation("diff-database-contents", "diffusion-database");
                               notImplemented(context);
                           },
                           true)
             << *subCommand("diffusion-database",
                           [](Coline*, Command*, QStringList&, Context& context) { notImplemented(context); }, false)
             << *subCommand("phys-database-contents",
                           [](Coline*, Command*, QStringList&, Context& context) {
                               printDeprecation("phys-database-contents", "physical-database");
                               notImplemented(context);
                           },
                           true)
             << *subCommand("physical-database",
                           [](Coline*, Command*, QStringList&, Context& context) { notImplemented(context); }, false);
    Command command(QStringLiteral("list-database-contents"));
    command << listings;
    return finished(command);
}

std::shared_ptr<Command> list_defaults()
{
    Command command(QStringLiteral("list-defaults"));
    command.setExecuteFunction(listDefaults);
    return finished(command);
}

std::shared_ptr<Command> list_modules()
{
    Command command(QStringLiteral("list-modules"));
    command.setExecuteFunction(listModules).setExecuteIncomplete(true).setExecuteOnParse(true);
    return finished(command);
}

} // namespace coline2::command
