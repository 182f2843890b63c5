// event_win32.cpp: auto-reset events over the Win32 event API.
#include "platform/Event.h"

#include <windows.h>

namespace platform {

EventHandle CreateAutoResetEvent() {
    // No security attributes, auto-reset, initially unsignalled, no name.
    return CreateEventW(nullptr, FALSE, FALSE, nullptr);
}

bool WaitForEvent(EventHandle event) {
    return event != nullptr && WaitForSingleObject(event, INFINITE) == WAIT_OBJECT_0;
}

bool SignalEvent(EventHandle event) {
    return event != nullptr && SetEvent(event) != 0;
}

void CloseEvent(EventHandle event) {
    if (event != nullptr) {
        CloseHandle(event);
    }
}

}  // namespace platform
