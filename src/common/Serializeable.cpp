#include "Serializeable.h"

#include "UniqueObjectRegistry.h"

namespace serialize {

Serializeable::Serializeable(const common::factory::FactoryId& factoryId) : factoryId_(factoryId) {}

Serializeable::Serializeable(QDataStream& in) : read_(true)
{
    Serializeable::readFrom(in);
}

Serializeable::Serializeable(Serializeable&& other) noexcept
    : factoryId_(other.factoryId_),
      objectId_(other.objectId_),
      storedObjectId_(other.storedObjectId_),
      written_(other.written_),
      version_(other.version_)
{
    other.objectId_ = 0;
    UniqueObjectRegistry::instance().move(&other, this);
}

Serializeable& Serializeable::operator=(Serializeable&& other) noexcept
{
    if (this == &other) return *this;
    factoryId_ = other.factoryId_;
    objectId_ = other.objectId_;
    storedObjectId_ = other.storedObjectId_;
    written_ = other.written_;
    version_ = other.version_;
    other.objectId_ = 0;
    UniqueObjectRegistry::instance().move(&other, this);
    return *this;
}

Serializeable::~Serializeable()
{
    if (objectId_ != 0) UniqueObjectRegistry::instance().release(objectId_);
}

QDataStream& Serializeable::readFrom(QDataStream& in)
{
    in >> factoryId_ >> storedObjectId_ >> version_;
    objectId_ = UniqueObjectRegistry::instance().take(this, storedObjectId_);
    readVersion_ = version_;
    read_ = true;
    return in;
}

void Serializeable::writeTo(QDataStream& out)
{
    if (objectId_ == 0) objectId_ = UniqueObjectRegistry::instance().take(this, 0);
    out << factoryId_ << objectId_ << version_;
    written_ = true;
}

} // namespace serialize
