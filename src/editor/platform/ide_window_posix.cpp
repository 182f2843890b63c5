// ide_window_posix.cpp: the IDE's window on the Linux build: the headless
// window of window_posix.cpp, whose events reach the program's window
// procedure as the Win32 messages they stand for; icons read from the .ico
// file's own 32-bit images.
#include "platform/HeadlessWindow.h"
#include "platform/IdeWindow.h"

#include "core/WideText.h"

#include <stb/stb_image.h>

#include <chrono>
#include <cstring>
#include <deque>
#include <fstream>
#include <iterator>
#include <thread>

namespace platform {

namespace {

// The one window of the program: the registered class name and procedure, the live headless
// window, the DPI scale and the icon files.
struct IdeWindowState {
    std::string className;
    WindowProcedure procedure = nullptr;
    AppWindow* window = nullptr;
    float dpiScale = 1.0f;
    std::deque<std::filesystem::path> icons;  // what the icon handles point at
};

IdeWindowState& TheIdeWindow() {
    static IdeWindowState state;
    return state;
}

// True only for the handle of the live headless window. A null handle never matches, and once the
// window is destroyed no handle matches.
bool IsOurWindow(HWND window) {
    const IdeWindowState& state = TheIdeWindow();
    return state.window != nullptr && window != HWND{} && NativeWindowHandle(state.window) == window;
}

// Packs x into the low 16 bits and y into the high 16 bits, as a Win32 point lParam does; x=3,
// y=-1 gives 0xFFFF0003.
MessageLParam PackPoint(int x, int y) {
    return static_cast<MessageLParam>((static_cast<std::uint32_t>(y & 0xFFFF) << 16) |
                                      static_cast<std::uint32_t>(x & 0xFFFF));
}

// The headless window's events, delivered to the procedure as Win32 messages.
bool ForwardEvent(const WindowEvent& event) {
    // Returns false, so the event is not taken, while no procedure is registered or no window
    // exists.
    IdeWindowState& state = TheIdeWindow();
    if (state.procedure == nullptr || state.window == nullptr) {
        return false;
    }
    const HWND hwnd = NativeWindowHandle(state.window);
    switch (event.kind) {
    case WindowEventKind::KeyDown:
        // lParam 1 is a repeat count of one.
        state.procedure(hwnd, wm::kKeyDown, static_cast<MessageWParam>(event.key), 1);
        break;
    case WindowEventKind::SysKeyDown:
        // Bit 29 of lParam is the context code that Win32 sets when Alt is held.
        state.procedure(hwnd, wm::kSysKeyDown, static_cast<MessageWParam>(event.key),
                        1 | (event.altHeld ? (MessageLParam{1} << 29) : 0));
        break;
    case WindowEventKind::MouseButtonDown: {
        static const unsigned kButtons[] = {wm::kLButtonDown, wm::kRButtonDown, wm::kMButtonDown};
        // Button index 0, 1 and 2 maps to left, right and middle; larger indexes wrap modulo 3.
        state.procedure(hwnd, kButtons[event.button % 3], 0, 0);
        break;
    }
    case WindowEventKind::MouseMove:
        state.procedure(hwnd, wm::kMouseMove, 0, PackPoint(event.x, event.y));
        break;
    case WindowEventKind::Resized:
        state.procedure(hwnd, wm::kSize, 0,
                        PackPoint(static_cast<int>(event.width), static_cast<int>(event.height)));
        break;
    case WindowEventKind::Destroyed:
        // The procedure sees kDestroy while the window is still recorded. Then the state forgets
        // it, so IsOurWindow fails for it afterwards.
        state.procedure(hwnd, wm::kDestroy, 0, 0);
        state.window = nullptr;
        break;
    }
    return true;
}

// Reads the whole file; a file that cannot be opened yields an empty vector.
std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& file) {
    std::ifstream stream(file, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(stream), {});
}

// Little-endian 32-bit read. p[3] is widened before the 24-bit shift so the top byte stays in
// unsigned range.
std::uint32_t Read32(const std::uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

}  // namespace

// [SECTION] Icons ------------------------------------------------------------------

IconHandle LoadIconFile(const std::filesystem::path& file, int, int) {
    // The requested width and height are ignored; the handle only names the file.
    const std::vector<std::uint8_t> bytes = ReadBytes(file);
    // ICONDIR: reserved 0, type 1, at least one entry that fits.
    if (bytes.size() < 22 || bytes[0] != 0 || bytes[1] != 0 || bytes[2] != 1 || bytes[3] != 0 ||
        (bytes[4] | (bytes[5] << 8)) == 0) {
        return nullptr;
    }
    // The handle is the address of the stored path. A deque keeps element addresses stable as more
    // icons are appended, so earlier handles stay valid for the life of the process.
    return &TheIdeWindow().icons.emplace_back(file);
}

// A fixed, non-null address serves as the system icon handle.
IconHandle SystemApplicationIcon() {
    static int systemIcon = 0;
    return &systemIcon;
}

bool DrawIconFilePixels(const std::filesystem::path& file, int& width, int& height,
                        std::vector<std::uint8_t>& rgba) {
    const std::vector<std::uint8_t> bytes = ReadBytes(file);
    // Only the type field is checked here, not the reserved bytes or the entry count against the
    // file size.
    if (bytes.size() < 6 || bytes[2] != 1) {
        return false;
    }
    const std::size_t count = bytes[4] | (bytes[5] << 8);
    // Uses the first 32 by 32 entry and skips other sizes. A truncated directory or a bad chosen
    // entry returns false instead of trying later entries.
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t entry = 6 + i * 16;
        if (entry + 16 > bytes.size()) {
            return false;
        }
        if (bytes[entry] != 32 || bytes[entry + 1] != 32) {
            continue;
        }
        const std::uint32_t size = Read32(&bytes[entry + 8]);
        const std::uint32_t offset = Read32(&bytes[entry + 12]);
        // The image must lie inside the file and hold at least a 40-byte header. The size test
        // subtracts from the file size after the offset check, so it cannot wrap.
        if (offset > bytes.size() || size > bytes.size() - offset || size < 40) {
            return false;
        }
        const std::uint8_t* image = &bytes[offset];
        static const std::uint8_t kPng[] = {0x89, 'P', 'N', 'G'};
        // An embedded PNG image is decoded by stb_image into RGBA at the PNG's own size.
        if (std::memcmp(image, kPng, sizeof kPng) == 0) {
            int w = 0, h = 0, channels = 0;
            stbi_uc* pixels = stbi_load_from_memory(image, static_cast<int>(size), &w, &h, &channels, 4);
            if (pixels == nullptr) {
                return false;
            }
            width = w;
            height = h;
            rgba.assign(pixels, pixels + static_cast<std::size_t>(w) * h * 4);
            stbi_image_free(pixels);
            return true;
        }
        // BITMAPINFOHEADER of a 32-bit image: colour rows bottom-up in BGRA
        // (the height counts colour and mask together).
        const std::uint32_t headerSize = Read32(image);
        const int bitCount = image[14] | (image[15] << 8);
        // Only 32-bit images are accepted, and the 32x32x4 colour bytes must fit after the header.
        // The mask after the colour rows is not read; alpha comes from the colour data.
        if (headerSize < 40 || bitCount != 32 || headerSize + 32u * 32u * 4u > size) {
            return false;
        }
        width = 32;
        height = 32;
        rgba.resize(32 * 32 * 4);
        for (int y = 0; y < 32; ++y) {
            // Output row y reads stored row 31 - y, turning the bottom-up rows into top-down ones.
            const std::uint8_t* row = image + headerSize + static_cast<std::size_t>(31 - y) * 32 * 4;
            for (int x = 0; x < 32; ++x) {
                std::uint8_t* out = &rgba[(static_cast<std::size_t>(y) * 32 + x) * 4];
                // Byte order BGRA becomes RGBA.
                out[0] = row[x * 4 + 2];
                out[1] = row[x * 4 + 1];
                out[2] = row[x * 4 + 0];
                out[3] = row[x * 4 + 3];
            }
        }
        return true;
    }
    return false;
}

// [SECTION] Window ------------------------------------------------------------------

void EnableProcessDpiAwareness() {}

// Records the class name and procedure; the icons are unused. A later registration overwrites
// both.
bool RegisterProgramWindowClass(std::string_view className, WindowProcedure procedure, IconHandle, IconHandle) {
    if (className.empty() || procedure == nullptr) {
        return false;
    }
    TheIdeWindow().className = std::string(className);
    TheIdeWindow().procedure = procedure;
    return true;
}

// The whole headless screen, starting at the origin.
bool WorkAreaAtOrigin(WindowRect& area) {
    area = {0, 0, headless_window::kScreenWidth, headless_window::kScreenHeight};
    return true;
}

HWND CreatePopupProgramWindow(std::string_view className, std::string_view titleUtf8, const WindowRect& rect) {
    IdeWindowState& state = TheIdeWindow();
    // Allows one window at a time, and only for the registered class.
    if (state.procedure == nullptr || className != state.className || state.window != nullptr) {
        return HWND{};
    }
    WindowCreation creation;
    creation.className = std::string(className);
    creation.title = std::string(titleUtf8);
    creation.frame = WindowFrame::Popup;
    creation.x = rect.left;
    creation.y = rect.top;
    creation.width = rect.Width();
    creation.height = rect.Height();
    // Events of the new window are delivered through ForwardEvent.
    state.window = CreateAppWindow(creation, ForwardEvent);
    return state.window != nullptr ? NativeWindowHandle(state.window) : HWND{};
}

void SetWindowIcons(HWND, IconHandle, IconHandle) {}

// Every point counts as client area, so no border or caption hit codes arise. kClose destroys our
// window; every other message returns 0.
MessageResult DefaultWindowProcedure(HWND window, unsigned message, MessageWParam, MessageLParam) {
    if (message == wm::kNcHitTest) {
        return hit::kClient;
    }
    if (message == wm::kClose && IsOurWindow(window)) {
        DestroyProgramWindow(window);
    }
    return 0;
}

void UseDarkBorderlessFrame(HWND) {}

// Applies the rectangle as a popup frame, then shows the window. Other handles are ignored.
void ShowProgramWindow(HWND window, const WindowRect& rect) {
    if (IsOurWindow(window)) {
        SetWindowFrame(TheIdeWindow().window, WindowFrame::Popup, false, rect.left, rect.top, rect.Width(),
                       rect.Height());
        ShowAppWindow(TheIdeWindow().window);
    }
}

// The state is cleared after destroying, so later IsOurWindow checks fail.
void DestroyProgramWindow(HWND window) {
    if (IsOurWindow(window)) {
        DestroyAppWindow(TheIdeWindow().window);
        TheIdeWindow().window = nullptr;
    }
}

// [SECTION] Title -------------------------------------------------------------------

TitleCallResult SetWindowTitleWide(HWND window, const std::wstring& title) {
    if (!IsOurWindow(window)) {
        return {false, 1400};  // ERROR_INVALID_WINDOW_HANDLE
    }
    SetWindowTitle(TheIdeWindow().window, Utf8FromWide(title));
    return {true, 0};
}

TitleCallResult SetWindowTitleUtf8(HWND window, std::string_view title) {
    if (!IsOurWindow(window)) {
        return {false, 1400};
    }
    SetWindowTitle(TheIdeWindow().window, title);
    return {true, 0};
}

int WindowTitleLength(HWND window) {
    // Counts wide characters of the converted title, the same unit GetWindowTextLengthW uses.
    return IsOurWindow(window) ? static_cast<int>(ReadWindowTitle(window).size()) : 0;
}

std::wstring ReadWindowTitle(HWND window) {
    // Reads the title back from the headless window's inspected state.
    return IsOurWindow(window) ? WideFromUtf8(headless_window::Inspect().window.title) : std::wstring();
}

// [SECTION] Geometry and DPI --------------------------------------------------------

WindowRect WindowRectangleOf(HWND window) {
    return IsOurWindow(window) ? GetWindowRectangle(TheIdeWindow().window) : WindowRect{};
}

void ResizeBorderWidths(int& horizontal, int& vertical) {
    // A default Windows 10 desktop at 96 DPI: padded border 4, frame 4.
    horizontal = 8;
    vertical = 8;
}

bool ScreenToClientPoint(HWND window, int& x, int& y) {
    if (!IsOurWindow(window)) {
        return false;
    }
    const WindowRect rect = GetWindowRectangle(TheIdeWindow().window);
    x -= rect.left;  // a popup's client area is its whole rectangle
    y -= rect.top;
    return true;
}

float WindowDpiScale(HWND) {
    // Returns the value SetDpiScale last set, 1.0 by default, whatever the handle.
    return TheIdeWindow().dpiScale;
}

void SleepMilliseconds(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

std::string CurrentFolderUtf8() {
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::current_path(error);
    // Returns an empty string when the current folder cannot be read.
    return error ? std::string() : folder.string();
}

bool LeftButtonPressedSinceLastQuery() {
    return headless_window::TakeLeftButtonPress();
}

void MinimizeWindow(HWND window) {
    if (IsOurWindow(window)) {
        // The handle is only checked; Minimize and PostClose act on the single headless window.
        headless_window::Minimize();
    }
}

void PostCloseRequest(HWND window) {
    if (IsOurWindow(window)) {
        headless_window::PostClose();
    }
}

namespace headless_window {

// Sets the scale WindowDpiScale returns for every window.
void SetDpiScale(float scale) {
    TheIdeWindow().dpiScale = scale;
}

}  // namespace headless_window

}  // namespace platform
