// WindowMessages.cpp: the IDE window's procedure: resizing, activation, the
// borderless frame's hit test, the swallowed Alt menu, and the interface
// library's look at every message.
#include "editor/shell/QuorvalinApp.h"

#include "editor/shell/IdeUiBackend.h"
#include "editor/shell/QuorvalinIDE.h"
#include "graphics/CommandContext.h"
#include "graphics/SwapChain.h"

namespace Quorvalin {

// Set to the running application elsewhere; until then WindowProc passes every message to the
// default procedure.
QuorvalinApp* g_app = nullptr;

// Corners are tested before edges, so a point inside both a horizontal and a vertical border strip
// resizes diagonally. Example: left 100, borderX 8, x 105 is left. The title band reports client
// so it is no drag region. A result of 0 means no decision, and the caller continues to the
// default procedure.
int BorderlessHitTest(const HitTestInput& in) {
    const bool top = in.y < in.window.top + in.borderY;
    const bool bottom = in.y >= in.window.bottom - in.borderY;
    const bool left = in.x < in.window.left + in.borderX;
    const bool right = in.x >= in.window.right - in.borderX;
    if (top && left) return platform::hit::kTopLeft;
    if (top && right) return platform::hit::kTopRight;
    if (bottom && left) return platform::hit::kBottomLeft;
    if (bottom && right) return platform::hit::kBottomRight;
    if (left) return platform::hit::kLeft;
    if (right) return platform::hit::kRight;
    if (top) return platform::hit::kTop;
    if (bottom) return platform::hit::kBottom;
    // A clientY of -1 marks a failed screen-to-client conversion and is excluded by the
    // non-negative test.
    if (in.hasIde && in.titleBarHeight > 0.0f && in.clientY >= 0 &&
        in.clientY < static_cast<int>(in.titleBarHeight)) {
        return platform::hit::kClient;
    }
    return 0;
}

platform::MessageResult QuorvalinApp::HandleWindowMessage(HWND hwnd, unsigned message, platform::MessageWParam wParam,
                                                          platform::MessageLParam lParam) {
    namespace wm = platform::wm;
    // Window text messages skip both the switch and the UI forwarding and always get default
    // handling.
    if (message == wm::kSetText || message == wm::kGetText || message == wm::kGetTextLength) {
        return platform::DefaultWindowProcedure(hwnd, message, wParam, lParam);
    }
    bool handled = false;
    switch (message) {
    case wm::kDestroy:
        platform::PostQuit(0);
        handled = true;
        break;
    case wm::kSize: {
        const auto newWidth = static_cast<std::uint32_t>(lParam & 0xFFFF);
        const auto newHeight = static_cast<std::uint32_t>((lParam >> 16) & 0xFFFF);
        // Minimised sizes, zero extents and sizes before initialisation are ignored. Waiting for
        // the GPU to go idle first ensures no frame in flight still uses the swap chain's old
        // buffers when they are resized.
        if (wParam != wm::kSizeMinimized && initialized && newWidth != 0 && newHeight != 0) {
            commandContext->WaitForIdle();
            swapChain->Resize(newWidth, newHeight);
            width = newWidth;
            height = newHeight;
        }
        break;
    }
    case wm::kActivateApp:
        // wParam is 1 when the application is being activated and 0 when it loses activation.
        active = wParam == 1;
        break;
    case wm::kNcCalcSize:
        if (customFrame && wParam != 0) {
            return 0;  // the whole window is client area
        }
        break;
    case wm::kNcHitTest:
        if (customFrame) {
            HitTestInput input;
            // The signed 16-bit casts keep coordinates negative on monitors left of or above the
            // primary one.
            input.x = static_cast<std::int16_t>(lParam & 0xFFFF);
            input.y = static_cast<std::int16_t>((lParam >> 16) & 0xFFFF);
            input.window = platform::WindowRectangleOf(hwnd);
            platform::ResizeBorderWidths(input.borderX, input.borderY);
            input.hasIde = ide != nullptr;
            input.titleBarHeight = ide != nullptr ? ide->titleBarHeight : 0.0f;
            int clientX = input.x;
            input.clientY = input.y;
            if (!platform::ScreenToClientPoint(hwnd, clientX, input.clientY)) {
                input.clientY = -1;
            }
            // Only a non-zero area is returned here; 0 falls through to UI forwarding and then the
            // default procedure.
            if (const int area = BorderlessHitTest(input); area != 0) {
                return area;
            }
        }
        break;
    case wm::kSysCommand:
        // The low four bits of a system command value are masked off before comparing.
        handled = (wParam & 0xFFF0) == wm::kScKeyMenu;  // Alt alone or with a letter: no system menu
        break;
    default:
        break;
    }
    // The UI backend sees every message that reaches here, including ones handled above. When it
    // claims a message the result is 1, which takes precedence over the 0 for handled messages.
    if (ForwardMessageToUi(hwnd, message, wParam, lParam)) {
        return 1;
    }
    if (handled) {
        return 0;
    }
    return platform::DefaultWindowProcedure(hwnd, message, wParam, lParam);
}

// A plain procedure that routes messages to the application object once g_app is set.
platform::MessageResult WindowProc(HWND window, unsigned message, platform::MessageWParam wParam,
                                   platform::MessageLParam lParam) {
    if (g_app != nullptr) {
        return g_app->HandleWindowMessage(window, message, wParam, lParam);
    }
    return platform::DefaultWindowProcedure(window, message, wParam, lParam);
}

}  // namespace Quorvalin
