#include "commands/core/composition_command.h"

#include "commands/core/command_support.h"

#include "api/vx_core.h"
#include "parser/Command.h"
#include "parser/DefaultSuggester.h"
#include "parser/FixedValueSuggester.h"
#include "parser/Tokenizer.h"
#include "parser/Variable.h"
#include "parser/container/SequentialContainer.h"

#include <QByteArray>

#include <vector>

namespace coline2::command {

namespace {

constexpr int kInputTypeParameter = 100;
constexpr int kAdjustmentMode = 1250;

enum InputType { MoleFraction = 1, WeightPercent = 3, UFraction = 4 };

struct Unit
{
    const char* name;
    InputType type;
    double divisor;
};

// In the order in which the type is matched.
constexpr Unit kUnits[] = {
        {"mole-fraction", MoleFraction, 1.0},  {"mole-percent", MoleFraction, 100.0},
        {"weight-fraction", WeightPercent, 1.0}, {"weight-percent", WeightPercent, 100.0},
        {"u-percent", UFraction, 100.0},       {"u-fraction", UFraction, 1.0},
};

[[noreturn]] void fail(const QString& message)
{
    throw common::exc::GibbsError(common::exc::kNotAvailable, common::exc::kNotAvailable, message);
}

QString variableText(const Command& command, const char* name)
{
    return dynamic_cast<const Variable*>(command.find(QString::fromLatin1(name)))->value().toQString();
}

void enterComposition(Coline*, Command* command, QStringList&, Context&)
{
    requireFlag(*command, kDatabaseOpen, ", No equilibrium db loaded!");
    requireFlag(*command, kDatabaseRead, ", No equilibrium db read!");
    requireFlag(*command, kSystemLinked, ", Gibbs system not linked!");
    const QString& name = command->name;

    const QStringList tokens = tokenize(variableText(*command, "composition"), true);
    if (tokens.size() % 3 != 0)
        fail(QStringLiteral("Can not execute %1! Error: the composition must be given as <element>=<value> pairs, "
                            "e.g. 'cr=0.22 ni=0.05'!")
                     .arg(name));

    const QString type = variableText(*command, "type");
    const Unit* unit = nullptr;
    for (const Unit& candidate : kUnits) {
        if (type.compare(QLatin1String(candidate.name), Qt::CaseInsensitive) == 0) {
            unit = &candidate;
            break;
        }
    }
    if (!unit)
        fail(QStringLiteral("Can not execute %1! Error: unknown composition type '%2'! Use one of: mole-fraction, "
                            "mole-percent, weight-fraction, weight-percent, u-fraction, u-percent.")
                     .arg(name, type));

    // Every pair is read and checked for a known element and a number first.
    struct Entry
    {
        int element;
        double value;
        QString text; // as typed, for the message
    };
    std::vector<Entry> entries;
    for (qsizetype i = 0; i + 2 < tokens.size(); i += 3) {
        const QString& elementText = tokens.at(i);
        const int element = VXC_GetElementIndex(elementText.toUpper().toUtf8().constData());
        if (element < 0) fail(QStringLiteral("Can not execute %1! Error: No such element '%2'!").arg(name, elementText));
        const QString& valueText = tokens.at(i + 2);
        double value = 0.0;
        if (!VXC_GetCalcVariable(valueText.toUtf8().constData(), &value, false, true))
            fail(QStringLiteral("Can not execute %1! Error: Value '%2' can't be interpreted!").arg(name, valueText));
        entries.push_back({element, value / unit->divisor, elementText + tokens.at(i + 1) + valueText});
    }

    // The engine sets the contents as one entry and refuses a value outside
    // its range, a content of the reference element and contents summing to
    // more than 1, changing nothing.
    int mode = 1;
    VXC_GetGlobalParameter(kAdjustmentMode, &mode);
    std::vector<int> elements;
    std::vector<double> values;
    for (const Entry& entry : entries) {
        elements.push_back(entry.element);
        values.push_back(unit->type == WeightPercent ? entry.value * 100.0 : entry.value);
    }
    const int refused = VXC_SetElementContents(static_cast<int>(entries.size()), elements.data(), values.data(),
                                               unit->type, mode);
    if (refused >= 0)
        fail(QStringLiteral("Can not execute %1! Error: '%2' refused: %3; composition unchanged!")
                     .arg(name, entries[static_cast<size_t>(refused)].text, QString::fromUtf8(VXC_GetLastError())));
    if (!entries.empty()) VXC_SetGlobalParameter(kInputTypeParameter, unit->type);
    VXC_SaveDefaultComposition();
}

} // namespace

std::shared_ptr<Command> enter_composition()
{
    QStringList units;
    for (const char* unit : {"weight-percent", "mole-fraction", "mole-percent", "u-fraction", "weight-fraction",
                             "u-percent"})
        units << QString::fromLatin1(unit);
    SequentialContainer arguments;
    arguments << Variable(QStringLiteral("type")).setImmediate(true).setSuggester(FixedValueSuggester(units))
              << Variable(QStringLiteral("composition"))
                         .setImmediate(true)
                         .setQuoted(true)
                         .setSuggester(DefaultSuggester());
    Command command(QStringLiteral("enter-composition"));
    command << arguments;
    command.setExecuteFunction(enterComposition);
    return std::shared_ptr<Command>(command.clone());
}

} // namespace coline2::command
