#include "defaults/ModelDataVariable.h"

namespace core::defaults {

ModelDataVariable::ModelDataVariable(const QString& name, ModelDataCategory* parent)
    : ModelDataNode(Variable, name, parent)
{
}

ModelDataVariable::~ModelDataVariable() = default;

ModelDataVariable* ModelDataVariable::clone() const
{
    auto* copy = new ModelDataVariable(name());
    copy->value_ = value_;
    return copy;
}

} // namespace core::defaults
