#pragma once

#include "messaging/registry.h"

#include <QStringList>

#include <type_traits>
#include <utility>

namespace common::messaging {

// A publisher filed in the registry of its value type with its tags for its
// whole life: filed subscribers with a matching pattern are subscribed at once,
// later ones when they are filed. `Base` may be a class that is also a
// subscriber; the registry never subscribes an object to itself.
template <class T, class A = Action_E_t, class Base = Publisher<T, A>>
class ManagedPublisher : public Base
{
    static_assert(std::is_base_of_v<Publisher<T, A>, Base>, "Base must be a Publisher");

public:
    template <class... BaseArgs>
    explicit ManagedPublisher(const QStringList& tags, BaseArgs&&... baseArgs)
        : Base(std::forward<BaseArgs>(baseArgs)...)
    {
        Registry<T, A>& registry = Registry<T, A>::instance();
        // A stale entry can only be left by a plain publisher filed by hand at this address.
        registry.unregisterPublisher(this);
        registry.registerPublisher(this, tags);
    }

    ~ManagedPublisher() override { Registry<T, A>::instance().unregisterPublisher(this); }
};

extern template class ManagedPublisher<QString>;
extern template class ManagedPublisher<bool>;

// Publishes one action, with its tag set to `tag`, to the filed subscribers
// whose pattern matches the tag at this moment.
template <class T, class A>
void publishOnce(const QString& tag, Action<T, A> action)
{
    action.tag = tag;
    ManagedPublisher<T, A> publisher(QStringList{tag});
    publisher.publish(action);
}

} // namespace common::messaging
