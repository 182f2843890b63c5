// HeadlessWindow.h: the test-facing side of the Linux headless window
// (platform/Window.h). Linux builds only; the product never includes it.
//
// The headless screen is 1920 x 1080. An overlapped window's client area is
// its outer rectangle less a fixed frame (8 pixels left, right and bottom, 31
// at the top); a popup's is the whole rectangle. Nothing happens to the window
// unless the product changes it, a test posts an event, or the script runs.
//
// Script: QUORVALIN_HEADLESS_SCRIPT, read when a window is created, is a list
// of "<frame>:<action>" items separated by ';'. The items of frame N are
// posted when the message pump finds the queue empty after N frames have run
// (a frame runs each time the pump finds the queue empty), so "0:key=escape"
// quits before the first frame and "120:key=escape" after exactly 120 frames.
// "<seconds>s:<action>" items are posted instead once that much real time has
// passed since the script was read, e.g. "4.5s:key=escape".
// Actions:
//   key=<k>        WM_KEYDOWN of key k            syskey=<k>    WM_SYSKEYDOWN of k with Alt held
//   hold=<k>       k physically down from now on  release=<k>   k up again
//   size=<w>x<h>   the user resizes the client area to w x h (WM_SIZE)
//   move=<x>,<y>   WM_MOUSEMOVE at client (x, y)  click=<b>     button b (left, right, middle) down
//   close          the window is closed (WM_DESTROY)
// Keys: escape, return, alt, space, a letter or digit, or a code such as 0x44.
// A malformed item is reported on standard error and skipped.
#pragma once

#include "platform/Window.h"

#include <cstdint>
#include <set>
#include <string>
#include <string_view>

namespace platform::headless_window {

inline constexpr int kScreenWidth = 1920;
inline constexpr int kScreenHeight = 1080;
// The frame of an overlapped window.
inline constexpr WindowRect kOverlappedFrame = {8, 31, 8, 8};  // left, top, right, bottom insets

struct WindowView {
    bool exists = false;
    HWND handle{};
    std::string className;
    std::string title;
    WindowFrame frame = WindowFrame::Overlapped;
    bool topmost = false;
    bool visible = false;
    bool foreground = false;
    bool minimized = false;
    WindowRect rect;  // outer rectangle, screen coordinates
    int clientWidth = 0;
    int clientHeight = 0;
};

struct View {
    WindowView window;            // the current (or last) window
    int cursorDisplayCount = 0;   // ShowCursor's counter; starts at 0 (visible)
    std::uint64_t framesRun = 0;  // times the pump found the queue empty
    std::size_t queuedMessages = 0;
    std::set<int> heldKeys;
    int cursorX = 0;              // the cursor in client coordinates
    int cursorY = 0;
    bool leftPressedSinceQuery = false;  // a left click reached the window since the last query
};

View Inspect();

// Forgets the queue, the script, held keys, the frame count and the cursor.
// A window that still exists stays as it is.
void Reset();

// Replaces the script (see above) as if read from the environment at window
// creation. Returns false when an item was malformed (the others are kept).
bool SetScript(std::string_view script);

// Posting: each event is queued as its Win32 message would be and reaches the
// window's handler when the pump takes it.
void PostKeyDown(int key);
void PostSysKeyDown(int key, bool altHeld);
void PostMouseMove(int x, int y);
void PostMouseButtonDown(int button);
void PostResize(int clientWidth, int clientHeight);  // the window takes the size at once
void PostClose();

// Whether a left click reached the window since the last call; clears it.
bool TakeLeftButtonPress();
// The window is minimised (recorded only; frames go on).
void Minimize();

// The physical key state IsKeyHeld reports.
void SetKeyHeld(int key, bool held);

// The DPI scale the IDE's window reports (platform/IdeWindow.h); 1.0 until set.
void SetDpiScale(float scale);

}  // namespace platform::headless_window
