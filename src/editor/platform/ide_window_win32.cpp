// ide_window_win32.cpp: the IDE's borderless window on Windows: class
// registration with icons, the popup over the work area, the dark frame,
// the title calls, icon pixels through GDI and the border metrics.
#include "platform/IdeWindow.h"

#include "core/platform/win32_text.h"

#include <windows.h>
#include <dwmapi.h>

#include <thread>

namespace platform {

// The portable message constants must equal the Win32 values, because ProcedureTrampoline passes
// message numbers through unchanged.
static_assert(wm::kDestroy == WM_DESTROY && wm::kSize == WM_SIZE && wm::kSetText == WM_SETTEXT &&
              wm::kGetText == WM_GETTEXT && wm::kGetTextLength == WM_GETTEXTLENGTH &&
              wm::kClose == WM_CLOSE && wm::kActivateApp == WM_ACTIVATEAPP &&
              wm::kNcCalcSize == WM_NCCALCSIZE && wm::kNcHitTest == WM_NCHITTEST &&
              wm::kKeyDown == WM_KEYDOWN && wm::kSysKeyDown == WM_SYSKEYDOWN &&
              wm::kSysCommand == WM_SYSCOMMAND && wm::kMouseMove == WM_MOUSEMOVE &&
              wm::kLButtonDown == WM_LBUTTONDOWN && wm::kRButtonDown == WM_RBUTTONDOWN &&
              wm::kMButtonDown == WM_MBUTTONDOWN && wm::kSizeMinimized == SIZE_MINIMIZED &&
              wm::kScKeyMenu == SC_KEYMENU);
// Hit-test codes returned by the program procedure go back to Windows as they are, so these must
// match too.
static_assert(hit::kClient == HTCLIENT && hit::kLeft == HTLEFT && hit::kRight == HTRIGHT &&
              hit::kTop == HTTOP && hit::kTopLeft == HTTOPLEFT && hit::kTopRight == HTTOPRIGHT &&
              hit::kBottom == HTBOTTOM && hit::kBottomLeft == HTBOTTOMLEFT &&
              hit::kBottomRight == HTBOTTOMRIGHT);

namespace {

// Set by RegisterProgramWindowClass and shared by all windows of the class; a later registration
// replaces it.
WindowProcedure programProcedure = nullptr;

// Until a procedure is registered, messages go to DefWindowProcW. After that, each message is
// handed straight to the program procedure with its parameters cast to the portable types, and
// that procedure's result is returned.
LRESULT CALLBACK ProcedureTrampoline(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (programProcedure == nullptr) {
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    return programProcedure(hwnd, message, static_cast<MessageWParam>(wParam), static_cast<MessageLParam>(lParam));
}

}  // namespace

// [SECTION] Icons ------------------------------------------------------------------

IconHandle LoadIconFile(const std::filesystem::path& file, int width, int height) {
    // LR_LOADFROMFILE reads the .ico from disk at the requested size; a failure yields null.
    return LoadImageW(nullptr, file.c_str(), IMAGE_ICON, width, height, LR_LOADFROMFILE);
}

IconHandle SystemApplicationIcon() {
    return LoadIconW(nullptr, IDI_APPLICATION);
}

bool DrawIconFilePixels(const std::filesystem::path& file, int& width, int& height,
                        std::vector<std::uint8_t>& rgba) {
    // Loads at 32 by 32, so in most cases the pixels come out at that size.
    HICON icon = static_cast<HICON>(LoadImageW(nullptr, file.c_str(), IMAGE_ICON, 32, 32, LR_LOADFROMFILE));
    if (icon == nullptr) {
        return false;
    }
    ICONINFO info = {};
    // The bitmaps GetIconInfo returns belong to the caller and are deleted below.
    if (!GetIconInfo(icon, &info)) {
        DestroyIcon(icon);
        return false;
    }
    BITMAP bitmap = {};
    int w = 32;
    int h = 32;
    // The size comes from the colour bitmap, or from the mask for a monochrome icon. Unreadable or
    // non-positive sizes fall back to 32; a 32x64 monochrome mask gives 32x32.
    if (GetObjectA(info.hbmColor != nullptr ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap) != 0) {
        w = bitmap.bmWidth >= 1 ? bitmap.bmWidth : 32;
        h = bitmap.bmHeight >= 1 ? bitmap.bmHeight : 32;
        if (info.hbmColor == nullptr && h != 1) {
            h /= 2;  // a monochrome mask holds the AND and XOR images
        }
    }
    // Both sides are raised to at least 16.
    w = w < 16 ? 16 : w;
    h = h < 16 ? 16 : h;
    BITMAPINFO header = {};
    header.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    header.bmiHeader.biWidth = w;
    header.bmiHeader.biHeight = -h;  // top-down
    header.bmiHeader.biPlanes = 1;
    header.bmiHeader.biBitCount = 32;
    header.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    // A 32-bit top-down DIB section exposes its bits in BGRA, with rows already in output order.
    HBITMAP section = CreateDIBSection(screen, &header, DIB_RGB_COLORS, &bits, nullptr, 0);
    bool drawn = false;
    if (memory != nullptr && section != nullptr && bits != nullptr) {
        HGDIOBJ old = SelectObject(memory, section);
        // Clears every byte to zero first, so pixels the icon does not cover come out as
        // transparent black.
        PatBlt(memory, 0, 0, w, h, BLACKNESS);
        DrawIconEx(memory, 0, 0, icon, w, h, 0, nullptr, DI_NORMAL);
        // GdiFlush makes sure drawing has finished before the bits are read.
        GdiFlush();
        const auto* bgra = static_cast<const std::uint8_t*>(bits);
        rgba.resize(static_cast<std::size_t>(w) * h * 4);
        // Swaps blue and red to turn BGRA into RGBA.
        for (std::size_t i = 0; i < rgba.size(); i += 4) {
            rgba[i] = bgra[i + 2];
            rgba[i + 1] = bgra[i + 1];
            rgba[i + 2] = bgra[i];
            rgba[i + 3] = bgra[i + 3];
        }
        // The old bitmap is selected back before the section is deleted below.
        SelectObject(memory, old);
        drawn = true;
    }
    if (section != nullptr) DeleteObject(section);
    if (memory != nullptr) DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    if (info.hbmColor != nullptr) DeleteObject(info.hbmColor);
    if (info.hbmMask != nullptr) DeleteObject(info.hbmMask);
    DestroyIcon(icon);
    // width and height are set even when drawing failed.
    width = w;
    height = h;
    return drawn;
}

// [SECTION] Window ------------------------------------------------------------------

void EnableProcessDpiAwareness() {
    using SetContextFn = BOOL(WINAPI*)(HANDLE);
    // SetProcessDpiAwarenessContext is looked up at run time, so the program still runs where
    // user32 lacks it. If it is missing or fails, system DPI awareness is set instead.
    if (HMODULE user32 = GetModuleHandleW(L"user32.dll")) {
        auto setContext = reinterpret_cast<SetContextFn>(
            reinterpret_cast<void*>(GetProcAddress(user32, "SetProcessDpiAwarenessContext")));
        if (setContext != nullptr && setContext(reinterpret_cast<HANDLE>(-4))) {  // PER_MONITOR_AWARE_V2
            return;
        }
    }
    SetProcessDPIAware();
}

bool RegisterProgramWindowClass(std::string_view className, WindowProcedure procedure, IconHandle largeIcon,
                                IconHandle smallIcon) {
    // The procedure is stored before registering and is kept even if RegisterClassExW fails.
    programProcedure = procedure;
    const std::wstring name = win32::Utf8ToWide(className);
    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = ProcedureTrampoline;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hIcon = static_cast<HICON>(largeIcon);
    windowClass.hIconSm = static_cast<HICON>(smallIcon);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = name.c_str();
    return RegisterClassExW(&windowClass) != 0;
}

bool WorkAreaAtOrigin(WindowRect& area) {
    // Work area, excluding the taskbar, of the primary monitor, the one containing point 0,0.
    HMONITOR monitor = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
    MONITORINFO info = {};
    info.cbSize = sizeof info;
    if (monitor == nullptr || !GetMonitorInfoW(monitor, &info)) {
        return false;
    }
    area = {info.rcWork.left, info.rcWork.top, info.rcWork.right, info.rcWork.bottom};
    return true;
}

HWND CreatePopupProgramWindow(std::string_view className, std::string_view titleUtf8, const WindowRect& rect) {
    // WS_POPUP has no caption or border; UseDarkBorderlessFrame sets up the frame.
    return CreateWindowExW(0, win32::Utf8ToWide(className).c_str(), win32::Utf8ToWide(titleUtf8).c_str(), WS_POPUP,
                           rect.left, rect.top, rect.Width(), rect.Height(), nullptr, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
}

void SetWindowIcons(HWND window, IconHandle largeIcon, IconHandle smallIcon) {
    // Sets the big and small icons of the window.
    SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(largeIcon));
    SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon));
}

MessageResult DefaultWindowProcedure(HWND window, unsigned message, MessageWParam wParam, MessageLParam lParam) {
    return DefWindowProcW(window, message, static_cast<WPARAM>(wParam), static_cast<LPARAM>(lParam));
}

void UseDarkBorderlessFrame(HWND window) {
    const BOOL dark = TRUE;
    DwmSetWindowAttribute(window, 20 /* DWMWA_USE_IMMERSIVE_DARK_MODE */, &dark, sizeof dark);
    // Extends the DWM frame one pixel into the bottom of the client area.
    const MARGINS margins = {0, 0, 1, 0};
    DwmExtendFrameIntoClientArea(window, &margins);
}

void ShowProgramWindow(HWND window, const WindowRect& rect) {
    // Shows the window maximized, then moves it to rect. SWP_FRAMECHANGED makes Windows recompute
    // the non-client area.
    ShowWindow(window, SW_SHOWMAXIMIZED);
    SetWindowPos(window, nullptr, rect.left, rect.top, rect.Width(), rect.Height(),
                 SWP_SHOWWINDOW | SWP_FRAMECHANGED);
    SetForegroundWindow(window);
    SetActiveWindow(window);
    UpdateWindow(window);
}

void DestroyProgramWindow(HWND window) {
    // The IsWindow check makes a null or already destroyed handle do nothing.
    if (IsWindow(window)) {
        DestroyWindow(window);
    }
}

// [SECTION] Title -------------------------------------------------------------------

TitleCallResult SetWindowTitleWide(HWND window, const std::wstring& title) {
    // Clearing the error first makes a success report 0 rather than a stale code.
    SetLastError(0);
    const BOOL ok = SetWindowTextW(window, title.c_str());
    return {ok != FALSE, GetLastError()};
}

TitleCallResult SetWindowTitleUtf8(HWND window, std::string_view title) {
    SetLastError(0);
    const BOOL ok = SetWindowTextW(window, win32::Utf8ToWide(title).c_str());
    return {ok != FALSE, GetLastError()};
}

int WindowTitleLength(HWND window) {
    return GetWindowTextLengthW(window);
}

std::wstring ReadWindowTitle(HWND window) {
    const int length = GetWindowTextLengthW(window);
    if (length <= 0) {
        return {};
    }
    // The extra character leaves room for the terminator GetWindowTextW writes.
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const int copied = GetWindowTextW(window, text.data(), length + 1);
    // Trims to the copied count. A count outside 0 to length keeps the reported length.
    text.resize(copied >= 0 && copied <= length ? static_cast<std::size_t>(copied) : static_cast<std::size_t>(length));
    return text;
}

// [SECTION] Geometry and DPI --------------------------------------------------------

WindowRect WindowRectangleOf(HWND window) {
    RECT rect = {};
    // If the call fails, the zero rectangle is returned.
    GetWindowRect(window, &rect);
    return {rect.left, rect.top, rect.right, rect.bottom};
}

void ResizeBorderWidths(int& horizontal, int& vertical) {
    // SM_CXPADDEDBORDER serves both axes, since Windows defines no vertical padded-border metric.
    horizontal = GetSystemMetrics(SM_CXPADDEDBORDER) + GetSystemMetrics(SM_CXFRAME);
    vertical = GetSystemMetrics(SM_CXPADDEDBORDER) + GetSystemMetrics(SM_CYFRAME);
}

bool ScreenToClientPoint(HWND window, int& x, int& y) {
    POINT point = {x, y};
    // x and y change only when the conversion succeeds.
    if (!ScreenToClient(window, &point)) {
        return false;
    }
    x = point.x;
    y = point.y;
    return true;
}

float WindowDpiScale(HWND window) {
    using GetDpiFn = UINT(WINAPI*)(HWND);
    // GetDpiForWindow is looked up at run time; a DPI of 144 gives 1.5. Without it, or when it
    // returns 0, the window DC's horizontal DPI is used, and 96 when no DC is available.
    if (HMODULE user32 = GetModuleHandleW(L"user32.dll")) {
        auto getDpi = reinterpret_cast<GetDpiFn>(reinterpret_cast<void*>(GetProcAddress(user32, "GetDpiForWindow")));
        if (getDpi != nullptr) {
            const UINT dpi = getDpi(window);
            if (dpi != 0) {
                return static_cast<float>(dpi) / 96.0f;
            }
        }
    }
    HDC dc = GetDC(window);
    const int dpi = dc != nullptr ? GetDeviceCaps(dc, LOGPIXELSX) : 96;
    ReleaseDC(window, dc);
    return static_cast<float>(dpi) / 96.0f;
}

bool LeftButtonPressedSinceLastQuery() {
    // The low bit of GetAsyncKeyState is set when the button was pressed since the previous call.
    return (GetAsyncKeyState(VK_LBUTTON) & 1) != 0;
}

void MinimizeWindow(HWND window) {
    ShowWindow(window, SW_MINIMIZE);
}

void PostCloseRequest(HWND window) {
    // Posted rather than sent, so the close is handled later by the message loop.
    PostMessageA(window, WM_CLOSE, 0, 0);
}

void SleepMilliseconds(int milliseconds) {
    Sleep(static_cast<DWORD>(milliseconds));
}

std::string CurrentFolderUtf8() {
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::current_path(error);
    // Converts from the wide path so the result is UTF-8 rather than the narrow code page.
    return error ? std::string() : win32::WideToUtf8(folder.wstring());
}

}  // namespace platform
