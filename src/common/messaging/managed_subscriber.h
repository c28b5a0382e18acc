#pragma once

#include "messaging/registry.h"

#include <QString>

#include <mutex>
#include <type_traits>
#include <utility>

namespace common::messaging {

// A subscriber filed in the registry of its value type with one tag pattern
// for its whole life; with an empty pattern it is not filed and only receives
// from publishers that subscribe it by hand.
//
// Filing makes the object reachable by publishers on other threads. A subclass
// whose receiver needs its own members files itself at the end of its
// constructor (DeferFiling, then file) and calls withdraw first in its
// destructor, as AdHocSubscriber does.
template <class T, class A = Action_E_t, class Base = Subscriber<T, A>>
class ManagedSubscriber : public Base
{
    static_assert(std::is_base_of_v<Subscriber<T, A>, Base>, "Base must be a Subscriber");

public:
    template <class... BaseArgs>
    explicit ManagedSubscriber(const QString& pattern, BaseArgs&&... baseArgs)
        : Base(std::forward<BaseArgs>(baseArgs)...)
    {
        file(pattern);
    }

    ~ManagedSubscriber() override { withdraw(); }

protected:
    struct DeferFiling
    {
    };

    template <class... BaseArgs>
    explicit ManagedSubscriber(DeferFiling, BaseArgs&&... baseArgs) : Base(std::forward<BaseArgs>(baseArgs)...)
    {
    }

    void file(const QString& pattern)
    {
        if (!pattern.isEmpty()) Registry<T, A>::instance().registerSubscriber(this, pattern);
    }

    // Leaves the registry and every publisher; nothing reaches the object afterwards.
    void withdraw()
    {
        const std::lock_guard guard(detail::subscriptionMutex<T, A>());
        Registry<T, A>::instance().unregisterSubscriber(this);
        this->unsubscribeAll();
    }
};

extern template class ManagedSubscriber<QString>;
extern template class ManagedSubscriber<bool>;

} // namespace common::messaging
