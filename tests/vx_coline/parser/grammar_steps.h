#pragma once

#include "parser/Context.h"
#include "parser/Node.h"
#include "parser/ParseResult.h"
#include "parser/Variable.h"

#include <QString>
#include <QStringList>

namespace coline2::test {

// One step of the engine's walk: parse at `node`, then follow "PARSING
// CONTINUES" down to the node that answers anything else.
inline ParseResult parseDown(Node& node, QStringList& tokens)
{
    Context context(nullptr, nullptr, QStringLiteral("context"), false, false);
    ParseResult result = node.parse(tokens, context, false, false);
    while (result.status == ParseResult::ParsingContinues) result = result.node->parse(tokens, context, false, false);
    return result;
}

// The status of one parse step at `node` itself.
inline int statusOf(Node& node, QStringList tokens)
{
    Context context(nullptr, nullptr, QStringLiteral("context"), false, false);
    return node.parse(tokens, context, false, false).status;
}

// Tokens separated by blanks.
inline QStringList line(const QString& text)
{
    return text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

inline QStringList line(const char* text)
{
    return line(QString::fromLatin1(text));
}

inline Variable variable(const char* name)
{
    return Variable(QString::fromLatin1(name));
}

// The names of a candidate list, in order.
inline QStringList names(const QList<const Node*>& nodes)
{
    QStringList result;
    for (const Node* node : nodes) result.append(node->name);
    return result;
}

} // namespace coline2::test
