#pragma once

#include "exceptions.h"
#include "messaging/publisher_subscriber.h"

#include <QRegExp>
#include <QStringList>

#include <map>
#include <mutex>

namespace common::exc {
VX_DECLARE_EXCEPTION(ReregisteredSubscriberException);
VX_DECLARE_EXCEPTION(ReregisteredPublisherException);
} // namespace common::exc

namespace common::messaging {

// Files the managed publishers of one value type with their tags and the
// managed subscribers with their tag patterns, and subscribes every filed
// subscriber whose pattern matches a tag of a filed publisher, whichever of the
// two was filed first. Guarded by the value type's subscription mutex.
template <class T, class A = Action_E_t>
class Registry
{
public:
    using PublisherType = Publisher<T, A>;
    using SubscriberType = Subscriber<T, A>;

    static Registry& instance()
    {
        // Never destroyed: managed objects with static storage unfile themselves at exit.
        static auto* registry = new Registry;
        return *registry;
    }

    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    // Files the subscriber and connects it; returns the number of matches.
    int registerSubscriber(SubscriberType* subscriber, const QString& pattern)
    {
        const std::lock_guard guard(detail::subscriptionMutex<T, A>());
        const auto filed = subscribers_.find(subscriber);
        if (filed != subscribers_.end()) {
            throw exc::ReregisteredSubscriberException(
                exc::kNotAvailable, exc::kNotAvailable,
                QStringLiteral("Subscriber @%1 with tags '%2' was already registered with tags '%3'")
                    .arg(addressText(subscriber), pattern, filed->second.join(QLatin1Char(','))));
        }
        const QStringList patterns{pattern};
        subscribers_.emplace(subscriber, patterns);
        return connectSubscriber(subscriber, patterns);
    }

    // Subscribes the subscriber to every filed publisher with a matching tag;
    // returns the number of matches (a pair may match more than once).
    int connectSubscriber(SubscriberType* subscriber, const QStringList& patterns)
    {
        const std::lock_guard guard(detail::subscriptionMutex<T, A>());
        int matches = 0;
        for (const auto& [publisher, tags] : publishers_)
            for (const QString& tag : tags)
                for (const QString& pattern : patterns)
                    if (matchesTag(pattern, tag) && !sameObject(publisher, subscriber)) {
                        publisher->subscribe(subscriber);
                        ++matches;
                    }
        return matches;
    }

    void unregisterSubscriber(SubscriberType* subscriber)
    {
        const std::lock_guard guard(detail::subscriptionMutex<T, A>());
        const auto filed = subscribers_.find(subscriber);
        if (filed == subscribers_.end()) return;
        const QStringList patterns = filed->second;
        subscribers_.erase(filed);
        for (const auto& [publisher, tags] : publishers_)
            for (const QString& pattern : patterns)
                for (const QString& tag : tags)
                    if (matchesTag(pattern, tag)) publisher->unsubscribe(subscriber);
    }

    // Files the publisher and connects it; returns the number of matches.
    int registerPublisher(PublisherType* publisher, const QStringList& tags)
    {
        const std::lock_guard guard(detail::subscriptionMutex<T, A>());
        const auto filed = publishers_.find(publisher);
        if (filed != publishers_.end()) {
            const QString separator = QStringLiteral(", ");
            throw exc::ReregisteredPublisherException(
                exc::kNotAvailable, exc::kNotAvailable,
                QStringLiteral("Publisher @%1 with tags '%2' was already registered with tags '%3'")
                    .arg(addressText(publisher), tags.join(separator),
                         filed->second.join(separator)));
        }
        publishers_.emplace(publisher, tags);
        return connectPublisher(publisher, tags);
    }

    // Subscribes every filed subscriber with a matching pattern to the
    // publisher; returns the number of matches.
    int connectPublisher(PublisherType* publisher, const QStringList& tags)
    {
        const std::lock_guard guard(detail::subscriptionMutex<T, A>());
        int matches = 0;
        for (const QString& tag : tags)
            for (const auto& [subscriber, patterns] : subscribers_)
                for (const QString& pattern : patterns)
                    if (matchesTag(pattern, tag) && !sameObject(publisher, subscriber)) {
                        publisher->subscribe(subscriber);
                        ++matches;
                    }
        return matches;
    }

    // Its subscribers are told by the publisher's destructor.
    void unregisterPublisher(PublisherType* publisher)
    {
        const std::lock_guard guard(detail::subscriptionMutex<T, A>());
        publishers_.erase(publisher);
    }

    // Unanchored, case-sensitive regular expression; an invalid one matches nothing.
    static bool matchesTag(const QString& pattern, const QString& tag)
    {
        QRegExp expression(pattern, Qt::CaseSensitive, QRegExp::RegExp);
        return expression.isValid() && expression.indexIn(tag) >= 0;
    }

private:
    Registry() = default;

    // An object may be both a publisher and a subscriber of one value type; it
    // never subscribes to itself. Compared as complete objects, which during
    // construction means the part built so far: such an object derives along
    // one line through the Base parameters (ManagedPublisher over
    // ManagedSubscriber over a Publisher-and-Subscriber class), not from two
    // managed bases side by side, whose second half would not know the first.
    static bool sameObject(const PublisherType* publisher, const SubscriberType* subscriber)
    {
        return dynamic_cast<const void*>(publisher) == dynamic_cast<const void*>(subscriber);
    }

    static QString addressText(const void* object)
    {
        return QString::number(reinterpret_cast<quintptr>(object), 16);
    }

    std::map<SubscriberType*, QStringList> subscribers_;
    std::map<PublisherType*, QStringList> publishers_;
};

extern template class Registry<QString>;
extern template class Registry<bool>;

} // namespace common::messaging
