// IdeWindow.h: the IDE's borderless window, driven by a window procedure of
// the program's own that sees every message as (message, wParam, lParam).
//
// Windows: a registered class with icons, a WS_POPUP window over the work
// area of the monitor at (0, 0), the dark frame attributes, GDI icons and the
// real title calls. Linux stand-in: the headless window of platform/Window.h
// (a 1920 x 1080 screen, messages from tests and QUORVALIN_HEADLESS_SCRIPT)
// whose events reach the procedure as the Win32 messages they stand for;
// icons are decoded from the .ico file's 32-bit images. Main thread only.
#pragma once

#include "platform/D3D12Api.h"
#include "platform/Window.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// [SECTION] Messages ----------------------------------------------------------
// Win32 values on both platforms; the Windows side checks them against the SDK.

using MessageWParam = std::uintptr_t;
using MessageLParam = std::intptr_t;
using MessageResult = std::intptr_t;
using WindowProcedure = MessageResult (*)(HWND window, unsigned message, MessageWParam wParam,
                                          MessageLParam lParam);

namespace wm {
inline constexpr unsigned kDestroy = 0x0002;
inline constexpr unsigned kSize = 0x0005;
inline constexpr unsigned kSetText = 0x000C;
inline constexpr unsigned kGetText = 0x000D;
inline constexpr unsigned kGetTextLength = 0x000E;
inline constexpr unsigned kClose = 0x0010;
inline constexpr unsigned kActivateApp = 0x001C;
inline constexpr unsigned kNcCalcSize = 0x0083;
inline constexpr unsigned kNcHitTest = 0x0084;
inline constexpr unsigned kKeyDown = 0x0100;
inline constexpr unsigned kSysKeyDown = 0x0104;
inline constexpr unsigned kSysCommand = 0x0112;
inline constexpr unsigned kMouseMove = 0x0200;
inline constexpr unsigned kLButtonDown = 0x0201;
inline constexpr unsigned kRButtonDown = 0x0204;
inline constexpr unsigned kMButtonDown = 0x0207;
inline constexpr MessageWParam kSizeMinimized = 1;  // SIZE_MINIMIZED
inline constexpr MessageWParam kScKeyMenu = 0xF100; // SC_KEYMENU
}  // namespace wm

// Hit-test answers (HT*).
namespace hit {
inline constexpr int kClient = 1;
inline constexpr int kLeft = 10;
inline constexpr int kRight = 11;
inline constexpr int kTop = 12;
inline constexpr int kTopLeft = 13;
inline constexpr int kTopRight = 14;
inline constexpr int kBottom = 15;
inline constexpr int kBottomLeft = 16;
inline constexpr int kBottomRight = 17;
}  // namespace hit

// [SECTION] Icons ---------------------------------------------------------------

using IconHandle = void*;  // HICON on Windows

// Loads an .ico file at the requested size (LoadImage, LR_LOADFROMFILE); null
// when it cannot. The Linux handle stands for the file and is never drawn.
IconHandle LoadIconFile(const std::filesystem::path& file, int width, int height);
// The system's default application icon (IDI_APPLICATION).
IconHandle SystemApplicationIcon();

// The icon of `file` drawn at 32 x 32 (at least 16 x 16) into 32-bit RGBA
// pixels, rows packed. Windows: GDI draws it over black. Linux: the file's
// 32 x 32 PNG or 32-bit image. False when the file has no usable icon.
bool DrawIconFilePixels(const std::filesystem::path& file, int& width, int& height,
                        std::vector<std::uint8_t>& rgba);

// [SECTION] Window ---------------------------------------------------------------

// Turns on per-monitor DPI awareness for the process (nothing on Linux).
void EnableProcessDpiAwareness();

// Registers the class with `procedure`, its icons and the arrow cursor.
// False when the system refuses.
bool RegisterProgramWindowClass(std::string_view className, WindowProcedure procedure,
                                IconHandle largeIcon, IconHandle smallIcon);

// The work area (task bar excluded) of the monitor containing (0, 0), or of
// the primary monitor; false when the monitor cannot be queried.
bool WorkAreaAtOrigin(WindowRect& area);

// Creates a WS_POPUP window of the registered class at `rect`; null on failure.
HWND CreatePopupProgramWindow(std::string_view className, std::string_view titleUtf8,
                              const WindowRect& rect);
void SetWindowIcons(HWND window, IconHandle largeIcon, IconHandle smallIcon);

// The system's default processing (DefWindowProcW); on Linux the answers a
// borderless window gets (HTCLIENT for WM_NCHITTEST, 0 otherwise; WM_CLOSE
// destroys the window).
MessageResult DefaultWindowProcedure(HWND window, unsigned message, MessageWParam wParam,
                                     MessageLParam lParam);

// The dark frame attribute and a one-pixel frame extension at the top.
void UseDarkBorderlessFrame(HWND window);

// Shows the window maximised over `rect`, brings it forward and activates it.
void ShowProgramWindow(HWND window, const WindowRect& rect);

void DestroyProgramWindow(HWND window);

// [SECTION] Title -----------------------------------------------------------------

struct TitleCallResult {
    bool ok = false;
    unsigned long error = 0;  // GetLastError after the call
};
TitleCallResult SetWindowTitleWide(HWND window, const std::wstring& title);
TitleCallResult SetWindowTitleUtf8(HWND window, std::string_view title);
// GetWindowTextLengthW, and the title read back (trimmed to what was copied).
int WindowTitleLength(HWND window);
std::wstring ReadWindowTitle(HWND window);

// [SECTION] Geometry and DPI -----------------------------------------------------

WindowRect WindowRectangleOf(HWND window);
// SM_CXPADDEDBORDER + SM_CXFRAME, and the same with SM_CYFRAME.
void ResizeBorderWidths(int& horizontal, int& vertical);
bool ScreenToClientPoint(HWND window, int& x, int& y);
// The window's DPI scale (1.0 at 96 DPI); Linux: 1.0 unless a test sets it.
float WindowDpiScale(HWND window);

void SleepMilliseconds(int milliseconds);

// [SECTION] Title-bar buttons -------------------------------------------------------

// Whether the left mouse button went down since the previous call (the low
// bit of GetAsyncKeyState for VK_LBUTTON). Linux: set by a posted left
// click, cleared by the call.
bool LeftButtonPressedSinceLastQuery();
// Minimises the window (ShowWindow SW_MINIMIZE); the headless window
// records it and goes on running frames.
void MinimizeWindow(HWND window);
// Asks the window to close (PostMessageA WM_CLOSE); the headless window
// closes as the script's `close` does.
void PostCloseRequest(HWND window);

// The process's current folder as UTF-8 (empty when unknown).
std::string CurrentFolderUtf8();

}  // namespace platform
