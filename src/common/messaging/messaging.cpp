#include "messaging/ad_hoc_subscriber.h"
#include "messaging/managed_publisher.h"
#include "messaging/managed_subscriber.h"
#include "messaging/publisher_subscriber.h"
#include "messaging/registry.h"

namespace common::messaging {

template class Publisher<QString>;
template class Publisher<bool>;
template class Subscriber<QString>;
template class Subscriber<bool>;
template class Registry<QString>;
template class Registry<bool>;
template class ManagedPublisher<QString>;
template class ManagedPublisher<bool>;
template class ManagedSubscriber<QString>;
template class ManagedSubscriber<bool>;
template class AdHocSubscriber<QString>;
template class AdHocSubscriber<bool>;

} // namespace common::messaging
