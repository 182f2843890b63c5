// Window.h: a top-level program window with its message queue, as the player
// (and the screen saver) use it: one window, its frame style, title and
// placement, the cursor, the physical key state and a one-message-per-turn
// message pump.
//
// Windows: a Win32 window whose procedure paints black, never shows a cursor
// and hands the messages programs care about to their handler as
// WindowEvents, everything else to DefWindowProc. Linux stand-in: a headless
// window (fixed 1920 x 1080 screen, no events unless a test or the script in
// QUORVALIN_HEADLESS_SCRIPT posts them; see platform/HeadlessWindow.h).
// Main thread only. Key codes are Win32 virtual-key codes on both platforms.
#pragma once

#include "platform/D3D12Api.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace platform {

// [SECTION] Keys ----------------------------------------------------------------

inline constexpr int kKeyReturn = 0x0D;  // VK_RETURN
inline constexpr int kKeyAlt = 0x12;     // VK_MENU
inline constexpr int kKeyEscape = 0x1B;  // VK_ESCAPE

// [SECTION] Geometry and styles ---------------------------------------------------

struct WindowRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

enum class WindowFrame {
    Popup,       // WS_POPUP: no frame, no caption
    Overlapped,  // WS_OVERLAPPEDWINDOW: caption, borders, system menu
};

struct WindowCreation {
    std::string className;  // registered on first use: no icon, no cursor, black background
    std::string title;      // UTF-8
    WindowFrame frame = WindowFrame::Overlapped;
    bool topmost = false;   // WS_EX_TOPMOST
    bool visible = false;   // shown at creation (WS_VISIBLE)
    int x = 0;
    int y = 0;
    int width = 0;          // outer size, frame included
    int height = 0;
};

// [SECTION] Events -------------------------------------------------------------------

enum class WindowEventKind {
    KeyDown,          // WM_KEYDOWN: `key`
    SysKeyDown,       // WM_SYSKEYDOWN: `key`, `altHeld` (bit 29 of the key data)
    MouseButtonDown,  // WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN: `button` 0, 1, 2
    MouseMove,        // WM_MOUSEMOVE: `x`, `y` in client coordinates, signed
    Resized,          // WM_SIZE: the client area's new `width` and `height`
    Destroyed,        // WM_DESTROY
};

struct WindowEvent {
    WindowEventKind kind = WindowEventKind::KeyDown;
    int key = 0;
    bool altHeld = false;
    int button = 0;
    int x = 0;
    int y = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// The program's side of the window procedure. Returns true when it handled
// the event; false hands it to the platform's default processing.
using WindowEventHandler = std::function<bool(const WindowEvent&)>;

// Sees every native message first (Windows: message, wParam, lParam; never
// called on the headless window). Returning true ends the message's handling.
// Dear ImGui's Win32 backend plugs in here.
using NativeMessageHook = bool (*)(HWND window, unsigned message, std::uintptr_t wParam,
                                   std::intptr_t lParam);

// [SECTION] Window -------------------------------------------------------------------

class AppWindow;

// Registers the class (once per name) and creates the window. Null when the OS
// refuses. `handler` may be called during creation and during any call below
// that changes the window's size.
AppWindow* CreateAppWindow(const WindowCreation& creation, WindowEventHandler handler);

// Destroys the window (its handler sees Destroyed) and frees it; null is ignored.
void DestroyAppWindow(AppWindow* window);

// The handle the swap chain is created for.
HWND NativeWindowHandle(const AppWindow* window);

void SetNativeMessageHook(AppWindow* window, NativeMessageHook hook);

// Shows the window, updates it and brings it to the foreground.
void ShowAppWindow(AppWindow* window);

// Gives the window `frame` (visible), places it at (x, y) with the given outer
// size, topmost or not, and makes the new frame take effect (SWP_FRAMECHANGED).
void SetWindowFrame(AppWindow* window, WindowFrame frame, bool topmost, int x, int y, int width,
                    int height);

// Resizes the window, without moving it or changing its z-order, so that its
// client area is width x height for an overlapped frame without menu.
void ResizeClientArea(AppWindow* window, int width, int height);

// The window's outer rectangle in screen coordinates.
WindowRect GetWindowRectangle(const AppWindow* window);

// Sets the title (UTF-8).
void SetWindowTitle(AppWindow* window, std::string_view title);

// The cursor position in the window's client coordinates; false when unknown.
bool CursorClientPosition(const AppWindow* window, int& x, int& y);

// The size of the window's client area in pixels; false when unknown.
bool ClientAreaSize(const AppWindow* window, int& width, int& height);

// [SECTION] Screen, cursor and keys ----------------------------------------------

// The primary screen's size in pixels.
void PrimaryScreenSize(int& width, int& height);

// ShowCursor: raises (true) or lowers (false) the cursor display counter by
// one and returns the new count; the cursor shows while the count is >= 0.
int ChangeCursorDisplayCount(bool show);

// Whether the key is physically down right now (GetAsyncKeyState), whatever
// window has the focus and whatever the message queue holds.
bool IsKeyHeld(int key);

// [SECTION] Message queue ----------------------------------------------------------

struct PumpedMessage {
    bool quit = false;           // WM_QUIT
    int exitCode = 0;            // its exit code
    bool escapeKeyDown = false;  // WM_KEYDOWN of the Escape key
};

// Takes one message of the thread's queue, if any (PeekMessage, all windows,
// removing), translates and dispatches it, and describes it in `message`.
// Returns false when the queue was empty.
bool PumpMessage(PumpedMessage& message);

// Posts WM_QUIT with `exitCode` to the thread's queue.
void PostQuit(int exitCode);

}  // namespace platform
