#pragma once

#include "exceptions.h"

#include <QDataStream>
#include <QRecursiveMutex>

#include <memory>
#include <vector>

namespace common::exc {
// Kept for the error vocabulary; reading does not check the stream.
VX_DECLARE_EXCEPTION(UnserialisationError);
} // namespace common::exc

namespace serialize {

class Serializeable;

// Writes objects with what is needed to rebuild them and rebuilds them through
// the creator registry of Serializeable. A record is the factory id, the
// version and the object's own bytes as a QByteArray (whose header repeats id
// and version).
class ObjectIO
{
public:
    static ObjectIO& instance();

    void writeObject(Serializeable& object, QDataStream& out);
    // Throws exc::NoSuchCreatorException for an unregistered id; errors of the
    // class's stream constructor pass through.
    std::unique_ptr<Serializeable> readObject(QDataStream& in);
    // Records until the stream is at its end; the first error ends it.
    std::vector<std::unique_ptr<Serializeable>> readAll(QDataStream& in);

    // Live objects, not owned, each listed once.
    void attach(Serializeable* object);
    void detach(Serializeable* object);
    std::vector<Serializeable*> attached() const;

private:
    ObjectIO() = default;

    mutable QRecursiveMutex mutex_;
    std::vector<Serializeable*> attached_;
};

} // namespace serialize
