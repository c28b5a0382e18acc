#pragma once

#include "null_checker.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace common::null {

// A Checker that every live instance files in a registry of its type, so that
// the owner of an object can find every handle that still points at it: to
// clear them (or hand them to their callback) when the object dies, or to name
// them when a deletion must be refused.
template <class T>
class Tracker : public Checker<T>
{
public:
    using NameFunction = std::function<QString()>;
    using InvalidationCallback = std::function<void()>;

    explicit Tracker(NameFunction name = {}, InvalidationCallback onInvalidated = {},
                     T* pointer = nullptr)
        : name_(std::move(name)), onInvalidated_(std::move(onInvalidated))
    {
        set(pointer);
    }

    Tracker(const Tracker& other)
        : Checker<T>(), name_(other.name_), onInvalidated_(other.onInvalidated_)
    {
        set(other.pointer_);
    }

    // The moved-from tracker keeps its pointer and its registration, so that it
    // is still cleared when the object dies; only its functions move.
    Tracker(Tracker&& other) noexcept
        : Checker<T>(),
          name_(std::exchange(other.name_, nullptr)),
          onInvalidated_(std::exchange(other.onInvalidated_, nullptr))
    {
        set(other.pointer_);
    }

    Tracker& operator=(const Tracker& other)
    {
        name_ = other.name_;
        onInvalidated_ = other.onInvalidated_;
        set(other.pointer_);
        return *this;
    }

    Tracker& operator=(Tracker&& other) noexcept
    {
        if (this != &other) {
            name_ = std::exchange(other.name_, nullptr);
            onInvalidated_ = std::exchange(other.onInvalidated_, nullptr);
        }
        set(other.pointer_);
        return *this;
    }

    Tracker& operator=(T* pointer)
    {
        set(pointer);
        return *this;
    }
    void clear() { set(nullptr); }

    ~Tracker() override
    {
        Registry& r = registry();
        const std::lock_guard lock(r.mutex);
        r.trackers.remove(this);
    }

    void check() const override
    {
        if (this->pointer_) return;
        QString message = QString::fromLatin1(InvalidObjectText<T>::text);
        if (name_) message += QStringLiteral(": ") + name_();
        throw common::exc::InvalidObjectException("NullTracker::check", common::exc::kNotAvailable, message);
    }

    // Names of the trackers that point at `object` and have a name, in registry order.
    static QStringList trackerNames(const T* object)
    {
        Registry& r = registry();
        const std::lock_guard lock(r.mutex);
        QStringList names;
        for (const Tracker* t : std::as_const(r.trackers))
            if (t->pointer_ == object && t->name_) names << t->name_();
        return names;
    }

    // Hands every tracker that points at `object` to its callback, or clears it
    // when it has none. Returns the number of trackers handled.
    static int invalidateAll(const T* object)
    {
        Registry& r = registry();
        const std::lock_guard lock(r.mutex);
        // A callback typically destroys its own tracker (and may touch others),
        // which edits the registry: collect first, then re-check each one.
        std::vector<Tracker*> hits;
        for (Tracker* t : std::as_const(r.trackers))
            if (t->pointer_ == object) hits.push_back(t);
        int handled = 0;
        for (Tracker* t : hits) {
            if (!r.trackers.contains(t) || t->pointer_ != object) continue;
            ++handled;
            if (t->onInvalidated_)
                t->onInvalidated_();
            else
                t->pointer_ = nullptr;
        }
        return handled;
    }

private:
    struct Registry
    {
        // Recursive: callbacks run under it and destroy trackers.
        std::recursive_mutex mutex;
        QHash<const Tracker*, Tracker*> trackers;
    };

    static Registry& registry()
    {
        static Registry r;
        return r;
    }

    // noexcept: an allocation failure while filing ends the process rather
    // than leave a tracker that its object's death would not reach.
    void set(T* pointer) noexcept
    {
        Registry& r = registry();
        const std::lock_guard lock(r.mutex);
        this->pointer_ = pointer;
        r.trackers.insert(this, this);
    }

    NameFunction name_;
    InvalidationCallback onInvalidated_;
};

} // namespace common::null
