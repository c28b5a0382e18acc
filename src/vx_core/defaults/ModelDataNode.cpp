#include "defaults/ModelDataNode.h"

#include "defaults/ModelDataCategory.h"

namespace core::defaults {

ModelDataNode::ModelDataNode(Kind kind, const QString& name, ModelDataCategory* parent)
    : kind_(kind), name_(name), parent_(parent)
{
}

ModelDataNode::~ModelDataNode() = default;

QString ModelDataNode::path() const
{
    const QString parentPath = parent_ ? parent_->path() : QString();
    return parentPath.isEmpty() ? name_ : parentPath + QLatin1Char('/') + name_;
}

} // namespace core::defaults
