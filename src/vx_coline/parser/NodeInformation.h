#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace coline2 {

class Node;

// The names, information text and properties of a grammar node, read from the
// one text the node is made with:
//
//     name|alias|alias:information;key->value;key
//
// The first name is the node's name, the others are aliases. Parts are split
// with empty parts dropped, so "x::info" reads like "x:info" while
// "x:info:more" (three parts) carries no information text.
template <class T>
class NodeInformation
{
public:
    NodeInformation(const QString& text, T* owner);
    // Copies everything but the owner, which is the node receiving the copy.
    NodeInformation(const NodeInformation& other, T* owner);
    NodeInformation(const NodeInformation&) = delete;
    NodeInformation& operator=(const NodeInformation&) = delete;
    virtual ~NodeInformation() = default;

    // The primary name.
    virtual QString information() const;

    void readText(const QString& text);

    // Whether the token names the owner: equal to the name or an alias
    // ignoring case, or, with `abbreviations`, an abbreviation of the name
    // (never of an alias). On a match `acceptedBy`, when given, receives the owner.
    bool matches(const QString& token, bool abbreviations, T** acceptedBy) const;
    // The same with abbreviations for every mode but 0.
    bool matchesName(const QString& token, int mode, T** found) const;

    QString name;
    QString informationText;
    QString sourceText;
    QStringList aliases;
    T* owner = nullptr;
    QList<QPair<QString, QString>> properties;
};

extern template class NodeInformation<Node>;

} // namespace coline2
