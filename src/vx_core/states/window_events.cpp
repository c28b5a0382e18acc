#include "states/window_events.h"

namespace vx::states {
namespace {

WindowEventHook& eventHook()
{
    static WindowEventHook hook = nullptr;
    return hook;
}

ListingReceiverHook& listingHook()
{
    static ListingReceiverHook hook = nullptr;
    return hook;
}

} // namespace

void SetWindowEventHook(WindowEventHook hook) { eventHook() = hook; }

void PostWindowEvent(int event, int index)
{
    if (eventHook()) eventHook()(event, index);
}

void SetListingReceiverHook(ListingReceiverHook hook) { listingHook() = hook; }

bool SendListingToReceiver(void* receiver, const char* text)
{
    return listingHook() && listingHook()(receiver, text);
}

} // namespace vx::states
