#pragma once

#include "defaults/ModelDataNode.h"

#include <QVariant>

namespace core::defaults {

// A named value of the defaults tree; usually a text that the reader
// evaluates as an expression.
class ModelDataVariable : public ModelDataNode
{
public:
    // Starts with an unset (invalid) value.
    explicit ModelDataVariable(const QString& name, ModelDataCategory* parent = nullptr);
    ~ModelDataVariable() override;

    QVariant value() const { return value_; }
    void setValue(const QVariant& value) { value_ = value; }

    ModelDataVariable* clone() const override;

private:
    QVariant value_;
};

} // namespace core::defaults
