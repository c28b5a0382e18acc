#pragma once

#include "defaults/ModelDataNode.h"

#include <memory>
#include <vector>

namespace core::defaults {

// A named group of the defaults tree. Its children form rows, each row a list
// of nodes (the readers make one-column rows); the category owns them.
class ModelDataCategory : public ModelDataNode
{
public:
    using Row = std::vector<std::unique_ptr<ModelDataNode>>;

    // Starts with no rows.
    explicit ModelDataCategory(const QString& name, ModelDataCategory* parent = nullptr);
    ~ModelDataCategory() override;

    const std::vector<Row>& children() const { return rows_; }
    int rowCount() const { return static_cast<int>(rows_.size()); }

    // Takes ownership of the node, becomes its parent and appends it as a new
    // one-column last row. Notifies no model.
    void addRow(ModelDataNode* node);

    // The first child in row and column order whose name equals `name`
    // ignoring case, or null.
    ModelDataNode* findChild(const QString& name) const;

    // The row that holds the child, or -1.
    int rowOf(const ModelDataNode* child) const;

    // Puts `replacement` in the place of `child`, which is destroyed. Nothing
    // happens when `child` is not a child of this category.
    void replaceChild(const ModelDataNode* child, std::unique_ptr<ModelDataNode> replacement);

    ModelDataCategory* clone() const override;

private:
    std::vector<Row> rows_;
};

} // namespace core::defaults
