// ide_ui_posix.cpp: the IDE's interface backends on the Linux build: a
// headless context fed from the window messages and the headless window's
// key state, drawing nothing. With QUORVALIN_HEADLESS_UI_TRACE set to a
// file, each frame whose top-level windows, their rectangles or the panels'
// recorded item places (PanelItemPlaces.h) changed appends "frame <n>", one
// "window <x> <y> <w> <h> <name>" line per visible window in display order,
// back to front, and one "item <x> <y> <w> <h> <id>" line per recorded item
// (its last drawn place) by id.
#include "IdeUiBackend.h"

#include "editor/snippets/PanelItemPlaces.h"

#include "platform/Environment.h"
#include "platform/ImGuiCompat.h"
#include "platform/Window.h"

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using ImGuiCompat::Key;

// Presses that arrived as messages since the last frame: down for one frame.
struct PendingInput {
    std::vector<Key> keys;
    std::vector<int> buttons;
    std::vector<Key> releaseKeys;     // pressed last frame, up in this one
    std::vector<int> releaseButtons;
    bool started = false;
};

PendingInput& Pending() {
    static PendingInput input;
    return input;
}

// VK_CONTROL, VK_SHIFT and VK_MENU stand for the left keys.
constexpr std::pair<int, Key> kGenericModifiers[] = {
    {0x11, Key::LeftCtrl}, {0x10, Key::LeftShift}, {0x12, Key::LeftAlt}};

// Win32 virtual-key codes to the team's key names.
bool KeyFromVirtualKey(int code, Key& key) {
    for (const auto& [generic, named] : kGenericModifiers) {
        if (code == generic) {
            key = named;
            return true;
        }
    }
    for (std::size_t i = 0; i < ImGuiCompat::kKeyCount; ++i) {
        if (ImGuiCompat::detail::kWin32KeyCodes[i] == code) {
            key = static_cast<Key>(i);
            return true;
        }
    }
    return false;
}

// The mouse buttons' virtual-key codes in ImGui's order (left, right, middle).
constexpr int kMouseButtonKeys[] = {0x01, 0x02, 0x04};

}  // namespace

bool StartIdeUiBackends(HWND window, ID3D12Device* device, ID3D12DescriptorHeap* heap) {
    if (window == HWND{} || device == nullptr || heap == nullptr) {
        return false;
    }
    ImGuiCompat::ConfigureHeadlessContext(ImGui::GetIO());
    Pending() = PendingInput{};
    Pending().started = true;
    return true;
}

void StopIdeUiBackends() {
    Pending() = PendingInput{};
}

void BeginIdeUiBackendFrame(HWND window, float deltaSeconds) {
    ImGuiIO& io = ImGui::GetIO();
    const platform::WindowRect rect = platform::WindowRectangleOf(window);
    io.DisplaySize = ImVec2(static_cast<float>(rect.Width()), static_cast<float>(rect.Height()));
    io.DeltaTime = std::max(deltaSeconds, 1e-6f);  // the library needs a positive step

    PendingInput& input = Pending();
    for (Key key : input.releaseKeys) ImGuiCompat::PostKey(key, false);
    for (int button : input.releaseButtons) ImGuiCompat::PostMouseButton(button, false);
    input.releaseKeys.clear();
    input.releaseButtons.clear();

    // Held keys follow the headless window's physical key state; generic
    // Ctrl, Shift and Alt hold the left keys.
    for (std::size_t i = 0; i < ImGuiCompat::kKeyCount; ++i) {
        const Key key = static_cast<Key>(i);
        const bool pressedNow = std::find(input.keys.begin(), input.keys.end(), key) != input.keys.end();
        bool held = platform::IsKeyHeld(ImGuiCompat::detail::kWin32KeyCodes[i]);
        for (const auto& [generic, named] : kGenericModifiers) {
            held = held || (named == key && platform::IsKeyHeld(generic));
        }
        ImGuiCompat::PostKey(key, pressedNow || held);
        if (pressedNow) input.releaseKeys.push_back(key);
    }
    for (int button = 0; button < 3; ++button) {
        const bool clicked = std::find(input.buttons.begin(), input.buttons.end(), button) != input.buttons.end();
        ImGuiCompat::PostMouseButton(button, clicked || platform::IsKeyHeld(kMouseButtonKeys[button]));
        if (clicked) input.releaseButtons.push_back(button);
    }
    input.keys.clear();
    input.buttons.clear();
}

namespace {

struct UiTrace {
    bool checked = false;
    std::string file;
    std::uint64_t frames = 0;
    std::vector<std::string> lastLines;
};

UiTrace& Trace() {
    static UiTrace trace;
    return trace;
}

// The visible top-level windows of the frame just rendered, back to front,
// then the panels' items by id.
std::vector<std::string> TracedLines() {
    std::vector<std::string> lines;
    const ImGuiContext& context = *ImGui::GetCurrentContext();
    for (const ImGuiWindow* window : context.Windows) {
        if (!window->Active || window->Hidden || (window->Flags & ImGuiWindowFlags_ChildWindow) != 0) {
            continue;
        }
        char line[64];
        std::snprintf(line, sizeof line, "window %g %g %g %g ", static_cast<double>(window->Pos.x),
                      static_cast<double>(window->Pos.y), static_cast<double>(window->Size.x),
                      static_cast<double>(window->Size.y));
        lines.push_back(line + std::string(window->Name));
    }
    for (const auto& [id, place] : PanelItems()) {
        char line[80];
        std::snprintf(line, sizeof line, "item %g %g %g %g ", static_cast<double>(place.min.x),
                      static_cast<double>(place.min.y), static_cast<double>(place.max.x - place.min.x),
                      static_cast<double>(place.max.y - place.min.y));
        lines.push_back(line + id);
    }
    return lines;
}

void TraceFrame() {
    UiTrace& trace = Trace();
    if (!trace.checked) {
        trace.checked = true;
        trace.file = platform::EnvironmentValue("QUORVALIN_HEADLESS_UI_TRACE").value_or("");
    }
    ++trace.frames;
    if (trace.file.empty() || ImGui::GetCurrentContext() == nullptr) {
        return;
    }
    std::vector<std::string> lines = TracedLines();
    if (lines == trace.lastLines) {
        return;
    }
    std::ofstream out(trace.file, std::ios::binary | std::ios::app);
    out << "frame " << trace.frames << '\n';
    for (const std::string& line : lines) {
        out << line << '\n';
    }
    trace.lastLines = std::move(lines);
}

}  // namespace

void RenderIdeUiDrawData(ID3D12GraphicsCommandList*) {
    TraceFrame();
}

bool ForwardMessageToUi(HWND, unsigned message, platform::MessageWParam wParam, platform::MessageLParam lParam) {
    PendingInput& input = Pending();
    if (!input.started || ImGui::GetCurrentContext() == nullptr) {
        return false;
    }
    Key key{};
    switch (message) {
    case platform::wm::kKeyDown:
        if (KeyFromVirtualKey(static_cast<int>(wParam), key)) input.keys.push_back(key);
        break;
    case platform::wm::kSysKeyDown:
        if (KeyFromVirtualKey(static_cast<int>(wParam), key)) input.keys.push_back(key);
        input.keys.push_back(Key::LeftAlt);
        break;
    case platform::wm::kLButtonDown: input.buttons.push_back(0); break;
    case platform::wm::kRButtonDown: input.buttons.push_back(1); break;
    case platform::wm::kMButtonDown: input.buttons.push_back(2); break;
    case platform::wm::kMouseMove: {
        const auto x = static_cast<std::int16_t>(lParam & 0xFFFF);
        const auto y = static_cast<std::int16_t>((lParam >> 16) & 0xFFFF);
        ImGuiCompat::PostMousePosition(ImVec2(static_cast<float>(x), static_cast<float>(y)));
        break;
    }
    default:
        break;
    }
    return false;  // the window procedure goes on as on Windows when the library keeps quiet
}
