// Event.h: an auto-reset event the CPU can block on until another party
// signals it. The command context waits on one for GPU fence completion; on
// Linux the headless Direct3D 12 runtime signals it.
//
// Deliberately minimal: no time-outs, no names, no manual-reset events.
#pragma once

namespace platform {

// The OS event object (a Win32 HANDLE on Windows), so it can be given to
// ID3D12Fence::SetEventOnCompletion unchanged.
using EventHandle = void*;

// A new auto-reset event, unsignalled. nullptr when the OS refuses.
EventHandle CreateAutoResetEvent();

// Blocks, with no time-out, until `event` is signalled, and resets it.
// Returns at once with false for a null handle or when the OS reports an error.
bool WaitForEvent(EventHandle event);

// Signals `event`, releasing one waiter (or the next one to wait).
// False for a null handle or when the OS refuses.
bool SignalEvent(EventHandle event);

// Frees the event. A null handle is ignored.
void CloseEvent(EventHandle event);

}  // namespace platform
