#include "parser/Coline.h"

#include "api/vx_core.h"
#include "io/category.h"
#include "io/forwarding_sink.h"
#include "io/sink.h"
#include "io/sink_manager.h"
#include "io/std_out_sink.h"
#include "legacy/CVXCommandLine.h"
#include "legacy/interpreter_flags.h"
#include "parser/Command.h"
#include "parser/Node.h"
#include "parser/ParsingException.h"
#include "parser/Tokenizer.h"
#include "parser/Variable.h"
#include "parser/container/ModuleContainer.h"
#include "parser/container/OneOfContainer.h"

#include "CaseInsensitiveFile.h"

#include <QByteArray>

#include <climits>
#include <string>
#include <utility>
#include <vector>

namespace coline2 {

namespace {

using common::exc::kNotAvailable;

const char* const kGuiSinkName = "GuiDefaultSink";
const char* const kFallbackSinkName = "FallbackStdOut";
const char* const kLineSinkName = "TemporarySinkForColine";

// The modules of which exactly one is active; every other module is always
// active.
const QStringList& switchableModules()
{
    static const QStringList names{QStringLiteral("core"), QStringLiteral("monte"), QStringLiteral("sim"),
                                   QStringLiteral("region")};
    return names;
}

bool isSwitchable(const QString& name)
{
    return switchableModules().contains(name);
}

int moduleCode(const QString& name)
{
    if (name == QLatin1String("core")) return 0;
    if (name == QLatin1String("sim")) return 1;
    if (name == QLatin1String("monte")) return 2;
    return 3;
}

[[noreturn]] void raiseEmptyStack()
{
    throw common::exc::StackEmptyException(kNotAvailable, kNotAvailable, "Stack is empty.");
}

// The sink a line writes to when the caller names none: the windowed
// program's console sink, else the first sink that takes messages, else a
// standard-output sink made for the purpose. The fallback gets Message,
// Warning and Error, so that a host without sinks still sees its output.
vx::io::Sink* chooseSink(vx::io::LockedSinkManager& registry)
{
    const std::vector<vx::io::Sink*> sinks = registry->sinksForCategory(vx::io::Message, true);
    if (sinks.empty()) {
        vx::io::Sink* fallback = registry->addSink(new vx::io::StdOutSink(kFallbackSinkName));
        registry->addCategory(fallback, vx::io::Message | vx::io::Warning | vx::io::Error);
        return fallback;
    }
    for (vx::io::Sink* sink : sinks)
        if (sink->name() == kGuiSinkName) return sink;
    return sinks.front();
}

// One "#" token: each "#" is one level of look-up, first among the string
// variables, then among the numeric ones. The token stays as it is when a
// level finds nothing.
QString substituteToken(const QString& token)
{
    const qsizetype levels = token.count(QLatin1Char('#'));
    QString name = token;
    name.remove(QLatin1Char('#'));
    bool failed = false;
    for (qsizetype level = 0; level < levels; ++level) {
        const QByteArray key = name.toLatin1();
        char* text = nullptr;
        double value = 0.0;
        const bool isString = VXC_GetVariableString(key.constData(), &text) != 0;
        const bool levelFailed = !isString && VXC_GetVariableValue(key.constData(), &value) == 0;
        failed = failed || levelFailed;
        const QString found = isString && text ? QString::fromLatin1(text) : QString();
        if (!found.isEmpty())
            name = found;
        else if (levelFailed)
            name = token;
        else
            name = QString::number(value, 'g', 6);
    }
    return failed ? token : name;
}

void writeError(vx::io::Sink* sink, const QString& position, const common::exc::Exception& error)
{
    if (position.isEmpty())
        sink->print(vx::io::Error, error.what(), vx::io::endl);
    else
        sink->print(vx::io::Error, position + QStringLiteral(": ") + QString::fromUtf8(error.what()), vx::io::endl);
}

} // namespace

Coline* Coline::instance()
{
    static Coline engine;
    return &engine;
}

Coline* Coline::instancePointer()
{
    return instance();
}

Coline::Coline()
    : root_(std::make_unique<OneOfContainer>())
    , currentModuleName_(QStringLiteral("core"))
{
    root_->setColine(this, true);
    setInput(nullptr);
}

Coline::~Coline() = default;

// ---- Grammar

OneOfContainer* Coline::root()
{
    return root_.get();
}

const OneOfContainer* Coline::root() const
{
    return root_.get();
}

void Coline::addCommand(const QString& module, Command* command)
{
    const auto findModule = [this, &module]() -> ModuleContainer* {
        for (Node* child : root_->children())
            if (child->name == module) return dynamic_cast<ModuleContainer*>(child);
        return nullptr;
    };
    ModuleContainer* container = findModule();
    if (!container) {
        root_->addChild(ModuleContainer(module));
        container = findModule();
    }
    container->setActive(true);
    container->add(*command);
    if (currentModuleName_.isEmpty() && module == QLatin1String("core")) currentModuleName_ = module;
    if (isSwitchable(module) && module != QLatin1String("core")) container->setActive(false);
}

QList<ModuleContainer*> Coline::modules(int /*maxDepth*/)
{
    QList<ModuleContainer*> result;
    for (Node* child : root_->children())
        if (child->isModule()) result.append(static_cast<ModuleContainer*>(child));
    return result;
}

QList<const ModuleContainer*> Coline::modules(int /*maxDepth*/) const
{
    QList<const ModuleContainer*> result;
    for (const Node* child : std::as_const(*root_).children())
        if (child->isModule()) result.append(static_cast<const ModuleContainer*>(child));
    return result;
}

bool Coline::accepts(const QString& text)
{
    return Node::acceptsText(currentNode(), text, nullptr);
}

// ---- Modules

bool Coline::useModule(const QString& name)
{
    if (!isSwitchable(name)) return false;
    bool found = false;
    for (ModuleContainer* module : modules(INT_MAX)) {
        if (module->name == name) {
            module->setActive(true);
            found = true;
        } else if (isSwitchable(module->name)) {
            module->setActive(false);
        }
    }
    if (!found) return false;
    currentModuleName_ = name;
    previousModuleCode_ = currentModuleCode_;
    currentModuleCode_ = moduleCode(name);
    VXCOL_UseModul(currentModuleCode_, currentModuleCode_);
    return true;
}

QString Coline::currentModule() const
{
    for (const ModuleContainer* module : modules(INT_MAX))
        if (module->isActive() && isSwitchable(module->name)) return module->name;
    return QString();
}

QString Coline::currentModuleName() const
{
    return currentModuleName_;
}

void Coline::setCurrentModuleName(QString name)
{
    currentModuleName_ = std::move(name);
}

QString Coline::prompt() const
{
    QString text = currentModuleName_ + QStringLiteral("$ ");
    QStringList active;
    for (const ModuleContainer* module : modules(INT_MAX))
        if (module->isActive()) active.append(module->name);
    if (active.size() == 1) text.prepend(active.front());
    if (!contexts_.empty() && contexts_.back().root()) text += contexts_.back().root()->commandString();
    return text;
}

// ---- Return values and the value history

QString Coline::returnValue(const QString& key) const
{
    const auto it = returnValues_.constFind(key);
    if (it == returnValues_.cend())
        throw common::exc::ReturnValueDoesNotExistException(kNotAvailable, kNotAvailable,
                                                            "Return value does not exist!");
    return it.value();
}

QString Coline::returnValue(const QString& key, bool* found) const
{
    const auto it = returnValues_.constFind(key);
    const bool present = it != returnValues_.cend();
    if (found) *found = present;
    return present ? it.value() : QString();
}

void Coline::setReturnValue(const QString& key, const QString& value)
{
    returnValues_.insert(key, value);
}

void Coline::setReturnValue(const Variable& variable)
{
    setReturnValue(variable.name, variable.value().toQString());
}

void Coline::recordValue(const QString& key, const QString& value)
{
    // In front of the values already stored under the key: newest first.
    valueHistory_.insert(valueHistory_.constFind(key), key, value);
}

void Coline::recordValue(const Node& node, const QString& value)
{
    recordValue(node.name, value);
}

QStringList Coline::recordedValues(const QString& key) const
{
    return valueHistory_.values(key);
}

// ---- Input, script stop, debugging, lists

void Coline::setSourcePosition(QString position)
{
    sourcePosition_ = std::move(position);
}

void Coline::setInput(Input* input)
{
    if (input == input_ && input) return;
    if (input_ != &standardInput_) delete input_;
    input_ = input ? input : &standardInput_;
}

void Coline::requestScriptStop()
{
    scriptStopRequested_ = true;
    legacy::setScriptStopRequested(true);
}

int Coline::runScript(const QFile& file)
{
    const QString name = common::CaseInsensitiveFile::resolvePath(file.fileName(), QString());
    const int result = CVXCommandLine::instance().RunScriptFile(name, true);
    legacy::setScriptStopRequested(false);
    return result;
}

void Coline::setDebugFlag(int bit, bool on)
{
    debugFlags_ = on ? (debugFlags_ | bit) : (debugFlags_ & ~bit);
}

void Coline::appendHistory(QString line)
{
    history_.append(std::move(line));
}

void Coline::setHistory(QStringList lines)
{
    history_ = std::move(lines);
}

// ---- The context stack

// A line writes through one registered forwarding sink, so that its quiet
// switch does not touch the sink it forwards to. The forwarder is replaced
// when the chosen sink changes (the old one may have left the registry);
// otherwise lines would write into nothing. The registry is locked only while
// the sink is chosen and wrapped: a line that held it while running would
// block every other thread that prints, and a body waiting for such a thread
// would never return.
vx::io::Sink* Coline::lineSink(vx::io::Sink* given)
{
    auto registry = vx::io::SinkManager::instance();
    vx::io::Sink* const chosen = given ? given : chooseSink(registry);
    if (dynamic_cast<vx::io::ForwardingSink*>(chosen)) return chosen;
    vx::io::Sink* registered = registry->findSinkByName(kLineSinkName);
    if (registered && registered == forwarder_ && chosen != forwardedTarget_) {
        registry->removeSink(registered);
        registered = nullptr;
    }
    if (!registered) {
        registered = registry->addSink(new vx::io::ForwardingSink(kLineSinkName, chosen));
        forwarder_ = registered;
        forwardedTarget_ = chosen;
    }
    return registered;
}

Context& Coline::topContext() const
{
    if (contexts_.empty()) raiseEmptyStack();
    return contexts_.back();
}

Context& Coline::currentContext()
{
    return topContext();
}

const Context& Coline::currentContext() const
{
    return topContext();
}

Node* Coline::currentNode()
{
    return topContext().callStackTop();
}

const Node* Coline::currentNode() const
{
    return topContext().callStackTop();
}

Node* Coline::currentRoot()
{
    return topContext().root();
}

const Node* Coline::currentRoot() const
{
    return topContext().root();
}

const QString& Coline::contextText() const
{
    return topContext().text();
}

void Coline::pushContext(Context context)
{
    contexts_.push_back(std::move(context));
}

void Coline::pushContext(const std::shared_ptr<Context>& context)
{
    contexts_.push_back(*context);
}

void Coline::popContext()
{
    if (contexts_.empty()) raiseEmptyStack();
    contexts_.pop_back();
}

void Coline::popContextIfAny()
{
    if (!contexts_.empty()) contexts_.pop_back();
}

void Coline::clearContexts()
{
    while (!contexts_.empty()) contexts_.pop_back();
}

void Coline::dropBaseContext()
{
    if (contexts_.empty()) raiseEmptyStack();
    for (std::size_t i = 0; i + 1 < contexts_.size(); ++i) contexts_[i] = contexts_[i + 1];
    contexts_.pop_back();
}

// ---- Running lines

void Coline::substituteVariables(QStringList& tokens)
{
    const QString& command = tokens.front();
    // The console string is sent as typed.
    if (command == QLatin1String("send-console-string") || command == QLatin1String("SEND_CONSOLE_STRING")) return;
    if (command == QLatin1String("set-variable-string") || command == QLatin1String("SET_VARIABLE_STRING"))
        for (QString& token : tokens) token.remove(QLatin1Char('"'));
    for (QString& token : tokens)
        if (token.contains(QLatin1Char('#'))) token = substituteToken(token);
}

ParseResult Coline::execute(QString line, int mode, vx::io::Sink* sink, bool parseOnly, bool splitAfterReference)
{
    vx::io::Sink* output = lineSink(sink);
    output->setEnabled((mode & kQuiet) == 0);
    QStringList tokens = tokenize(line, true);
    if (!tokens.isEmpty()) substituteVariables(tokens);
    return parseAndExecute(std::move(tokens), mode, output, parseOnly, splitAfterReference);
}

ParseResult Coline::parseAndExecute(QStringList tokens, int mode, vx::io::Sink* sink, bool parseOnly,
                                    bool splitAfterReference)
{
    vx::io::Sink* const output = lineSink(sink);
    tokens.removeIf([](const QString& token) { return token.isEmpty(); });
    const bool dryRun = (mode & kDryRun) != 0;

    // Lines write to the sink of the base context. A base context whose sink
    // has been replaced since (it left the registry, or the chosen sink
    // changed) is built again, so that no line writes through a sink that is
    // gone. Only between lines: a line under way keeps its contexts.
    if (contexts_.size() == 1 && contexts_.front().outputSink() != output) contexts_.pop_front();
    if (contexts_.empty()) {
        std::shared_ptr<Node> tree(root_->clone());
        contexts_.emplace_back(tree, output, QStringLiteral("context for ") + tokens.join(QLatin1Char(' ')),
                               parseOnly, splitAfterReference);
    }

    bool echo = true;
    if (!tokens.isEmpty() && tokens.front().startsWith(QLatin1Char('@'))) {
        tokens.front().remove(0, 1);
        // "@ command" hides the echo of the command that follows.
        if (tokens.front().isEmpty()) tokens.removeFirst();
        echo = false;
    }
    contexts_.back().setParseOnly(parseOnly);
    contexts_.back().setSplitAfterReference(splitAfterReference);

    ParseResult result(output);

    // A new command is parsed in a deep copy of the base context, so that what
    // it sets lands in a clone and not in the engine's grammar; a context
    // that a caller pushed to continue a command is parsed in directly.
    if (dryRun || contexts_.back().callStackSize() == 1) {
        try {
            Context working = contexts_.back().copy();
            contexts_.push_back(std::move(working));
        } catch (const common::exc::StackEmptyException& e) {
            throw common::exc::ParsingException(kNotAvailable, kNotAvailable,
                                                "No stack found when parsing '" +
                                                    tokens.join(QLatin1Char(' ')).toStdString() + "'! (" +
                                                    e.message() + ")");
        } catch (const common::exc::ElementNotInContextException& e) {
            throw common::exc::ParsingException(kNotAvailable, kNotAvailable,
                                                "No stack found when parsing '" +
                                                    tokens.join(QLatin1Char(' ')).toStdString() + "'! (" +
                                                    e.message() + ")");
        }
    }
    if (!echo) contexts_.back().disableEcho();

    QStringList rest;
    bool restPending = false;
    try {
        bool localFinished = false;
        do {
            Context& working = contexts_.back();
            Node* node = currentNode();
            if (splitAfterReference && node->isReference() && tokens.size() >= 2) {
                rest.append(tokens.mid(1));
                tokens = tokens.mid(0, 1);
                restPending = true;
            }
            ParseResult step = node->parse(tokens, working, dryRun, false);
            result.node = step.node;
            result.status = step.status;
            result.message = step.message;
            result.context = step.context;
            if (step.status == ParseResult::LocalParsingFinished) {
                localFinished = true;
            } else if (step.status == ParseResult::ParsingContinues) {
                working.callStackPush(step.node);
            } else if (step.status == ParseResult::NoMatch) {
                if (tokens.isEmpty()) break;
                // A finished command followed by words its grammar does not
                // take runs now; the words go to the node below it.
                if (step.node && step.node->isFinished()) {
                    if (step.node->isCommand() && !parseOnly) {
                        auto* command = static_cast<Command*>(step.node);
                        try {
                            command->execute(tokens, working);
                        } catch (const common::exc::Exception&) {
                            const Node* parent = command->parent();
                            throw common::exc::ParsingException(
                                kNotAvailable, kNotAvailable,
                                "error when trying to execute commmand '" + command->name.toStdString() +
                                    "' before parsing the remaining input at the parent ('" +
                                    (parent ? parent->name.toStdString() : std::string()) + "')");
                        }
                    }
                    working.callStackPop();
                    result.status = ParseResult::Ok;
                }
            }
        } while (!tokens.isEmpty() && result.status < ParseResult::NoMatch && !localFinished);
        result.unparsed = tokens;
    } catch (const common::exc::Exception& error) {
        clearContexts();
        writeError(output, sourcePosition_, error);
        throw;
    }

    result.context = contexts_.back();
    contexts_.pop_back();

    try {
        Context& context = result.context;
        if (!dryRun && result.status < ParseResult::NoMatch) {
            // Run the finished nodes from the top; the first unfinished one waits for more input.
            result.status = ParseResult::ParsingFinished;
            while (!context.callStackIsEmpty()) {
                Node* top = context.callStackTop();
                if (!top->isFinished()) {
                    result.node = top;
                    result.status = ParseResult::Ok;
                    break;
                }
                if (top->isCommand() && !parseOnly) static_cast<Command*>(top)->execute(tokens, context);
                context.callStackPop();
            }
        } else {
            // Name the innermost node that still lacks something.
            while (result.node && result.node->isFulfilled() && context.callStackSize() > 1 &&
                   context.callStackTop() == result.node) {
                context.callStackPop();
                result.node = context.callStackTop();
            }
        }

        if (restPending) {
            pushContext(result.context);
            ParseResult restResult = parseAndExecute(rest, mode, output, parseOnly, splitAfterReference);
            result.node = restResult.node;
            result.status = restResult.status;
            result.message = restResult.message;
            result.context = restResult.context;
            result.unparsed = restResult.unparsed;
        }
    } catch (const common::exc::Exception& error) {
        writeError(output, sourcePosition_, error);
        throw;
    }
    return result;
}

} // namespace coline2
