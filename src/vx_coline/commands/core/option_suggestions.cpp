#include "commands/core/option_suggestions.h"

#include "api/vx_core.h"
#include "commands/core/calculation_support.h"
#include "parser/VariableValue.h"

#include <utility>

namespace coline2::command {

SuggestionFunction currentValueMarked(std::function<bool(QString&)> current, QStringList words)
{
    return [current = std::move(current), words = std::move(words)](const QString&, const QStringList&) {
        QString value;
        const bool known = current(value);
        QStringList entries;
        for (const QString& word : words) {
            const qsizetype comment = word.indexOf(QLatin1String("$("));
            const QString key = (comment < 0 ? word : word.left(comment)).trimmed();
            entries << (known && key == value ? word + QStringLiteral(" $(current value)$") : word);
        }
        return entries;
    };
}

SuggestionFunction currentGlobalFlagYesNo(int code, int mask)
{
    return currentValueMarked(
            [code, mask](QString& value) {
                int word = 0;
                if (!VXC_GetGlobalParameter(code, &word)) return false;
                value = (word & mask) ? QStringLiteral("yes") : QStringLiteral("no");
                return true;
            },
            {QStringLiteral("yes"), QStringLiteral("no")});
}

std::optional<bool> strictYesNo(const VariableValue& value)
{
    if (value == QStringLiteral("yes")) return true;
    if (value == QStringLiteral("no")) return false;
    return std::nullopt;
}

std::optional<bool> switchWord(const VariableValue& value)
{
    for (const char* word : {"yes", "y", "true", "1"})
        if (value == QString::fromLatin1(word)) return true;
    for (const char* word : {"no", "n", "false", "0"})
        if (value == QString::fromLatin1(word)) return false;
    return std::nullopt;
}

} // namespace coline2::command
