#include "parser/grammar_json.h"

#include "parser/Coline.h"
#include "parser/Node.h"
#include "parser/container/OneOfContainer.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace coline2 {

namespace {

// The first kind the node answers to; containers have none.
QString nodeType(const Node& node)
{
    if (node.isCommand()) return QStringLiteral("command");
    if (node.isModule()) return QStringLiteral("module");
    if (node.isReference()) return QStringLiteral("reference");
    if (node.isVariable()) return QStringLiteral("variable");
    return {};
}

} // namespace

QJsonArray describeGrammar(const Node& node)
{
    QJsonArray array;
    for (const Node* child : node.children()) {
        QJsonObject entry;
        entry.insert(QStringLiteral("name"), child->name);
        const QString type = nodeType(*child);
        if (!type.isEmpty()) entry.insert(QStringLiteral("type"), type);
        if (!child->children().isEmpty()) entry.insert(QStringLiteral("children"), describeGrammar(*child));
        array.append(entry);
    }
    return array;
}

QJsonDocument Coline::toJsonDocument() const
{
    return QJsonDocument(describeGrammar(*root()));
}

} // namespace coline2
