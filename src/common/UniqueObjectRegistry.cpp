#include "UniqueObjectRegistry.h"

#include <QMutexLocker>

namespace serialize {

UniqueObjectRegistry& UniqueObjectRegistry::instance()
{
    static auto* registry = new UniqueObjectRegistry;
    return *registry;
}

qint64 UniqueObjectRegistry::take(const Serializeable*, qint64 requested) { return requested; }

void UniqueObjectRegistry::release(qint64) {}

void UniqueObjectRegistry::move(const Serializeable*, const Serializeable*) {}

Serializeable* UniqueObjectRegistry::find(qint64) const { return nullptr; }

std::vector<qint64> UniqueObjectRegistry::ids() const { return {}; }

UniqueObjectRegistry::Snapshot UniqueObjectRegistry::snapshot() const
{
    QMutexLocker lock(&mutex_);
    return state_;
}

void UniqueObjectRegistry::restore(const Snapshot& snapshot)
{
    QMutexLocker lock(&mutex_);
    state_ = snapshot;
}

void UniqueObjectRegistry::clear()
{
    QMutexLocker lock(&mutex_);
    state_.ids.clear();
    state_.objectById.clear();
}

} // namespace serialize
