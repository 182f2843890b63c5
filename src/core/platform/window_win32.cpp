// window_win32.cpp: the program window on Windows. The window procedure
// gives the native hook (Dear ImGui's Win32 backend) the first look, paints
// the window black, hides the cursor over it, turns the messages programs
// handle into WindowEvents and leaves the rest to DefWindowProc.
#include "platform/Window.h"

#include "win32_text.h"

#include <windows.h>
#include <windowsx.h>

namespace platform {

// Owned by whoever called CreateAppWindow and freed only by DestroyAppWindow. The window procedure
// finds it through the window's GWLP_USERDATA slot, so it must outlive every message sent to its
// window.
class AppWindow {
public:
    // Set during WM_NCCREATE and cleared at WM_NCDESTROY. The functions below test it for null, so
    // a window the system has already destroyed is treated as absent and DestroyWindow is not
    // called a second time.
    HWND hwnd = nullptr;
    WindowEventHandler handler;
    // Once set, it sees every message before anything else does. A true result makes the procedure
    // return 1 at once, with no painting, no event and no DefWindowProcW.
    NativeMessageHook hook = nullptr;
};

namespace {

// Both the class registration and CreateWindowExW use this executable instance, because the class
// is looked up by name and instance together.
HINSTANCE ProgramInstance() {
    return GetModuleHandleW(nullptr);
}

// Popup gives a window without caption or border. Any other frame gets the captioned, resizable
// overlapped style.
DWORD FrameStyle(WindowFrame frame) {
    return frame == WindowFrame::Popup ? WS_POPUP : WS_OVERLAPPEDWINDOW;
}

// The event a message stands for; false for messages programs do not handle.
bool ToEvent(UINT message, WPARAM wParam, LPARAM lParam, WindowEvent& event) {
    switch (message) {
    case WM_KEYDOWN:
        event.kind = WindowEventKind::KeyDown;
        // For key messages, wParam is the virtual-key code.
        event.key = static_cast<int>(wParam);
        return true;
    case WM_SYSKEYDOWN:
        event.kind = WindowEventKind::SysKeyDown;
        event.key = static_cast<int>(wParam);
        event.altHeld = (lParam & (LPARAM(1) << 29)) != 0;  // the context code: Alt is down
        return true;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        event.kind = WindowEventKind::MouseButtonDown;
        // Left maps to 0, right to 1 and middle to 2.
        event.button = message == WM_LBUTTONDOWN ? 0 : message == WM_RBUTTONDOWN ? 1 : 2;
        return true;
    case WM_MOUSEMOVE:
        event.kind = WindowEventKind::MouseMove;
        // The signed macros keep coordinates negative when the pointer lies left of or above the
        // client area; LOWORD and HIWORD would turn them into large positive values.
        event.x = GET_X_LPARAM(lParam);
        event.y = GET_Y_LPARAM(lParam);
        return true;
    case WM_SIZE:
        event.kind = WindowEventKind::Resized;
        // The low and high words carry the new client width and height.
        event.width = LOWORD(lParam);
        event.height = HIWORD(lParam);
        return true;
    case WM_DESTROY:
        event.kind = WindowEventKind::Destroyed;
        return true;
    default:
        return false;
    }
}

LRESULT CALLBACK AppWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // The user data stays 0 until WM_NCCREATE, so messages sent before it have no AppWindow and go
    // straight to DefWindowProcW.
    auto* window = reinterpret_cast<AppWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        // lpCreateParams is the AppWindow that CreateAppWindow passed as the last argument of
        // CreateWindowExW.
        window = static_cast<AppWindow*>(create->lpCreateParams);
        window->hwnd = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window));
    }
    if (window != nullptr && window->hook != nullptr &&
        window->hook(hwnd, message, static_cast<std::uintptr_t>(wParam), static_cast<std::intptr_t>(lParam))) {
        return 1;
    }
    switch (message) {
    case WM_ERASEBKGND:
        // wParam is the device context to erase. Returning 1 marks the background as erased even
        // when no context was given.
        if (wParam != 0) {
            RECT client = {};
            GetClientRect(hwnd, &client);
            FillRect(reinterpret_cast<HDC>(wParam), &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        }
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT paint = {};
        // Only BeginPaint and EndPaint validate the update region; without them WM_PAINT would
        // keep arriving. EndPaint is called even when no context came back.
        HDC dc = BeginPaint(hwnd, &paint);
        if (dc != nullptr) {
            FillRect(dc, &paint.rcPaint, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        }
        EndPaint(hwnd, &paint);
        return 0;
    }
    case WM_SETCURSOR:
        // The cursor is also hidden over the frame and caption, because WM_SETCURSOR arrives for
        // the whole window. Returning 1 keeps DefWindowProcW from restoring a cursor.
        SetCursor(nullptr);  // no cursor over the picture, ever
        return 1;
    case WM_NCDESTROY:
        // This is the last message a window gets. Clearing both links leaves the AppWindow alive
        // but marked as having no window.
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        if (window != nullptr) {
            window->hwnd = nullptr;
        }
        break;
    default:
        break;
    }
    // WM_ERASEBKGND, WM_PAINT and WM_SETCURSOR never get here. For the other messages, a handler
    // returning true ends with 0, while false or an unmapped message passes to DefWindowProcW.
    WindowEvent event;
    if (window != nullptr && window->handler && ToEvent(message, wParam, lParam, event) &&
        window->handler(event)) {
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

// Returns null when class registration or window creation fails. Otherwise the caller owns the
// result.
AppWindow* CreateAppWindow(const WindowCreation& creation, WindowEventHandler handler) {
    const std::wstring className = win32::Utf8ToWide(creation.className);
    WNDCLASSW windowClass = {};
    windowClass.style = 0;
    windowClass.lpfnWndProc = AppWindowProc;
    windowClass.hInstance = ProgramInstance();
    windowClass.hIcon = nullptr;
    windowClass.hCursor = nullptr;
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    windowClass.lpszClassName = className.c_str();
    // A repeat registration under the same name is accepted, and the class first registered is
    // then used as it stands.
    if (RegisterClassW(&windowClass) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        return nullptr;
    }
    // It is allocated and given its handler before CreateWindowExW, so messages sent during
    // creation, such as WM_SIZE, already reach the handler. The hook is still null at that point.
    auto* window = new AppWindow;
    window->handler = std::move(handler);
    const std::wstring title = win32::Utf8ToWide(creation.title);
    const DWORD style = FrameStyle(creation.frame) | (creation.visible ? WS_VISIBLE : 0);
    const DWORD extendedStyle = creation.topmost ? WS_EX_TOPMOST : 0;
    // x, y, width and height set the outer window, frame included, not the client area.
    const HWND hwnd = CreateWindowExW(extendedStyle, className.c_str(), title.c_str(), style, creation.x,
                                      creation.y, creation.width, creation.height, nullptr, nullptr,
                                      ProgramInstance(), window);
    if (hwnd == nullptr) {
        delete window;
        return nullptr;
    }
    return window;
}

void DestroyAppWindow(AppWindow* window) {
    if (window == nullptr) {
        return;
    }
    if (window->hwnd != nullptr) {
        // DestroyWindow sends WM_DESTROY, which reaches the handler as Destroyed, and then
        // WM_NCDESTROY, all before the AppWindow is deleted.
        DestroyWindow(window->hwnd);
    }
    delete window;
}

HWND NativeWindowHandle(const AppWindow* window) {
    return window != nullptr ? window->hwnd : nullptr;
}

void SetNativeMessageHook(AppWindow* window, NativeMessageHook hook) {
    if (window != nullptr) {
        // Replaces any earlier hook; null removes it.
        window->hook = hook;
    }
}

void ShowAppWindow(AppWindow* window) {
    if (window == nullptr || window->hwnd == nullptr) {
        return;
    }
    ShowWindow(window->hwnd, SW_SHOW);
    UpdateWindow(window->hwnd);
    SetForegroundWindow(window->hwnd);
}

void SetWindowFrame(AppWindow* window, WindowFrame frame, bool topmost, int x, int y, int width, int height) {
    if (window == nullptr || window->hwnd == nullptr) {
        return;
    }
    // The whole style is replaced; WS_VISIBLE is added so the window stays shown. SWP_FRAMECHANGED
    // makes the system recompute the frame for the new style.
    SetWindowLongPtrW(window->hwnd, GWL_STYLE, static_cast<LONG_PTR>(FrameStyle(frame) | WS_VISIBLE));
    SetWindowPos(window->hwnd, topmost ? HWND_TOPMOST : HWND_NOTOPMOST, x, y, width, height,
                 SWP_FRAMECHANGED | SWP_SHOWWINDOW);
}

void ResizeClientArea(AppWindow* window, int width, int height) {
    if (window == nullptr || window->hwnd == nullptr) {
        return;
    }
    RECT rect = {0, 0, width, height};
    // Grows the client rectangle to the outer size of a captioned window without a menu. The
    // position and z-order stay as they are.
    AdjustWindowRect(&rect, WS_OVERLAPPEDWINDOW, FALSE);
    SetWindowPos(window->hwnd, nullptr, 0, 0, rect.right - rect.left, rect.bottom - rect.top,
                 SWP_NOMOVE | SWP_NOZORDER);
}

WindowRect GetWindowRectangle(const AppWindow* window) {
    RECT rect = {};
    if (window != nullptr && window->hwnd != nullptr) {
        GetWindowRect(window->hwnd, &rect);
    }
    // Screen coordinates. All four are zero when there is no window.
    return {rect.left, rect.top, rect.right, rect.bottom};
}

void SetWindowTitle(AppWindow* window, std::string_view title) {
    if (window != nullptr && window->hwnd != nullptr) {
        SetWindowTextW(window->hwnd, win32::Utf8ToWide(title).c_str());
    }
}

bool CursorClientPosition(const AppWindow* window, int& x, int& y) {
    POINT point = {};
    // Left and top are client-relative, so the result can be negative or past the client size when
    // the pointer is outside. On false, x and y are left untouched.
    if (window == nullptr || window->hwnd == nullptr || !GetCursorPos(&point) ||
        !ScreenToClient(window->hwnd, &point)) {
        return false;
    }
    x = point.x;
    y = point.y;
    return true;
}

bool ClientAreaSize(const AppWindow* window, int& width, int& height) {
    RECT rect = {};
    if (window == nullptr || window->hwnd == nullptr || !GetClientRect(window->hwnd, &rect)) {
        return false;
    }
    width = rect.right - rect.left;
    height = rect.bottom - rect.top;
    return true;
}

void PrimaryScreenSize(int& width, int& height) {
    // Pixel size of the primary monitor only.
    width = GetSystemMetrics(SM_CXSCREEN);
    height = GetSystemMetrics(SM_CYSCREEN);
}

int ChangeCursorDisplayCount(bool show) {
    // The cursor shows while the system's display counter is at least 0. Each call moves the
    // counter by one and returns its new value, so calls must pair up.
    return ShowCursor(show ? TRUE : FALSE);
}

bool IsKeyHeld(int key) {
    // The high bit of GetAsyncKeyState means the key is down right now, independent of the message
    // queue.
    return (GetAsyncKeyState(key) & 0x8000) != 0;
}

bool PumpMessage(PumpedMessage& pumped) {
    MSG message = {};
    // Takes at most one message and does not wait; false means the queue is empty.
    if (!PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        return false;
    }
    TranslateMessage(&message);
    // Dispatching runs the window procedure, and so the handler, before the fields below are
    // filled. WM_QUIT has no window and so reaches no procedure.
    DispatchMessageW(&message);
    pumped = PumpedMessage{};
    pumped.quit = message.message == WM_QUIT;
    pumped.exitCode = pumped.quit ? static_cast<int>(message.wParam) : 0;
    pumped.escapeKeyDown = message.message == WM_KEYDOWN && message.wParam == VK_ESCAPE;
    return true;
}

// Queues WM_QUIT; a later PumpMessage reports quit with this code.
void PostQuit(int exitCode) {
    PostQuitMessage(exitCode);
}

}  // namespace platform
