#include "commands/core/listing_commands.h"

#include "commands/core/command_support.h"

#include "api/vx_core.h"
#include "app/CVX_coreApp.h"
#include "io/category.h"
#include "io/sink.h"
#include "parser/Command.h"
#include "parser/Context.h"
#include "parser/GrammarExceptions.h"

#include <QByteArray>
#include <QLocale>
#include <QRegularExpression>

#include <cstdio>
#include <string>

namespace coline2::command {

namespace {

// Where the placeholder of argument n stands and which conversion it holds.
struct Placeholder
{
    qsizetype start = 0; // the "[%"
    qsizetype end = 0;   // the "]"
    QString conversion;
};

Placeholder findPlaceholder(const QString& format, int n)
{
    const auto fail = [n](const QString& what) {
        throw common::exc::InvalidFormatStringIdx(common::exc::kNotAvailable, common::exc::kNotAvailable,
                                                  QStringLiteral("Invalid format index '%1': ").arg(n) + what);
    };
    Placeholder p;
    p.start = format.indexOf(QStringLiteral("[%") + QString::number(n) + QLatin1Char(':'));
    if (p.start < 0) fail(QStringLiteral("Not found in format string."));
    const qsizetype colon = format.indexOf(QLatin1Char(':'), p.start);
    if (colon < 0) fail(QStringLiteral("Missing ':' in format string after position %1.").arg(p.start));
    const qsizetype percent = format.indexOf(QLatin1Char('%'), colon);
    if (percent < 0) fail(QStringLiteral("Missing format specification in string after position %1.").arg(colon));
    p.end = format.indexOf(QLatin1Char(']'), percent);
    if (p.end < 0)
        fail(QStringLiteral("Expected format specification terminator ']' in string after position %1.").arg(percent));
    p.conversion = format.mid(percent, p.end - percent);
    return p;
}

// Only a single conversion of the value's own kind reaches printf; anything
// else would read an argument that is not there.
bool fits(const QString& conversion, const char* letters)
{
    static const QRegularExpression shape(QStringLiteral("^%[-+ #0]*\\d*(\\.\\d+)?([a-zA-Z])$"));
    const QRegularExpressionMatch match = shape.match(conversion);
    return match.hasMatch() && std::string(letters).find(match.captured(2).toLatin1().at(0)) != std::string::npos;
}

template <class Value>
QString fill(const QString& format, int n, const char* letters, Value value, const QString& shown)
{
    const Placeholder p = findPlaceholder(format, n);
    if (!fits(p.conversion, letters)) {
        throw common::exc::InvalidFormatString(
                common::exc::kNotAvailable, common::exc::kNotAvailable,
                QStringLiteral("Invalid format string '%1' for argument '%2'.").arg(p.conversion, shown));
    }
    const QByteArray conversion = p.conversion.toUtf8();
    const int size = std::snprintf(nullptr, 0, conversion.constData(), value);
    QByteArray text(size < 0 ? 0 : size, '\0');
    if (size > 0) std::snprintf(text.data(), static_cast<size_t>(size) + 1, conversion.constData(), value);
    QString result = format;
    result.replace(p.start, p.end - p.start + 1, QString::fromUtf8(text));
    return result;
}

void write(Context& context, const QString& text)
{
    if (vx::io::Sink* sink = context.outputSink()) sink->lockedWrite(vx::io::Message, text);
}

void newLine(Context& context)
{
    if (vx::io::Sink* sink = context.outputSink()) sink->lockedNewLine(vx::io::Message);
}

void listAllFunctions(Coline*, Command*, QStringList&, Context& context)
{
    const int count = VXC_GetNumberOfFunctions();
    if (count == 0) {
        write(context, QStringLiteral("no functions defined."));
        newLine(context);
        return;
    }
    write(context, QStringLiteral("name                         current value      expression"));
    newLine(context);
    for (int i = 0; i < count; ++i) {
        char* name = nullptr;
        char* expression = nullptr;
        if (!VXC_GetFunctionDataIndex(i, &name, &expression)) continue;
        double value = 0.0;
        VXC_GetFunctionValue(i, &value);
        QString line = QStringLiteral("  [%1:%-25s]  [%2:%8.8e]    [%3:%s]\n");
        line = argIndexed(line, 1, QString::fromLatin1(name ? name : ""));
        line = argIndexed(line, 2, value);
        line = argIndexed(line, 3, QString::fromLatin1(expression ? expression : ""));
        write(context, line);
    }
    newLine(context);
}

void listAllStringVariables(Coline*, Command*, QStringList&, Context& context)
{
    const int count = VXC_GetNumberOfStringVariables();
    if (count == 0) {
        write(context, QStringLiteral("no variables set."));
        newLine(context);
        return;
    }
    write(context, QStringLiteral("name                          current string"));
    newLine(context);
    for (int i = 0; i < count; ++i) {
        const char* name = VXC_GetStringVariableName(i);
        char* text = nullptr;
        if (!name || !VXC_GetVariableString(name, &text)) continue;
        QString line = QStringLiteral("[%1:%-25s]\t[%2:%s]\n");
        line = argIndexed(line, 1, QString::fromLatin1(name));
        line = argIndexed(line, 2, QString::fromLatin1(text ? text : ""));
        write(context, line);
    }
}

void listAllVariables(Coline*, Command*, QStringList&, Context& context)
{
    const int count = VXC_GetNumberOfVariables();
    if (count == 0) {
        write(context, QStringLiteral("no variables set"));
        newLine(context);
        return;
    }
    write(context, QStringLiteral("name                          current value"));
    newLine(context);
    QString text;
    for (int i = 0; i < count; ++i) {
        const char* name = VXC_GetVariableName(i);
        double value = 0.0;
        if (!name) continue;
        VXC_GetVariableValue(name, &value);
        text += QString::asprintf("  %-25s\t%.12g\n", name, value);
    }
    write(context, text);
    if (vx::io::Sink* sink = context.outputSink()) sink->lockedFlush(vx::io::Message);
}

struct InternalLine
{
    const char* format;
    const char* variable;
    bool integer;
};

constexpr InternalLine kInternalLines[] = {
        {"vantrel_version           %d\n", "vantrel_version", true},
        {"is_gui_version            %d\n", "is_gui_version", true},
        {"test_result               %g\n", "test_result", false},
        {"last_calc_result          %g\n", "last_calc_result", false},
        {"is_td_database_open       %g\n", "is_td_database_open", false},
        {"is_td_database_read       %g\n", "is_td_database_read", false},
        {"is_diff_database_read     %g\n", "is_diff_database_read", false},
        {"is_phys_database_read     %g\n", "is_phys_database_read", false},
        {"current_day            %g\n", "current_day", false},
        {"current_month          %g\n", "current_month", false},
        {"current_year           %g\n", "current_year", false},
        {"current_hour           %g\n", "current_hour", false},
        {"current_minute         %g\n", "current_minute", false},
        {"current_second         %g\n", "current_second", false},
        {"last_tmt_segment_index %g\n", "last_tmt_segment_index", false},
};

void listInternalVariables(Coline*, Command* command, QStringList&, Context&)
{
    QString text = QStringLiteral("Vantrel constants:\n");
    text += QString::asprintf("pi\tPi                          %.12g\n", 3.141592653589793);
    text += QString::asprintf("NA\tAvogadro constant           %.12g\n", 6.02214199e23);
    text += QString::asprintf("kB\tBoltzmann constant          %.12g\n", 1.3806503e-23);
    text += QString::asprintf("R\tUniversal gas constant       %.12g\n", 8.314472145136097);
    text += QString::asprintf("EC\tElementary (Coulomb) charge %.12g\n", 1.602176565e-19);
    text += QStringLiteral("\nVantrel internal variables:\n");
    for (const InternalLine& line : kInternalLines) {
        double value = 0.0;
        if (!VXC_GetCalcVariable(line.variable, &value, false, true))
            failCommand(*command, ", Invalid expression");
        text += line.integer ? QString::asprintf(line.format, static_cast<int>(value))
                             : QString::asprintf(line.format, value);
    }
    const CVX_coreApp& app = CVX_coreApp::instance();
    text += QString::asprintf("io_application directory  %s\n", app.GetApplicationDirectory().toLatin1().constData());
    text += QString::asprintf("io_working directory      %s\n", app.GetWorkingDirectory().toLatin1().constData());
    text += QString::asprintf("io_last_file_path         %s\n", app.GetLastFilePath().toLatin1().constData());
    text += QLatin1Char('\n');
    VXC_WriteOutString(text.toLatin1().constData(), false);
}

std::shared_ptr<Command> withoutArguments(const char* name, Command::Body body)
{
    Command command(QString::fromLatin1(name));
    command.setExecuteFunction(std::move(body));
    return std::shared_ptr<Command>(command.clone());
}

} // namespace

QString argIndexed(const QString& format, int n, const QString& value)
{
    const QByteArray utf8 = value.toUtf8();
    return fill(format, n, "s", utf8.constData(), value);
}

QString argIndexed(const QString& format, int n, double value)
{
    return fill(format, n, "eEfgG", value, QString::number(value, 'g', QLocale::FloatingPointShortest));
}

QString argIndexed(const QString& format, int n, int value)
{
    return fill(format, n, "d", value, QString::number(value));
}

std::shared_ptr<Command> list_all_functions() { return withoutArguments("list-all-functions", listAllFunctions); }

std::shared_ptr<Command> list_all_string_variables()
{
    return withoutArguments("list-all-string-variables", listAllStringVariables);
}

std::shared_ptr<Command> list_all_variables() { return withoutArguments("list-all-variables", listAllVariables); }

std::shared_ptr<Command> list_internal_variables()
{
    return withoutArguments("list-internal-variables", listInternalVariables);
}

} // namespace coline2::command
