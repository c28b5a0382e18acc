#pragma once

#include "exceptions.h"

#include <QRecursiveMutex>
#include <QtGlobal>

#include <map>
#include <set>
#include <vector>

namespace common::exc {
// Kept for the error vocabulary; this registry accepts every id and has no failing look-up.
VX_DECLARE_EXCEPTION(UniqueObjectIdAlreadyTakenError);
VX_DECLARE_EXCEPTION(UniqueObjectNotFoundError);
} // namespace common::exc

namespace serialize {

class Serializeable;

// The process-wide registry of unique object ids that serialisable objects
// consult when they are read, written, moved or destroyed. It records nothing:
// every requested id is granted as it is, so objects keep the ids their files
// gave them. Its containers stay empty unless restored from a snapshot.
class UniqueObjectRegistry
{
public:
    struct Snapshot
    {
        std::set<qint64> ids;
        std::map<qint64, qint64> objectById;
        std::map<qint64, qint64> idByObject;
    };

    // Never destroyed, so objects that outlive other statics can still release.
    static UniqueObjectRegistry& instance();

    // The id the object shall use: the requested one (0 stays 0).
    qint64 take(const Serializeable* object, qint64 requested);
    void release(qint64 id);
    void move(const Serializeable* from, const Serializeable* to);
    // Always none.
    Serializeable* find(qint64 id) const;
    // Always empty.
    std::vector<qint64> ids() const;

    Snapshot snapshot() const;
    void restore(const Snapshot& snapshot);
    // Empties the id set and objectById; idByObject stays.
    void clear();

private:
    UniqueObjectRegistry() = default;

    mutable QRecursiveMutex mutex_;
    Snapshot state_;
};

} // namespace serialize
