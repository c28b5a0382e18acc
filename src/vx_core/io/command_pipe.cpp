#include "io/command_pipe.h"

#include "app/app_services.h"
#include "common/Application.h"
#include "common/exceptions.h"
#include "io/buffer_sink.h"
#include "io/category.h"
#include "io/command_runner.h"
#include "io/pipe_buffer_sink.h"
#include "io/print.h"
#include "io/sink_manager.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QLocalSocket>
#include <QMetaObject>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QString>
#include <QThread>

#include <atomic>
#include <memory>
#include <optional>
#include <utility>

namespace vx::io {

namespace {

constexpr const char* kPipeSinkName = "PipeSink";
constexpr qsizetype kMaxModuleNameBytes = 1024;
// The engine's mode for a line typed by a user.
constexpr int kLineMode = 1;
constexpr const char* kBusyExitText =
    "*** error *** cannot close application while calculation is in progress";
constexpr const char* kDroppedText = "[... earlier output dropped ...]\n";

std::atomic<int>& waitMs()
{
    static std::atomic<int> value{30000};
    return value;
}

// Under the registry lock: the pipe sink, registered with every category when
// missing (also when someone removed it). Null when the name belongs to a
// sink that keeps no buffer.
BufferSink* findOrAddPipeSink(LockedSinkManager& registry)
{
    Sink* sink = registry->findSinkByName(kPipeSinkName);
    if (!sink) {
        sink = registry->addSink(new PipeBufferSink(kPipeSinkName));
        registry->addCategory(sink, AllCategories);
    }
    return dynamic_cast<BufferSink*>(sink);
}

bool ensurePipeSink()
{
    auto registry = SinkManager::instance();
    return findOrAddPipeSink(registry) != nullptr;
}

// Takes the output gathered since the last take and empties the sink in one
// step. The registry stays locked meanwhile, so the sink cannot be removed
// under us and the print layer, which delivers under the same lock, cannot
// add to it between reading and clearing.
std::optional<QString> takePipeOutput()
{
    auto registry = SinkManager::instance();
    BufferSink* sink = findOrAddPipeSink(registry);
    if (!sink) return std::nullopt;
    if (auto* pipe = dynamic_cast<PipeBufferSink*>(sink)) {
        PipeBufferSink::Output output = pipe->take();
        if (output.dropped) output.text.prepend(QString::fromLatin1(kDroppedText));
        return output.text;
    }
    // A plain buffer registered under the name by someone else.
    QString text;
    for (const QString& part : sink->texts()) text += part;
    sink->clear();
    return text;
}

QByteArray moduleNameMessage()
{
    QByteArray bytes = commandRunner().currentModuleName().toUtf8();
    bytes.append('\0');
    return bytes.left(kMaxModuleNameBytes);
}

QByteArray replyMessage(QString output)
{
    static const QRegularExpression lineFeeds(QStringLiteral("\n+"));
    output.replace(lineFeeds, QStringLiteral("\n"));
    QByteArray bytes = output.toUtf8();
    if (bytes.isEmpty()) bytes = QByteArrayLiteral("[No output].");
    return bytes.toBase64();
}

bool waitForData(QLocalSocket& socket)
{
    return socket.bytesAvailable() > 0 || socket.waitForReadyRead(commandPipeWaitMs());
}

// Runs on the engine's thread, where quitting cannot cut a calculation short.
bool quitUnlessBusy()
{
    if (vx::app::isBusy()) {
        print(Error, kBusyExitText, endl);
        return false;
    }
    QCoreApplication::quit();
    return true;
}

bool exitOnEngineThread(QObject& engineContext)
{
    if (engineContext.thread() == QThread::currentThread()) return quitUnlessBusy();
    bool quitting = false;
    QMetaObject::invokeMethod(
        &engineContext, [&quitting] { quitting = quitUnlessBusy(); },
        Qt::BlockingQueuedConnection);
    return quitting;
}

void runLine(ThreadedLineRunner& runner, const QString& line)
{
    try {
        runner.parse(line, kLineMode);
        print(Message, flush);
        QCoreApplication::processEvents();
        const LineOutcome result = runner.result();
        if (result.success && result.message.isEmpty())
            print(Message, flush);
        else if (!result.message.isEmpty())
            print(Error, result.message, flush);
        else
            print(Error, result.text, flush);
    } catch (const common::exc::ExceptionCollection& collection) {
        for (const common::exc::Exception* entry : collection.entries()) {
            const std::string message = entry->message();
            if (!message.empty() && message.back() == '\n')
                print(Error, message);
            else
                print(Error, message, endl);
        }
    } catch (const common::exc::Exception& error) {
        print(Error, error.message(), endl);
    }
}

} // namespace

Sink* addBufferSink(std::string name)
{
    auto registry = SinkManager::instance();
    return registry->addSink(new BufferSink(std::move(name)));
}

int commandPipeWaitMs()
{
    return waitMs().load(std::memory_order_relaxed);
}

void setCommandPipeWaitMs(int milliseconds)
{
    waitMs().store(milliseconds, std::memory_order_relaxed);
}

} // namespace vx::io

void serveCommandPipe(QLocalSocket* socket)
{
    using namespace vx::io;
    const auto closeSocket = qScopeGuard([socket] { socket->close(); });
    Application* const application = Application::instance();
    const CommandRunner& commands = commandRunner();
    if (!application || !commands.makeThreadedRunner || !commands.currentModuleName || !ensurePipeSink()) return;

    // Lines run on the application's thread, which owns the engine.
    const std::unique_ptr<ThreadedLineRunner> runner = commands.makeThreadedRunner(application->thread());

    while (socket->state() == QLocalSocket::ConnectedState) {
        socket->write(moduleNameMessage());
        socket->waitForBytesWritten(commandPipeWaitMs());
        if (socket->state() != QLocalSocket::ConnectedState) return;

        if (!waitForData(*socket)) return;
        const QByteArray input = socket->readAll();
        if (input.isEmpty()) return;
        const QString line = QString::fromUtf8(input);

        if (line.simplified() == QLatin1String("exit")) {
            if (exitOnEngineThread(*application)) return;
        } else {
            runLine(*runner, line);
        }

        const std::optional<QString> output = takePipeOutput();
        if (!output) return;
        socket->write(replyMessage(*output));
        socket->waitForBytesWritten(commandPipeWaitMs());

        // The acknowledgement; its value does not matter, nor does its absence.
        if (waitForData(*socket)) socket->read(1);
    }
}
