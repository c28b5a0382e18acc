#include "database/KeywordMatcher.h"

#include "database/database_text.h"

#include <QList>

#include <utility>

namespace vx::database {

namespace {

QByteArray normalized(QByteArrayView word)
{
    QByteArray result = upperName(word);
    result.replace('-', '_');
    return result;
}

} // namespace

KeywordMatcher::KeywordMatcher(std::vector<Entry> entries)
    : entries_(std::move(entries))
{
}

bool KeywordMatcher::abbreviates(QByteArrayView word, QByteArrayView keyword)
{
    const QList<QByteArray> parts = normalized(word).split('_');
    const QList<QByteArray> keywordParts = normalized(keyword).split('_');
    if (word.isEmpty() || parts.size() > keywordParts.size()) return false;
    for (qsizetype i = 0; i < parts.size(); ++i)
        if (!keywordParts[i].startsWith(parts[i])) return false;
    return true;
}

KeywordMatcher::Match KeywordMatcher::match(QByteArrayView word) const
{
    const QByteArray w = normalized(word);
    Match result;
    for (const Entry& e : entries_) {
        if (w == e.keyword) return {Outcome::Found, e.id};
        if (!abbreviates(w, e.keyword)) continue;
        if (result.outcome == Outcome::Unknown)
            result = {Outcome::Found, e.id};
        else if (result.id != e.id)
            result.outcome = Outcome::Ambiguous;
    }
    if (result.outcome == Outcome::Ambiguous) result.id = -1;
    return result;
}

} // namespace vx::database
