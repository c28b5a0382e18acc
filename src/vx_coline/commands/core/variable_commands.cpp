#include "commands/core/variable_commands.h"

#include "commands/core/command_arguments.h"
#include "commands/core/command_support.h"

#include "api/vx_core.h"
#include "io/category.h"
#include "io/sink.h"
#include "parser/Coline.h"
#include "parser/Command.h"
#include "parser/Context.h"
#include "parser/Input.h"
#include "parser/TypeVerifiers.h"
#include "parser/Variable.h"
#include "parser/container/OptionalSingleContainer.h"
#include "parser/container/SequentialContainer.h"

#include "exceptions.h"

#include <QByteArray>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace coline2::command {

namespace {

// An argument the command's grammar always holds.
const Variable& argument(const Command& command, const char* name) { return *commandArgument(command, name); }

// The text of the named argument of the command that holds `own`; empty when
// there is none.
QString siblingText(const Variable* own, const char* name)
{
    const Node* node = own;
    while (node && !node->isCommand()) node = node->parent();
    return node ? argumentText(*static_cast<const Command*>(node), name) : QString();
}

QString sixDigits(double value) { return QString::asprintf("%g", value); }

// The value of a number, calculation variable or expression; false when the
// text does not evaluate.
bool evaluate(const QString& text, double& value)
{
    const QByteArray utf8 = text.toUtf8();
    return VXC_GetCalcVariable(utf8.constData(), &value, false, false);
}

void setVariable(const Command& command, const QString& name, const QString& valueText)
{
    double value = 0.0;
    if (!evaluate(valueText, value)) failCommand(command, ", Invalid argument!");
    if (!VXC_SetVariableValue(name.toUtf8().constData(), value)) failCommand(command, ", Error setting variable!");
}

void setVariableValue(Coline*, Command* command, QStringList&, Context&)
{
    setVariable(*command, argument(*command, "variable").value().toQString(),
                argument(*command, "value").value().toQString());
}

void setVariableString(Coline*, Command* command, QStringList&, Context&)
{
    QString text = argument(*command, "string").value().toQString();
    text.remove(QLatin1Char('"'));
    const std::string name = argument(*command, "variable").value().toStdString();
    if (!VXC_SetVariableString(name.c_str(), text.toUtf8().constData()))
        failCommand(*command, ", ERROR! String not set!");
}

void inputVariableValue(Coline* engine, Command* command, QStringList&, Context& context)
{
    const QString name = argument(*command, "variable").value().toQString();
    double current = 0.0;
    if (!VXC_GetVariableValue(name.toUtf8().constData(), &current)) current = 0.0;
    if (vx::io::Sink* sink = context.outputSink()) {
        sink->lockedWrite(vx::io::Message, argument(*command, "input-string").value().toQString() +
                                                   QLatin1Char('/') + sixDigits(current) + QLatin1Char('/'));
        sink->lockedNewLine(vx::io::Message);
    }
    Input* input = (engine ? engine : Coline::instance())->input();
    QString line = input ? input->readLine() : QString();
    // An empty answer, the end of the input included, keeps the value.
    if (line.trimmed().isEmpty()) line = sixDigits(current);
    setVariable(*command, name, line);
}

// n rounds for a word with n "#": a string variable's text becomes the next
// name, else a user variable's value (0 as the empty word); a name that is
// neither reports one error line per round.
QString expandHashes(const QString& word, vx::io::Sink* sink)
{
    const int rounds = static_cast<int>(word.count(QLatin1Char('#')));
    if (rounds == 0) return word;
    QString name = word;
    name.remove(QLatin1Char('#'));
    for (int round = 0; round < rounds; ++round) {
        const QByteArray key = name.toUtf8();
        char* text = nullptr;
        double value = 0.0;
        if (VXC_GetVariableString(key.constData(), &text)) {
            if (text && *text) {
                name = QString::fromUtf8(text);
                continue;
            }
        } else if (!VXC_GetVariableValue(key.constData(), &value)) {
            value = 0.0;
            if (sink) {
                sink->lockedWrite(vx::io::Error, QStringLiteral("ERROR with hashtags! No such variable!"));
                sink->lockedNewLine(vx::io::Error);
            }
        }
        name = value == 0.0 ? QString() : sixDigits(value);
    }
    return name;
}

void sendConsoleString(Coline*, Command* command, QStringList&, Context& context)
{
    QString text = argument(*command, "string").value().toQString();
    text.remove(QLatin1Char('"'));
    text.remove(QLatin1Char('\''));
    vx::io::Sink* sink = context.outputSink();
    if (!sink) return;
    if (text.isEmpty()) {
        sink->lockedWrite(vx::io::Message, QString());
        sink->lockedNewLine(vx::io::Message);
        return;
    }
    // Expanded first, so that the error lines of the "#" rule come before the text.
    QString line;
    for (const QString& word : text.split(QLatin1Char(' '), Qt::KeepEmptyParts))
        line += expandHashes(word, sink) + QLatin1Char(' ');
    sink->lockedNewLine(vx::io::Message);
    sink->lockedWrite(vx::io::Message, line);
}

void setFunctionExpression(Coline*, Command* command, QStringList&, Context&)
{
    const std::string name = argument(*command, "function").value().toStdString();
    const std::string expression = argument(*command, "expression").value().toStdString();
    if (VXC_SetFunctionData(name.c_str(), expression.c_str()) < 0)
        failCommand(*command, ", Function data was not set!");
}

void showExpression(Coline*, Command* command, QStringList&, Context& context)
{
    const QString text = argument(*command, "expression").value().toQString();
    static const QRegularExpression separators(QStringLiteral("[ \\t]+"));
    const QStringList words = text.split(separators, Qt::SkipEmptyParts);
    common::exc::ExceptionCollection failures(QStringLiteral("Multiple errors in show-expression"));
    vx::io::Sink* sink = context.outputSink();
    // Texts such as "send-console-string" leave their line open; each value
    // starts a line of its own.
    if (sink && sink->isLineOpen()) sink->lockedNewLine(vx::io::Message);
    for (const QString& word : words) {
        try {
            double value = 0.0;
            if (!evaluate(word, value)) {
                failures.add(common::exc::NoSuchVariableException(common::exc::kNotAvailable, common::exc::kNotAvailable,
                                                                  QStringLiteral("No variable named '%1'").arg(word)));
                continue;
            }
            if (sink) {
                sink->lockedWrite(vx::io::Message, QStringLiteral(" "));
                sink->lockedWrite(vx::io::Message, word);
                sink->lockedWrite(vx::io::Message, QLatin1Char('=') + expressionValueText(value));
                sink->lockedNewLine(vx::io::Message);
            }
        } catch (const common::exc::Exception& e) {
            failures.add(e);
        }
    }
    if (!failures.entries().empty()) throw failures;
}

// Counts the conversions of the format text just parsed and gives the line's
// own grammar one value argument "variable_<letter>_<i>" per conversion.
void addValueArguments(QStringList&, Variable& variable)
{
    const QString text = variable.value().toQString();
    static const QString letters = QStringLiteral("sdegf");
    int starts = 0;
    QString found;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool escaped = i > 0 && text[i - 1] == QLatin1Char('\\');
        if (text[i] != QLatin1Char('%') || escaped || i == text.size() - 1) continue;
        ++starts;
        qsizetype end = i + 1;
        while (end < text.size() && !letters.contains(text[end])) ++end;
        if (end == text.size()) break;
        found += text[end];
        i = end;
    }
    if (starts != found.size()) {
        throw common::exc::GeneralException(
                common::exc::kNotAvailable, common::exc::kNotAvailable,
                QStringLiteral("Missing or unknown format specifier: expected %1 specifiers, found %2")
                        .arg(starts)
                        .arg(found.size()));
    }
    Node* container = variable.parent();
    if (!container) return;
    for (qsizetype i = 0; i < found.size(); ++i) {
        Variable value(QStringLiteral("variable_%1_%2").arg(found[i]).arg(i));
        value.setImmediate(true);
        *container << value;
    }
}

void formatVariableString(Coline*, Command* command, QStringList&, Context&)
{
    const Node* arguments = command->children().isEmpty() ? nullptr : command->children().front();
    QList<const Variable*> variables;
    if (arguments)
        for (const Node* child : arguments->children())
            if (const auto* variable = dynamic_cast<const Variable*>(child)) variables << variable;
    if (variables.size() < 2) failCommand(*command, ", Invalid argument!");

    const std::string name = variables[0]->value().toStdString();
    QString format = variables[1]->value().toQString().trimmed();
    if (format.startsWith(QLatin1Char('"'))) format.remove(0, 1);
    if (format.endsWith(QLatin1Char('"'))) format.chop(1);
    const QByteArray formatText = format.toUtf8();

    std::vector<QByteArray> values;
    for (qsizetype i = 2; i < variables.size(); ++i) values.push_back(variables[i]->value().toQString().toUtf8());
    // Null entries up to the format's own count of '%' signs: the formatting
    // then sees exactly the values given and fails on a missing one.
    int signs = 0;
    VXC_GetNumVarArgs(formatText.constData(), &signs);
    std::vector<char*> pointers(std::max<size_t>(values.size(), static_cast<size_t>(signs)) + 1, nullptr);
    for (size_t i = 0; i < values.size(); ++i) pointers[i] = values[i].data();

    if (!VXC_FormatVariableString(formatText.constData(), pointers.data(), name.c_str())) {
        throw common::exc::GeneralException(
                common::exc::kNotAvailable, common::exc::kNotAvailable,
                QStringLiteral("Error formating variable '%1' with format string '%2' and the given values!")
                        .arg(QString::fromStdString(name), format));
    }
}

std::shared_ptr<Command> finished(Command& command, Command::Body body)
{
    command.setExecuteFunction(std::move(body));
    return std::shared_ptr<Command>(command.clone());
}

QStringList namesOf(int count, const char* (*name)(int))
{
    QStringList names;
    for (int i = 0; i < count; ++i)
        if (const char* text = name(i)) names << QString::fromLatin1(text);
    return names;
}

} // namespace

QString expressionValueText(double value)
{
    return std::fabs(value) < 100000.0 ? QString::asprintf("%.12g", value) : QString::asprintf("%.12e", value);
}

QStringList variable_suggester::suggest(const QString&, const QStringList&) const
{
    return namesOf(VXC_GetNumberOfVariables(), VXC_GetVariableName);
}

QStringList s_v_s_s::suggest(const QString&, const QStringList&) const
{
    return namesOf(VXC_GetNumberOfStringVariables(), VXC_GetStringVariableName);
}

QStringList s_v_s_s_s::suggest(const QString&, const QStringList&) const
{
    const QByteArray name = siblingText(variable(), "variable").toUtf8();
    if (!VXC_IsValidStringVariableName(name.constData())) {
        throw common::exc::GibbsError(common::exc::kNotAvailable, common::exc::kNotAvailable,
                                      QStringLiteral("Can not execute string, Invalid variable!"));
    }
    char* text = nullptr;
    if (!VXC_GetVariableString(name.constData(), &text) || !text || !*text) return {};
    return {QString::fromUtf8(text)};
}

QStringList s_f_e_f_s::suggest(const QString&, const QStringList&) const
{
    return namesOf(VXC_GetNumberOfFunctions(), VXC_GetFunctionName);
}

QStringList s_f_e_e_s::suggest(const QString&, const QStringList&) const
{
    const QByteArray name = siblingText(variable(), "function").toUtf8();
    char* expression = nullptr;
    if (!VXC_GetFunctionData(name.constData(), &expression, 0) || !expression || !*expression) return {};
    return {QString::fromLatin1(expression)};
}

std::shared_ptr<Command> set_variable_value()
{
    SequentialContainer arguments;
    arguments << Variable(QStringLiteral("variable")).setImmediate(true).setSuggester(variable_suggester()) << Variable(QStringLiteral("value")).setImmediate(true);
    Command command(QStringLiteral("set-variable-value"));
    command << arguments;
    return finished(command, setVariableValue);
}

std::shared_ptr<Command> set_variable_string()
{
    SequentialContainer arguments;
    arguments << Variable(QStringLiteral("variable")).setImmediate(true).setSuggester(s_v_s_s())
              << Variable(QStringLiteral("string")).setImmediate(true).setQuoted(true).setSuggester(s_v_s_s_s());
    Command command(QStringLiteral("set-variable-string"));
    command << arguments;
    return finished(command, setVariableString);
}

std::shared_ptr<Command> input_variable_value()
{
    SequentialContainer arguments;
    arguments << Variable(QStringLiteral("variable")).setImmediate(true).setSuggester(i_v_v_s()) << Variable(QStringLiteral("input-string")).setImmediate(true).setQuoted(true);
    Command command(QStringLiteral("input-variable-value"));
    command << arguments;
    return finished(command, inputVariableValue);
}

std::shared_ptr<Command> send_console_string()
{
    OptionalSingleContainer optional;
    optional << Variable(QStringLiteral("string")).setImmediate(true).setQuoted(true);
    Command command(QStringLiteral("send-console-string"));
    command << optional;
    return finished(command, sendConsoleString);
}

std::shared_ptr<Command> set_function_expression()
{
    SequentialContainer arguments;
    arguments << Variable(QStringLiteral("function")).setImmediate(true).setSuggester(s_f_e_f_s()) << Variable(QStringLiteral("expression")).setImmediate(true).setSuggester(s_f_e_e_s());
    Command command(QStringLiteral("set-function-expression"));
    command << arguments;
    return finished(command, setFunctionExpression);
}

std::shared_ptr<Command> show_expression()
{
    Command command(QStringLiteral("show-expression"));
    command << Variable(QStringLiteral("expression")).setImmediate(true).setRestOfLine(true).setVerifier(QStringTypeVerifier());
    return finished(command, showExpression);
}

std::shared_ptr<Command> format_variable_string()
{
    SequentialContainer arguments;
    arguments << Variable(QStringLiteral("variable")).setImmediate(true).setSuggester(f_v_s_s())
              << Variable(QStringLiteral("format-string")).setImmediate(true).setTrigger(addValueArguments);
    Command command(QStringLiteral("format-variable-string"));
    command << arguments;
    return finished(command, formatVariableString);
}

} // namespace coline2::command
