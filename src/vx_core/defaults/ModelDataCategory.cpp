#include "defaults/ModelDataCategory.h"

namespace core::defaults {

ModelDataCategory::ModelDataCategory(const QString& name, ModelDataCategory* parent)
    : ModelDataNode(Category, name, parent)
{
}

ModelDataCategory::~ModelDataCategory() = default;

void ModelDataCategory::addRow(ModelDataNode* node)
{
    node->setParent(this);
    Row row;
    row.emplace_back(node);
    rows_.push_back(std::move(row));
}

ModelDataNode* ModelDataCategory::findChild(const QString& name) const
{
    for (const Row& row : rows_)
        for (const auto& node : row)
            if (node->name().compare(name, Qt::CaseInsensitive) == 0) return node.get();
    return nullptr;
}

int ModelDataCategory::rowOf(const ModelDataNode* child) const
{
    for (size_t r = 0; r < rows_.size(); ++r)
        for (const auto& node : rows_[r])
            if (node.get() == child) return static_cast<int>(r);
    return -1;
}

void ModelDataCategory::replaceChild(const ModelDataNode* child, std::unique_ptr<ModelDataNode> replacement)
{
    for (Row& row : rows_) {
        for (auto& node : row) {
            if (node.get() != child) continue;
            replacement->setParent(this);
            node = std::move(replacement);
            return;
        }
    }
}

ModelDataCategory* ModelDataCategory::clone() const
{
    auto* copy = new ModelDataCategory(name());
    for (const Row& row : rows_) {
        Row copiedRow;
        for (const auto& node : row) {
            copiedRow.emplace_back(node->clone());
            copiedRow.back()->setParent(copy);
        }
        copy->rows_.push_back(std::move(copiedRow));
    }
    return copy;
}

} // namespace core::defaults
