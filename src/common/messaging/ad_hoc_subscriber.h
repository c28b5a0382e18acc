#pragma once

#include "messaging/managed_subscriber.h"

#include <functional>
#include <utility>

namespace common::messaging {

// A managed subscriber that hands each action to a function.
template <class T, class A = Action_E_t, class Base = Subscriber<T, A>>
class AdHocSubscriber : public ManagedSubscriber<T, A, Base>
{
    using Managed = ManagedSubscriber<T, A, Base>;

public:
    using Function = std::function<void(Action<T, A>)>;

    // Filed only once the function is in place.
    AdHocSubscriber(Function function, const QString& pattern)
        : Managed(typename Managed::DeferFiling{}), function_(std::move(function))
    {
        this->file(pattern);
    }

    ~AdHocSubscriber() override { this->withdraw(); }

    void receive(Action<T, A> action) override
    {
        if (function_) function_(std::move(action));
    }

private:
    Function function_;
};

extern template class AdHocSubscriber<QString>;
extern template class AdHocSubscriber<bool>;

} // namespace common::messaging
