#pragma once

#include "Cloneable.h"

#include <QByteArray>
#include <QtGlobal>

namespace crypto {

// A secret key of protected data, known by its 64-bit id.
class Key : public common::Cloneable
{
public:
    ~Key() override = default;
    Key* clone() const override = 0;

    virtual quint64 id() const = 0;
    virtual const QByteArray& material() const = 0;

protected:
    Key() = default;
    Key(const Key&) = default;
    Key& operator=(const Key&) = default;
};

} // namespace crypto
