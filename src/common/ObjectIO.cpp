#include "ObjectIO.h"

#include "CreatorRegistry.h"
#include "Serializeable.h"

#include <QByteArray>
#include <QIODevice>
#include <QMutexLocker>

#include <algorithm>

namespace serialize {

ObjectIO& ObjectIO::instance()
{
    static ObjectIO io;
    return io;
}

void ObjectIO::writeObject(Serializeable& object, QDataStream& out)
{
    // The payload gets a stream of its own with default settings, whatever the
    // outer stream uses.
    QByteArray payload;
    {
        QDataStream inner(&payload, QIODevice::WriteOnly);
        object.writeTo(inner);
    }
    out << object.factoryId() << object.version() << payload;
}

std::unique_ptr<Serializeable> ObjectIO::readObject(QDataStream& in)
{
    common::factory::FactoryId id;
    common::version recordVersion;
    QByteArray payload;
    in >> id >> recordVersion >> payload;
    QDataStream inner(payload);
    return std::unique_ptr<Serializeable>(
        common::factory::CreatorRegistry<Serializeable>::instance().create<QDataStream&>(id, inner));
}

std::vector<std::unique_ptr<Serializeable>> ObjectIO::readAll(QDataStream& in)
{
    std::vector<std::unique_ptr<Serializeable>> objects;
    while (!in.atEnd()) objects.push_back(readObject(in));
    return objects;
}

void ObjectIO::attach(Serializeable* object)
{
    QMutexLocker lock(&mutex_);
    if (std::find(attached_.begin(), attached_.end(), object) == attached_.end()) attached_.push_back(object);
}

void ObjectIO::detach(Serializeable* object)
{
    QMutexLocker lock(&mutex_);
    attached_.erase(std::remove(attached_.begin(), attached_.end(), object), attached_.end());
}

std::vector<Serializeable*> ObjectIO::attached() const
{
    QMutexLocker lock(&mutex_);
    return attached_;
}

} // namespace serialize
