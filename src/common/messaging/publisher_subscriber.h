#pragma once

#include "messaging/action.h"

#include <QList>
#include <QReadWriteLock>
#include <QString>

#include <mutex>
#include <utility>

// Publisher and Subscriber are the two ends of one link and call each other,
// so they live in one header.

namespace common::messaging {

namespace detail {

// One lock per value type for every subscription change and every delivery,
// always taken before any object's own lock. A publisher and one of its
// subscribers destroyed at once on two threads cannot deadlock, and a
// subscriber destroyed during a delivery waits for it to end. The price:
// deliveries of one value type run one at a time across threads.
template <class T, class A>
std::recursive_mutex& subscriptionMutex()
{
    // Leaked: publishers and subscribers with static storage may outlive it otherwise.
    static auto* mutex = new std::recursive_mutex;
    return *mutex;
}

} // namespace detail

template <class T, class A>
class Subscriber;

// Hands actions to its subscribers, synchronously, in subscription order.
template <class T, class A = Action_E_t>
class Publisher
{
public:
    using SubscriberType = Subscriber<T, A>;

    Publisher() = default;
    Publisher(const Publisher&) = delete;
    Publisher& operator=(const Publisher&) = delete;
    virtual ~Publisher();

    // Calls every current subscriber with a copy of the action, on this thread.
    // An exception of a receiver ends the delivery and reaches the caller.
    virtual void publish(const Action<T, A>& action);
    // Unlinks both sides: the subscriber no longer lists this publisher either.
    virtual void unsubscribe(SubscriberType* subscriber);
    virtual void subscribe(SubscriberType* subscriber);

    QList<SubscriberType*> subscribers() const;

private:
    // Entries unsubscribed during a delivery are cleared, not removed, so the
    // delivery loop's indices stay valid; the outermost delivery compacts.
    void drop(qsizetype index);

    mutable QReadWriteLock lock_{QReadWriteLock::Recursive};
    QList<SubscriberType*> subscribers_;
    int deliveryDepth_ = 0;
};

// Receives actions from the publishers it is subscribed to.
template <class T, class A = Action_E_t>
class Subscriber
{
public:
    using PublisherType = Publisher<T, A>;

    Subscriber() = default;
    Subscriber(const Subscriber&) = delete;
    Subscriber& operator=(const Subscriber&) = delete;
    virtual ~Subscriber();

    virtual void receive(Action<T, A> action) = 0;

    void addPublisher(PublisherType* publisher);
    // Unlinks both sides: the publisher no longer delivers to this subscriber.
    void removePublisher(PublisherType* publisher);

    QList<PublisherType*> publishers() const;

protected:
    // Unlinks every publisher. The destructor does it too, but only once the
    // derived parts are gone: a subclass whose receiver uses its own members
    // calls this first in its destructor, so that no delivery on another thread
    // reaches a half-destroyed object.
    void unsubscribeAll();

private:
    mutable QReadWriteLock lock_{QReadWriteLock::Recursive};
    QList<PublisherType*> publishers_;
};

template <class T, class A>
Publisher<T, A>::~Publisher()
{
    const std::lock_guard guard(detail::subscriptionMutex<T, A>());
    QWriteLocker locker(&lock_);
    // Taken out first: each subscriber calls back into unsubscribe.
    const QList<SubscriberType*> subscribers = std::exchange(subscribers_, {});
    for (SubscriberType* s : subscribers)
        if (s) s->removePublisher(this);
}

template <class T, class A>
void Publisher<T, A>::publish(const Action<T, A>& action)
{
    const std::lock_guard guard(detail::subscriptionMutex<T, A>());
    QWriteLocker locker(&lock_);
    struct DepthGuard
    {
        Publisher* p;
        ~DepthGuard()
        {
            if (--p->deliveryDepth_ == 0) p->subscribers_.removeAll(nullptr);
        }
    };
    ++deliveryDepth_;
    const DepthGuard depth{this};
    // Subscribers added by a receiver start with the next action.
    const qsizetype count = subscribers_.size();
    for (qsizetype i = 0; i < count; ++i)
        if (SubscriberType* s = subscribers_[i]) s->receive(action);
}

template <class T, class A>
void Publisher<T, A>::unsubscribe(SubscriberType* subscriber)
{
    const std::lock_guard guard(detail::subscriptionMutex<T, A>());
    QWriteLocker locker(&lock_);
    const qsizetype index = subscriber ? subscribers_.indexOf(subscriber) : -1;
    if (index < 0) return;
    drop(index);
    subscriber->removePublisher(this);
}

template <class T, class A>
void Publisher<T, A>::subscribe(SubscriberType* subscriber)
{
    const std::lock_guard guard(detail::subscriptionMutex<T, A>());
    QWriteLocker locker(&lock_);
    if (!subscriber || subscribers_.contains(subscriber)) return;
    subscribers_.append(subscriber);
    subscriber->addPublisher(this);
}

template <class T, class A>
QList<Subscriber<T, A>*> Publisher<T, A>::subscribers() const
{
    const std::lock_guard guard(detail::subscriptionMutex<T, A>());
    QWriteLocker locker(&lock_);
    QList<SubscriberType*> live = subscribers_;
    live.removeAll(nullptr);
    return live;
}

template <class T, class A>
void Publisher<T, A>::drop(qsizetype index)
{
    if (deliveryDepth_ > 0)
        subscribers_[index] = nullptr;
    else
        subscribers_.removeAt(index);
}

template <class T, class A>
Subscriber<T, A>::~Subscriber()
{
    unsubscribeAll();
}

template <class T, class A>
void Subscriber<T, A>::unsubscribeAll()
{
    const std::lock_guard guard(detail::subscriptionMutex<T, A>());
    QWriteLocker locker(&lock_);
    // Taken out first: each publisher calls back into removePublisher.
    const QList<PublisherType*> publishers = std::exchange(publishers_, {});
    for (PublisherType* p : publishers) p->unsubscribe(this);
}

template <class T, class A>
void Subscriber<T, A>::addPublisher(PublisherType* publisher)
{
    const std::lock_guard guard(detail::subscriptionMutex<T, A>());
    QWriteLocker locker(&lock_);
    if (!publisher || publishers_.contains(publisher)) return;
    publishers_.append(publisher);
    publisher->subscribe(this);
}

template <class T, class A>
void Subscriber<T, A>::removePublisher(PublisherType* publisher)
{
    const std::lock_guard guard(detail::subscriptionMutex<T, A>());
    QWriteLocker locker(&lock_);
    if (!publishers_.removeOne(publisher)) return;
    publisher->unsubscribe(this);
}

template <class T, class A>
QList<Publisher<T, A>*> Subscriber<T, A>::publishers() const
{
    const std::lock_guard guard(detail::subscriptionMutex<T, A>());
    QWriteLocker locker(&lock_);
    return publishers_;
}

// The value types the engine uses are instantiated once, in messaging.cpp.
extern template class Publisher<QString>;
extern template class Publisher<bool>;
extern template class Subscriber<QString>;
extern template class Subscriber<bool>;

} // namespace common::messaging
