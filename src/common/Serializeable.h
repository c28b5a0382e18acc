#pragma once

#include "FactoryId.h"
#include "version.h"

#include <QDataStream>
#include <QtGlobal>

namespace serialize {

// Base of the classes that write themselves to a QDataStream and are rebuilt
// through the factory. Every such object starts its data with a header of
// factory id, 64-bit object id and version. A derived class passes its factory
// id to the base, overrides readFrom/writeTo (calling the base first), and has
// a constructor from QDataStream& that the factory's creator calls.
class Serializeable
{
public:
    explicit Serializeable(const common::factory::FactoryId& factoryId);
    // Reads the header as readFrom does.
    explicit Serializeable(QDataStream& in);
    // Moving hands the object id over; the source keeps 0 and releases nothing.
    Serializeable(Serializeable&& other) noexcept;
    Serializeable& operator=(Serializeable&& other) noexcept;
    virtual ~Serializeable();

    virtual QDataStream& readFrom(QDataStream& in);
    virtual void writeTo(QDataStream& out);

    const common::factory::FactoryId& factoryId() const { return factoryId_; }
    qint64 objectId() const { return objectId_; }
    qint64 storedObjectId() const { return storedObjectId_; }
    bool isWritten() const { return written_; }
    bool isRead() const { return read_; }
    common::version version() const { return version_; }
    common::version readVersion() const { return readVersion_; }

protected:
    void setVersion(const common::version& v) { version_ = v; }

private:
    common::factory::FactoryId factoryId_;
    qint64 objectId_ = 0;
    qint64 storedObjectId_ = 0; // as found in the stream
    bool written_ = false;
    bool read_ = false;
    common::version version_;
    common::version readVersion_;
};

} // namespace serialize
