#pragma once

// Notices for a windowed host. The core library posts them through hooks that
// do nothing until a host installs its own.
namespace vx::states {

enum WindowEvent : int {
    CoreBufferChanged = 1051, // a buffer's lines changed; index: the buffer
    BuffersChanged = 1052,    // buffers created or removed; index: the buffer then active
    BufferListChanged = 1053, // a buffer was selected
};

using WindowEventHook = void (*)(int event, int index);
// Receives a listing instead of the Message category; returns whether it took it.
using ListingReceiverHook = bool (*)(void* receiver, const char* text);

void SetWindowEventHook(WindowEventHook hook);
void PostWindowEvent(int event, int index);
void SetListingReceiverHook(ListingReceiverHook hook);
bool SendListingToReceiver(void* receiver, const char* text);

} // namespace vx::states
