// window_posix.cpp: the headless window of the Linux build. One window at a
// time, a message queue fed by tests and by the script of
// QUORVALIN_HEADLESS_SCRIPT, and the cursor and key state as plain values
// (see platform/HeadlessWindow.h for the rules tests rely on).
#include "platform/HeadlessWindow.h"

#include "platform/Environment.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <deque>
#include <map>
#include <utility>
#include <vector>

namespace platform {

class AppWindow {
public:
    WindowEventHandler handler;
    NativeMessageHook hook = nullptr;
};

namespace {

// [SECTION] State -------------------------------------------------------------------

enum class MessageKind { Quit, KeyDown, SysKeyDown, MouseMove, MouseButtonDown, Resize, Close };

// One entry of the message queue. Button numbers follow the click script verb: 0 left, 1 right, 2
// middle.
struct Message {
    MessageKind kind = MessageKind::Quit;
    int key = 0;  // key, button or exit code
    bool altHeld = false;
    int x = 0;    // position, or client size for Resize
    int y = 0;
};

// One parsed script item. seconds stays -1 for items due by frame count; a hold or release item
// uses only message.key.
struct ScriptItem {
    std::uint64_t frame = 0;
    double seconds = -1.0;  // due after this much real time instead, when not negative
    Message message;
    bool hold = false;     // a key-state change instead of a message
    bool release = false;
};

// The single state of the headless screen, shared by every function here; view is what Inspect
// hands to tests, with queuedMessages filled in.
struct HeadlessState {
    headless_window::View view;
    AppWindow* window = nullptr;
    std::deque<Message> queue;
    // A multimap keeps equal keys in insertion order, so the items of one frame run in script
    // order.
    std::multimap<std::uint64_t, ScriptItem> script;  // by frame, in script order within a frame
    std::multimap<double, ScriptItem> timedScript;    // by seconds since the script was read
    std::chrono::steady_clock::time_point scriptRead;
    // Fake window handles start here and grow by one per created window, so each window gets a new
    // handle.
    int nextHandle = 0x100;
};

// Built on first use and shared by every call after.
HeadlessState& TheState() {
    static HeadlessState state;
    return state;
}

// [SECTION] Geometry -----------------------------------------------------------------

void UpdateClientSize(headless_window::WindowView& view) {
    // Only an Overlapped frame subtracts kOverlappedFrame's insets; for other frames the client
    // size equals the rect. With insets of 8 left and 8 right, an 800-wide rect gives a 784-wide
    // client; the result never drops below 0.
    const WindowRect& insets = headless_window::kOverlappedFrame;
    const bool framed = view.frame == WindowFrame::Overlapped;
    view.clientWidth = std::max(0, view.rect.Width() - (framed ? insets.left + insets.right : 0));
    view.clientHeight = std::max(0, view.rect.Height() - (framed ? insets.top + insets.bottom : 0));
}

// No-op when no window exists or it has no handler, so events raised before creation or after
// destruction are lost.
void Deliver(const WindowEvent& event) {
    HeadlessState& state = TheState();
    if (state.window && state.window->handler) {
        state.window->handler(event);
    }
}

// Applies a new outer rectangle and, as Windows sends WM_SIZE, tells the
// handler when the client size changed.
void Place(const WindowRect& rect) {
    headless_window::WindowView& view = TheState().view.window;
    const int oldWidth = view.clientWidth;
    const int oldHeight = view.clientHeight;
    view.rect = rect;
    UpdateClientSize(view);
    // A move that keeps the client size sends no event.
    if (view.clientWidth != oldWidth || view.clientHeight != oldHeight) {
        WindowEvent event;
        event.kind = WindowEventKind::Resized;
        event.width = static_cast<std::uint32_t>(view.clientWidth);
        event.height = static_cast<std::uint32_t>(view.clientHeight);
        Deliver(event);
    }
}

// [SECTION] Script -------------------------------------------------------------------

bool ParseInt(std::string_view text, int& value) {
    int base = 10;
    // "0x" or "0X" switches to hex: "0x1B" gives 27. A bare "0x" stays decimal and fails.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // The whole text must be a number: "12a" and "" are both rejected.
    return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

// Case-insensitive. "Escape" gives kKeyEscape, "a" gives 65, "0x70" gives 112; a hex code must lie
// in 1 to 255.
bool ParseKey(std::string_view name, int& key) {
    std::string lower;
    for (char c : name) {
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    static const std::pair<const char*, int> kNamed[] = {
        {"escape", kKeyEscape}, {"return", kKeyReturn}, {"alt", kKeyAlt}, {"space", 0x20}};
    for (const auto& [text, code] : kNamed) {
        if (lower == text) {
            key = code;
            return true;
        }
    }
    if (lower.size() == 1 && std::isalnum(static_cast<unsigned char>(lower[0]))) {
        key = std::toupper(static_cast<unsigned char>(lower[0]));  // VK codes of letters are upper case
        return true;
    }
    return lower.starts_with("0x") && ParseInt(lower, key) && key > 0 && key < 256;
}

// Parses "when:verb=argument". when is a frame count ("12", "0x10") or real seconds with an s
// suffix ("2.5s"). Verbs: close with no argument, key, syskey, hold and release with a key name,
// size=WxH, move=X,Y and click=left|right|middle.
bool ParseItem(std::string_view item, ScriptItem& parsed) {
    const std::size_t colon = item.find(':');
    if (colon == std::string_view::npos) {
        return false;
    }
    const std::string_view when = item.substr(0, colon);
    if (when.ends_with('s')) {
        const std::string_view number = when.substr(0, when.size() - 1);
        const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), parsed.seconds);
        if (error != std::errc() || end != number.data() + number.size() || number.empty() ||
            !(parsed.seconds >= 0.0)) {
            return false;
        }
    } else {
        int frame = 0;
        // Frames outside int's range or below 0 are rejected.
        if (!ParseInt(when, frame) || frame < 0) {
            return false;
        }
        parsed.frame = static_cast<std::uint64_t>(frame);
    }
    const std::string_view action = item.substr(colon + 1);
    const std::size_t equals = action.find('=');
    const std::string_view verb = action.substr(0, equals);
    // With no '=' the argument is empty, which every verb but close rejects.
    const std::string_view argument = equals == std::string_view::npos ? std::string_view() : action.substr(equals + 1);
    Message& message = parsed.message;
    if (verb == "close" && equals == std::string_view::npos) {
        message.kind = MessageKind::Close;
        return true;
    }
    if (verb == "key" || verb == "syskey") {
        message.kind = verb == "key" ? MessageKind::KeyDown : MessageKind::SysKeyDown;
        message.altHeld = verb == "syskey";
        return ParseKey(argument, message.key);
    }
    if (verb == "hold" || verb == "release") {
        parsed.hold = verb == "hold";
        parsed.release = verb == "release";
        return ParseKey(argument, message.key);
    }
    if (verb == "size" || verb == "move") {
        const std::size_t split = argument.find(verb == "size" ? 'x' : ',');
        message.kind = verb == "size" ? MessageKind::Resize : MessageKind::MouseMove;
        // A size must be positive both ways; a move may use any coordinates, negative ones
        // included.
        return split != std::string_view::npos && ParseInt(argument.substr(0, split), message.x) &&
               ParseInt(argument.substr(split + 1), message.y) &&
               (verb == "move" || (message.x > 0 && message.y > 0));
    }
    if (verb == "click") {
        static const char* const kButtons[] = {"left", "right", "middle"};
        for (int button = 0; button < 3; ++button) {
            if (argument == kButtons[button]) {
                message.kind = MessageKind::MouseButtonDown;
                message.key = button;
                return true;
            }
        }
    }
    return false;
}

// Replaces both schedules and restarts the clock timed items count from. Items are split at ';'
// and trimmed; blank ones are skipped. "0:key=a; 1.5s:close" queues a key press on the first pump
// and a close 1.5 s after loading. Returns false if any item was malformed, though the good ones
// still load.
bool LoadScript(std::string_view text) {
    HeadlessState& state = TheState();
    state.script.clear();
    state.timedScript.clear();
    state.scriptRead = std::chrono::steady_clock::now();
    bool allGood = true;
    while (!text.empty()) {
        const std::size_t end = text.find(';');
        std::string_view item = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        while (!item.empty() && std::isspace(static_cast<unsigned char>(item.front()))) item.remove_prefix(1);
        while (!item.empty() && std::isspace(static_cast<unsigned char>(item.back()))) item.remove_suffix(1);
        if (item.empty()) {
            continue;
        }
        ScriptItem parsed;
        if (!ParseItem(item, parsed)) {
            std::fprintf(stderr, "headless window: skipping malformed script item '%.*s'\n",
                         static_cast<int>(item.size()), item.data());
            allGood = false;
            continue;
        }
        // An item with seconds set is timed; all others go by frame.
        if (parsed.seconds >= 0.0) {
            state.timedScript.emplace(parsed.seconds, parsed);
        } else {
            state.script.emplace(parsed.frame, parsed);
        }
    }
    return allGood;
}

// Key states and sizes change at once; other items are queued.
void RunScriptItem(const ScriptItem& item) {
    if (item.hold || item.release) {
        headless_window::SetKeyHeld(item.message.key, item.hold);
    } else if (item.message.kind == MessageKind::Resize) {
        headless_window::PostResize(item.message.x, item.message.y);
    } else {
        TheState().queue.push_back(item.message);
    }
}

// Runs the script's items that are due after `frames` frames, then those due
// by the real time since the script was read.
void RunScript(std::uint64_t frames) {
    HeadlessState& state = TheState();
    // Each due item is taken off before it runs, in key order, so an item for frame 3 runs on the
    // first call whose frames is 3 or more.
    while (!state.script.empty() && state.script.begin()->first <= frames) {
        const ScriptItem item = state.script.begin()->second;
        state.script.erase(state.script.begin());
        RunScriptItem(item);
    }
    if (state.timedScript.empty()) {
        return;
    }
    // Real time is read only while timed items remain.
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - state.scriptRead).count();
    while (!state.timedScript.empty() && state.timedScript.begin()->first <= elapsed) {
        const ScriptItem item = state.timedScript.begin()->second;
        state.timedScript.erase(state.timedScript.begin());
        RunScriptItem(item);
    }
}

// [SECTION] Dispatch -----------------------------------------------------------------

void Dispatch(const Message& message) {
    WindowEvent event;
    switch (message.kind) {
    // Quit produces no window event; PumpMessage has already reported it through pumped.quit.
    case MessageKind::Quit:
        return;
    case MessageKind::KeyDown:
        event.kind = WindowEventKind::KeyDown;
        event.key = message.key;
        break;
    case MessageKind::SysKeyDown:
        event.kind = WindowEventKind::SysKeyDown;
        event.key = message.key;
        event.altHeld = message.altHeld;
        break;
    case MessageKind::MouseMove:
        event.kind = WindowEventKind::MouseMove;
        event.x = message.x;
        event.y = message.y;
        // The cursor follows dispatched moves only, not queued ones.
        TheState().view.cursorX = message.x;
        TheState().view.cursorY = message.y;
        break;
    case MessageKind::MouseButtonDown:
        event.kind = WindowEventKind::MouseButtonDown;
        event.button = message.key;
        if (message.key == 0) {
            // Only the left button (0) sets the flag TakeLeftButtonPress reads and clears.
            TheState().view.leftPressedSinceQuery = true;
        }
        break;
    case MessageKind::Resize:
        event.kind = WindowEventKind::Resized;
        event.width = static_cast<std::uint32_t>(message.x);
        event.height = static_cast<std::uint32_t>(message.y);
        break;
    // The handler hears of a close only as the Destroyed event; no separate close event is sent.
    case MessageKind::Close:
        // DefWindowProc's answer to WM_CLOSE: the window is destroyed.
        DestroyAppWindow(TheState().window);
        return;
    }
    Deliver(event);
}

}  // namespace

// [SECTION] Window -------------------------------------------------------------------

AppWindow* CreateAppWindow(const WindowCreation& creation, WindowEventHandler handler) {
    HeadlessState& state = TheState();
    // A second create fails while the first window exists.
    if (state.window != nullptr) {
        return nullptr;  // the headless screen holds one window
    }
    // Each create reloads the script from the environment and restarts its clock; malformed items
    // are reported and skipped.
    if (const auto script = EnvironmentValue("QUORVALIN_HEADLESS_SCRIPT")) {
        LoadScript(*script);
    }
    state.window = new AppWindow{std::move(handler), nullptr};
    headless_window::WindowView& view = state.view.window;
    // Every window field not set below returns to its default, so nothing of a previous window
    // survives.
    view = headless_window::WindowView{};
    view.exists = true;
    view.handle = static_cast<HWND>(state.nextHandle++);
    view.className = creation.className;
    view.title = creation.title;
    view.frame = creation.frame;
    view.topmost = creation.topmost;
    view.visible = creation.visible;
    view.rect = {creation.x, creation.y, creation.x + creation.width, creation.y + creation.height};
    UpdateClientSize(view);
    return state.window;
}

void DestroyAppWindow(AppWindow* window) {
    HeadlessState& state = TheState();
    // Ignores null and any pointer other than the live window, so a second destroy does nothing.
    if (window == nullptr || window != state.window) {
        return;
    }
    WindowEvent event;
    event.kind = WindowEventKind::Destroyed;
    // Destroyed reaches the handler while state.window is still set, since Deliver needs it.
    Deliver(event);
    state.view.window.exists = false;
    state.view.window.visible = false;
    state.window = nullptr;
    delete window;
}

HWND NativeWindowHandle(const AppWindow* window) {
    // Any non-null window gets the current window's handle.
    return window != nullptr ? TheState().view.window.handle : HWND{};
}

void SetNativeMessageHook(AppWindow* window, NativeMessageHook hook) {
    if (window != nullptr) {
        window->hook = hook;  // kept, never called: the headless window has no native messages
    }
}

void ShowAppWindow(AppWindow* window) {
    // Showing also makes the window the foreground one.
    if (window != nullptr) {
        TheState().view.window.visible = true;
        TheState().view.window.foreground = true;
    }
}

void SetWindowFrame(AppWindow* window, WindowFrame frame, bool topmost, int x, int y, int width, int height) {
    if (window == nullptr) {
        return;
    }
    headless_window::WindowView& view = TheState().view.window;
    view.frame = frame;
    view.topmost = topmost;
    view.visible = true;
    // Place sends Resized only when the client size changes.
    Place({x, y, x + width, y + height});
}

void ResizeClientArea(AppWindow* window, int width, int height) {
    if (window == nullptr) {
        return;
    }
    const WindowRect& insets = headless_window::kOverlappedFrame;
    const WindowRect& rect = TheState().view.window.rect;
    // Keeps the top-left corner and adds kOverlappedFrame's insets to the requested client size to
    // get the outer rect.
    Place({rect.left, rect.top, rect.left + width + insets.left + insets.right,
           rect.top + height + insets.top + insets.bottom});
}

WindowRect GetWindowRectangle(const AppWindow* window) {
    return window != nullptr ? TheState().view.window.rect : WindowRect{};
}

void SetWindowTitle(AppWindow* window, std::string_view title) {
    if (window != nullptr) {
        TheState().view.window.title = std::string(title);
    }
}

bool CursorClientPosition(const AppWindow* window, int& x, int& y) {
    if (window == nullptr) {
        return false;
    }
    // Reports the last dispatched MouseMove, or the view's default before any.
    x = TheState().view.cursorX;
    y = TheState().view.cursorY;
    return true;
}

bool ClientAreaSize(const AppWindow* window, int& width, int& height) {
    if (window == nullptr) {
        return false;
    }
    width = TheState().view.window.clientWidth;
    height = TheState().view.window.clientHeight;
    return true;
}

// [SECTION] Screen, cursor and keys ----------------------------------------------

void PrimaryScreenSize(int& width, int& height) {
    width = headless_window::kScreenWidth;
    height = headless_window::kScreenHeight;
}

// Each show adds one, each hide takes one away, and the new count is returned; it may go below 0.
int ChangeCursorDisplayCount(bool show) {
    int& count = TheState().view.cursorDisplayCount;
    count += show ? 1 : -1;
    return count;
}

// Only SetKeyHeld changes this set; dispatched key presses do not.
bool IsKeyHeld(int key) {
    return TheState().view.heldKeys.contains(key);
}

// [SECTION] Message queue ----------------------------------------------------------

bool PumpMessage(PumpedMessage& pumped) {
    // One message per call. With the queue empty, script items due by now are run first. With
    // script "0:key=a", the first call queues and dispatches the key and returns true; the next
    // finds nothing, counts frame 0 as run and returns false.
    HeadlessState& state = TheState();
    if (state.queue.empty()) {
        RunScript(state.view.framesRun);
    }
    if (state.queue.empty()) {  // nothing waiting: the caller runs a frame
        // framesRun counts the calls that found nothing to deliver; frame items compare against
        // it.
        ++state.view.framesRun;
        return false;
    }
    const Message message = state.queue.front();
    state.queue.pop_front();
    pumped = PumpedMessage{};
    pumped.quit = message.kind == MessageKind::Quit;
    // A quit's exit code travels in key.
    pumped.exitCode = pumped.quit ? message.key : 0;
    // Only a plain KeyDown of Escape sets this; a SysKeyDown does not.
    pumped.escapeKeyDown = message.kind == MessageKind::KeyDown && message.key == kKeyEscape;
    Dispatch(message);
    return true;
}

// Queued behind anything already waiting, so earlier messages are dispatched first.
void PostQuit(int exitCode) {
    Message message;
    message.kind = MessageKind::Quit;
    message.key = exitCode;
    TheState().queue.push_back(message);
}

// [SECTION] Test hooks ---------------------------------------------------------------

namespace headless_window {

// A copy, so later changes to the state do not show in it.
View Inspect() {
    View view = TheState().view;
    view.queuedMessages = TheState().queue.size();
    return view;
}

// Clears the queue, both schedules and every view field except the window's own, which stays as it
// was.
void Reset() {
    HeadlessState& state = TheState();
    state.queue.clear();
    state.script.clear();
    state.timedScript.clear();
    const WindowView window = state.view.window;
    state.view = View{};
    state.view.window = window;
}

// Returns false if any item was malformed.
bool SetScript(std::string_view script) {
    return LoadScript(script);
}

// Each Post hook queues a message that later PumpMessage calls dispatch in order.
void PostKeyDown(int key) {
    Message message;
    message.kind = MessageKind::KeyDown;
    message.key = key;
    TheState().queue.push_back(message);
}

void PostSysKeyDown(int key, bool altHeld) {
    Message message;
    message.kind = MessageKind::SysKeyDown;
    message.key = key;
    message.altHeld = altHeld;
    TheState().queue.push_back(message);
}

void PostMouseMove(int x, int y) {
    Message message;
    message.kind = MessageKind::MouseMove;
    message.x = x;
    message.y = y;
    TheState().queue.push_back(message);
}

void PostMouseButtonDown(int button) {
    Message message;
    message.kind = MessageKind::MouseButtonDown;
    message.key = button;
    TheState().queue.push_back(message);
}

void PostResize(int clientWidth, int clientHeight) {
    HeadlessState& state = TheState();
    // Ignored without a window.
    if (state.window == nullptr) {
        return;
    }
    // The user drags the frame: the window takes the size now and the
    // program hears of it through the queue, as WM_SIZE.
    WindowView& view = state.view.window;
    const bool framed = view.frame == WindowFrame::Overlapped;
    const WindowRect& insets = kOverlappedFrame;
    // Outer size is the client size plus the overlapped insets for a framed window, with the
    // top-left corner kept.
    view.rect.right = view.rect.left + clientWidth + (framed ? insets.left + insets.right : 0);
    view.rect.bottom = view.rect.top + clientHeight + (framed ? insets.top + insets.bottom : 0);
    UpdateClientSize(view);
    Message message;
    message.kind = MessageKind::Resize;
    message.x = clientWidth;
    message.y = clientHeight;
    // The queued Resize later becomes a Resized event carrying this client size.
    state.queue.push_back(message);
}

// When dispatched, this destroys the window.
void PostClose() {
    Message message;
    message.kind = MessageKind::Close;
    TheState().queue.push_back(message);
}

// Reads and clears, so two calls after one left click give true, then false.
bool TakeLeftButtonPress() {
    const bool pressed = TheState().view.leftPressedSinceQuery;
    TheState().view.leftPressedSinceQuery = false;
    return pressed;
}

// Only sets minimized; no event is sent and the sizes stay.
void Minimize() {
    if (TheState().window != nullptr) {
        TheState().view.window.minimized = true;
    }
}

// Takes effect at once, with no message queued.
void SetKeyHeld(int key, bool held) {
    if (held) {
        TheState().view.heldKeys.insert(key);
    } else {
        TheState().view.heldKeys.erase(key);
    }
}

}  // namespace headless_window

}  // namespace platform
