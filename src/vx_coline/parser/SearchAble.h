#pragma once

#include <QList>
#include <QString>

namespace coline2 {

class Node;

// Name searches over a grammar tree. Each search comes in a const form over
// const node pointers and a non-const form; the one-argument forms start the
// two-argument ones with an empty list of visited nodes.
//
// A class that overrides a two-argument form hides the other overloads of the
// same name; it adds `using Node::find;` (and so on) to keep them visible.
class SearchAble
{
public:
    virtual ~SearchAble() = default;

    virtual const Node* find(const QString& name) const
    {
        QList<const Node*> visited;
        return find(name, visited);
    }
    virtual Node* find(const QString& name)
    {
        QList<Node*> visited;
        return find(name, visited);
    }
    virtual const Node* find(const QString& name, QList<const Node*>& visited) const = 0;
    virtual Node* find(const QString& name, QList<Node*>& visited) = 0;

    virtual QList<const Node*> findAll(const QString& name) const
    {
        QList<const Node*> visited;
        return findAll(name, visited);
    }
    virtual QList<Node*> findAll(const QString& name)
    {
        QList<Node*> visited;
        return findAll(name, visited);
    }
    virtual QList<const Node*> findAll(const QString& name, QList<const Node*>& visited) const = 0;
    virtual QList<Node*> findAll(const QString& name, QList<Node*>& visited) = 0;

    virtual const Node* findFullName(const QString& fullName) const
    {
        QList<const Node*> visited;
        return findFullName(fullName, visited);
    }
    virtual Node* findFullName(const QString& fullName)
    {
        QList<Node*> visited;
        return findFullName(fullName, visited);
    }
    virtual const Node* findFullName(const QString& fullName, QList<const Node*>& visited) const = 0;
    virtual Node* findFullName(const QString& fullName, QList<Node*>& visited) = 0;
};

} // namespace coline2
