// event_posix.cpp: auto-reset events for POSIX hosts, a flag guarded by a
// mutex and a condition variable. The handle is a pointer to that state.
#include "platform/Event.h"

#include <condition_variable>
#include <mutex>
#include <new>

namespace platform {

namespace {

struct PosixEvent {
    std::mutex mutex;
    std::condition_variable signalled;
    bool set = false;
};

}  // namespace

EventHandle CreateAutoResetEvent() {
    return new (std::nothrow) PosixEvent;
}

bool WaitForEvent(EventHandle event) {
    if (event == nullptr) {
        return false;
    }
    auto* state = static_cast<PosixEvent*>(event);
    std::unique_lock lock(state->mutex);
    state->signalled.wait(lock, [state] { return state->set; });
    state->set = false;  // auto-reset: one wait consumes one signal
    return true;
}

bool SignalEvent(EventHandle event) {
    if (event == nullptr) {
        return false;
    }
    auto* state = static_cast<PosixEvent*>(event);
    {
        std::lock_guard lock(state->mutex);
        state->set = true;
    }
    state->signalled.notify_one();
    return true;
}

void CloseEvent(EventHandle event) {
    delete static_cast<PosixEvent*>(event);
}

}  // namespace platform
