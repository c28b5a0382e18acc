#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace coline2 {

class Node;

// Completion candidates: the commands and variables that may come next. The
// flags, the text typed so far and the tokens pass unchanged down the tree;
// the flag bit 2 widens the lists (inactive modules, commands not yet named).
class CanProvideSuggestions
{
public:
    virtual ~CanProvideSuggestions() = default;

    virtual QList<Node*> suggestions(int flags, const QString& input, const QStringList& tokens) = 0;
    virtual QList<const Node*> suggestions(int flags, const QString& input, const QStringList& tokens) const = 0;
};

} // namespace coline2
