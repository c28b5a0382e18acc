#pragma once

#include "common/Cloneable.h"

#include <QString>

namespace core::defaults {

class ModelDataCategory;

// A node of the defaults tree: a category, which holds rows of nodes, or a
// variable, which holds a value. Names are kept as written; look-ups compare
// them without regard to letter case.
class ModelDataNode : public common::Cloneable
{
public:
    enum Kind { Category = 0, Variable = 1 };

    ModelDataNode(const ModelDataNode&) = delete;
    ModelDataNode& operator=(const ModelDataNode&) = delete;
    ~ModelDataNode() override;

    Kind kind() const { return kind_; }
    bool isVariable() const { return kind_ == Variable; }
    bool isCategory() const { return kind_ == Category; }

    const QString& name() const { return name_; }
    void setName(const QString& name) { name_ = name; }

    // The category that holds the node; null for a root or a loose node.
    ModelDataCategory* parent() const { return parent_; }
    void setParent(ModelDataCategory* parent) { parent_ = parent; }

    // The names from the first level below the root down to this node,
    // joined by "/": a node whose parent has an empty path has its bare name.
    QString path() const;

    // A deep copy of the node and its subtree, without a parent.
    ModelDataNode* clone() const override = 0;

protected:
    // The parent is only recorded; ModelDataCategory::addRow files the node.
    ModelDataNode(Kind kind, const QString& name, ModelDataCategory* parent);

private:
    Kind kind_;
    QString name_;
    ModelDataCategory* parent_;
};

} // namespace core::defaults
