#include "parser/LastYesNoValueSuggester.h"

QStringList LastYesNoValueSuggester::suggest(const QString& input, const QStringList& previous) const
{
    const QStringList current = coline2::LastValueSuggester::suggest(input, previous);
    if (current.isEmpty()) return {QStringLiteral("yes"), QStringLiteral("no")};
    // Only the leading character counts: any value starting with 1 is on.
    if (current.front().startsWith(QLatin1Char('1')))
        return {QStringLiteral("yes $(current value)$"), QStringLiteral("no")};
    return {QStringLiteral("no $(current value)$"), QStringLiteral("yes")};
}
