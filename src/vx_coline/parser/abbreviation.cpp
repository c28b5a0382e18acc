#include "parser/abbreviation.h"

namespace coline2 {

namespace {

bool sameCharacter(QChar a, QChar b)
{
    return a == b || a.toCaseFolded() == b.toCaseFolded();
}

bool exchangedSeparator(QChar inName, QChar typed)
{
    return (inName == u'-' && typed == u'_') || (inName == u'_' && typed == u'-');
}

} // namespace

AbbreviationEnd abbreviationEnd(const QString& typed, const QString& name, const QString& separators)
{
    if (typed.compare(name, Qt::CaseInsensitive) == 0) return {name.size(), true};

    qsizetype t = 0;
    qsizetype n = 0;
    while (t < typed.size() && n < name.size()) {
        const QChar c = typed[t];
        const QChar inName = name[n];
        if (sameCharacter(c, inName) || exchangedSeparator(inName, c)) {
            ++t;
            ++n;
        } else if (separators.contains(c)) {
            // A typed separator stands for the rest of the name's current word.
            ++n;
        } else {
            return {n, false};
        }
    }
    return {n, t == typed.size()};
}

AbbreviationLength abbreviationLength(const QString& typed, const QString& name, const QString& separators)
{
    // Every step of the walk advances in the name by one, so the count is the position.
    const AbbreviationEnd end = abbreviationEnd(typed, name, separators);
    return {static_cast<qint64>(end.position), end.success};
}

bool abbreviates(const QString& typed, const QString& name, const QString& separators)
{
    return abbreviationEnd(typed, name, separators).success;
}

} // namespace coline2
