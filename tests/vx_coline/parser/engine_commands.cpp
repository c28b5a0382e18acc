#include "engine_commands.h"

#include "parser/Coline.h"
#include "parser/Variable.h"
#include "parser/container/OneOfContainer.h"
#include "parser/container/SequentialContainer.h"
#include "parser/register_commands.h"

#include "exceptions.h"

#include <stdexcept>

namespace coline2::test {

namespace {

using common::exc::kNotAvailable;

} // namespace

EngineRecord& engineRecord()
{
    static EngineRecord record;
    return record;
}

void fileTestCommands()
{
    registerCommands();
    static const bool filed = [] {
        Coline* engine = Coline::instance();
        const QString module = QStringLiteral("testing");

        Command probeCommand(QStringLiteral("probe"));
        probeCommand.setExecuteFunction(
            [](Coline*, Command*, QStringList& tokens, Context&) { engineRecord().probeTokens = tokens; });
        engine->addCommand(module, &probeCommand);

        Command needsTwo(QStringLiteral("needs-two"));
        SequentialContainer sequence;
        sequence << Variable(QStringLiteral("first")) << Variable(QStringLiteral("second"));
        needsTwo << sequence;
        needsTwo.setExecuteFunction([](Coline*, Command* command, QStringList&, Context&) {
            EngineRecord& record = engineRecord();
            record.twoValues.clear();
            for (const Variable* variable : command->variables()) record.twoValues << variable->value().toQString();
            ++record.twoRuns;
            record.bodyThread = QThread::currentThread();
        });
        engine->addCommand(module, &needsTwo);

        Command hook(QStringLiteral("hook"));
        hook.setExecuteFunction([](Coline*, Command*, QStringList&, Context&) {
            engineRecord().bodyThread = QThread::currentThread();
            if (engineRecord().hook) engineRecord().hook();
        });
        engine->addCommand(module, &hook);

        Command failOnParse(QStringLiteral("fail-on-parse"));
        failOnParse.setExecuteOnParse(true).setExecuteFunction([](Coline*, Command*, QStringList&, Context&) {
            throw common::exc::GeneralException(kNotAvailable, kNotAvailable, "broken grammar");
        });
        engine->addCommand(module, &failOnParse);

        Command failCommon(QStringLiteral("fail-common"));
        failCommon.setExecuteFunction([](Coline*, Command*, QStringList&, Context&) {
            throw common::exc::GeneralException(kNotAvailable, kNotAvailable,
                                                "Can not execute x, Gibbs system not linked");
        });
        engine->addCommand(module, &failCommon);

        Command failStd(QStringLiteral("fail-std"));
        failStd.setExecuteFunction(
            [](Coline*, Command*, QStringList&, Context&) { throw std::runtime_error("bad state"); });
        engine->addCommand(module, &failStd);

        const auto onParse = [](Command& command, bool incomplete) -> Command& {
            command.setExecuteOnParse(true).setExecuteIncomplete(incomplete);
            command.setExecuteFunction([](Coline*, Command* self, QStringList&, Context&) {
                QString entry = self->name;
                if (self->name == QLatin1String("run-with-value"))
                    entry += QLatin1Char('=') + self->variables().front()->value().toQString();
                engineRecord().onParseRuns << entry;
            });
            return command;
        };
        Command runBare(QStringLiteral("run-bare"));
        engine->addCommand(module, &onParse(runBare, true));
        Command runOnParse(QStringLiteral("run-on-parse"));
        engine->addCommand(module, &onParse(runOnParse, false));
        Command runA(QStringLiteral("run-a"));
        Command runB(QStringLiteral("run-b"));
        Command runOuter(QStringLiteral("run-outer"));
        onParse(runOuter, true) << (OneOfContainer() << onParse(runA, true) << onParse(runB, true));
        engine->addCommand(module, &runOuter);
        Command runWithValue(QStringLiteral("run-with-value"));
        onParse(runWithValue, true) << Variable(QStringLiteral("value"));
        engine->addCommand(module, &runWithValue);
        return true;
    }();
    (void)filed;
}

} // namespace coline2::test
