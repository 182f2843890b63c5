// ImGuiCompat.h: the one place that knows which Dear ImGui release the tree
// is built against.
//
// Debian's 1.86 (the Linux build and the Windows CI build) and a current
// docking release (users' Windows builds) name keys differently, take input
// through different calls and renamed a few functions. The IDE and the
// player's overlay call the helpers below and never test IMGUI_VERSION_NUM
// themselves. Releases from 1.86 on are covered; each later difference is
// marked with the release that brought it.
//
// Keys: on 1.86 the backends fill io.KeysDown[] with the platform's own key
// codes (Win32 virtual-key codes), and only 22 keys have ImGuiKey_ names; on
// current releases every key has an ImGuiKey_ name. Key below is the team's
// own name for a key and maps to whichever the release understands.
#pragma once

#include <imgui.h>
#if IMGUI_VERSION_NUM >= 18700
#include <imgui_internal.h>  // the queue of input events (ScaleMouseInput)
#endif

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>
#include <vector>

namespace ImGuiCompat {

// [SECTION] Keys ----------------------------------------------------------------

enum class Key : int {
    Tab, LeftArrow, RightArrow, UpArrow, DownArrow, PageUp, PageDown, Home, End,
    Insert, Delete, Backspace, Space, Enter, Escape,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    LeftCtrl, RightCtrl, LeftShift, RightShift, LeftAlt, RightAlt,
    Count
};
inline constexpr std::size_t kKeyCount = static_cast<std::size_t>(Key::Count);

// True on the frame the key went down, and again at the key-repeat rate
// while it is held when `repeat` is set.
inline bool IsKeyPressed(Key key, bool repeat = true);
// True while the key is held.
inline bool IsKeyDown(Key key);

// [SECTION] Renamed calls -------------------------------------------------------

// Asks the application to keep the keyboard (or mouse) for Dear ImGui on the
// next frame (io.WantCaptureKeyboard / io.WantCaptureMouse).
inline void WantCaptureKeyboard(bool want);
inline void WantCaptureMouse(bool want);

// Whether Tab may move the keyboard focus onto the items submitted until the
// matching pop.
inline void PushAllowKeyboardFocus(bool allow);
inline void PopAllowKeyboardFocus();

// A child window with an optional border; true when its content is visible.
// EndChild must be called whatever it returns.
inline bool BeginChild(const char* id, const ImVec2& size, bool border, ImGuiWindowFlags flags);

// The pixel size the font was loaded at.
inline float FontOwnSize(const ImFont* font);
// Pushes `font` at the size it was loaded at (the default font when null);
// undone by ImGui::PopFont.
inline void PushFontAtOwnSize(ImFont* font);

// [SECTION] Fonts, textures and configuration ---------------------------------

// Adds a TrueType font from `file` to the current atlas, or returns null when
// the file is missing, unreadable or not a TrueType/OpenType font. (The
// library's own loader asserts on a missing file.) With `config` in merge
// mode the glyphs go into the font added last.
inline ImFont* AddFontFromFileChecked(const std::filesystem::path& file, float sizePixels,
                                      const ImFontConfig* config = nullptr,
                                      const ImWchar* ranges = nullptr);

// The texture id of a shader-resource view, given the GPU descriptor
// handle's value (what the Direct3D 12 backend draws with).
inline ImTextureID TextureIdFromGpuHandle(std::uint64_t gpuHandle) {
    return reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(gpuHandle));
}

// Turns on docking where the release has it (1.86 has not); false when not.
inline bool EnableDocking(ImGuiIO& io) {
#ifdef IMGUI_HAS_DOCK
    io.ConfigFlags |= ImGuiConfigFlags_DockingEnable;
    return true;
#else
    (void)io;
    return false;
#endif
}

// The window flag that keeps a window out of docking (none in 1.86).
inline constexpr ImGuiWindowFlags kNoDockingFlag =
#ifdef IMGUI_HAS_DOCK
    ImGuiWindowFlags_NoDocking;
#else
    0;
#endif

// Puts the next window on the main viewport where the release has viewports.
inline void SetNextWindowOnMainViewport() {
#ifdef IMGUI_HAS_DOCK
    ImGui::SetNextWindowViewport(ImGui::GetMainViewport()->ID);
#endif
}

// The library's check of its version and data layout against this build's
// headers; docking builds must be the release the IDE was written for.
inline bool CheckVersion() {
#ifdef IMGUI_HAS_DOCK
    static_assert(IMGUI_VERSION_NUM >= 19200, "the docking interface needs Dear ImGui 1.92.7 WIP or later");
#endif
    return IMGUI_CHECKVERSION();
}

// [SECTION] Posting input -------------------------------------------------------
// Used by platforms without a Dear ImGui backend: the Linux headless window
// and the test harness. What is posted shows in the next frame.

// Prepares a context that has no platform or renderer backend: keys use the
// Win32 key codes where the release needs a key map, each frame takes all
// input posted before it, large meshes are allowed and the font atlas is built.
inline void ConfigureHeadlessContext(ImGuiIO& io);
inline void PostKey(Key key, bool down);
inline void PostMousePosition(ImVec2 position);
inline void PostMouseButton(int button, bool down);
inline void PostCharacters(const char* utf8);

// Multiplies the mouse position the platform backend gave for the coming
// frame by `scale` (an unknown position stays unknown). For a picture drawn
// at another size than the window's client area and stretched to it: the
// backend reports client coordinates, the windows live in picture pixels.
// Call between the backend's new frame and ImGui::NewFrame.
inline void ScaleMouseInput(ImVec2 scale);

// [SECTION] Implementation ------------------------------------------------------

namespace detail {

inline bool LooksLikeTrueType(const std::vector<char>& bytes) {
    static const char kSignatures[][4] = {{0, 1, 0, 0}, {'O', 'T', 'T', 'O'}, {'t', 'r', 'u', 'e'},
                                          {'t', 't', 'c', 'f'}};
    if (bytes.size() < 12) {
        return false;
    }
    for (const auto& signature : kSignatures) {
        if (std::memcmp(bytes.data(), signature, 4) == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace detail

inline ImFont* AddFontFromFileChecked(const std::filesystem::path& file, float sizePixels,
                                      const ImFontConfig* config, const ImWchar* ranges) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error) || sizePixels <= 0.0f) {
        return nullptr;
    }
    std::ifstream stream(file, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    if (!stream.good() && !stream.eof()) {
        return nullptr;
    }
    if (!detail::LooksLikeTrueType(bytes) || bytes.size() > 0x7FFFFFFF) {
        return nullptr;
    }
    // The atlas owns and frees the copy.
    void* data = IM_ALLOC(bytes.size());
    std::memcpy(data, bytes.data(), bytes.size());
    ImFontConfig copy = config != nullptr ? *config : ImFontConfig();
    copy.FontDataOwnedByAtlas = true;
    return ImGui::GetIO().Fonts->AddFontFromMemoryTTF(data, static_cast<int>(bytes.size()), sizePixels, &copy,
                                                      ranges);
}

namespace detail {

// Win32 virtual-key codes, in Key order: what 1.86's Win32 backend writes
// into io.KeysDown[], and what the headless platforms use on 1.86 too.
inline constexpr std::array<int, kKeyCount> kWin32KeyCodes = {
    0x09, 0x25, 0x27, 0x26, 0x28, 0x21, 0x22, 0x24, 0x23,  // Tab .. End
    0x2D, 0x2E, 0x08, 0x20, 0x0D, 0x1B,                    // Insert .. Escape
    'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M',
    'N', 'O', 'P', 'Q', 'R', 'S', 'T', 'U', 'V', 'W', 'X', 'Y', 'Z',
    0x70, 0x71, 0x72, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0x7B,  // F1 .. F12
    0xA2, 0xA3, 0xA0, 0xA1, 0xA4, 0xA5,  // left/right Ctrl, Shift, Alt
};
static_assert(kWin32KeyCodes.size() == kKeyCount);

inline constexpr int Win32KeyCode(Key key) {
    return kWin32KeyCodes[static_cast<std::size_t>(key)];
}

}  // namespace detail

#if IMGUI_VERSION_NUM < 18700
// ---- Dear ImGui 1.86: platform key codes, io.KeysDown[], direct io writes.

inline bool IsKeyPressed(Key key, bool repeat) {
    return ImGui::IsKeyPressed(detail::Win32KeyCode(key), repeat);
}
inline bool IsKeyDown(Key key) { return ImGui::IsKeyDown(detail::Win32KeyCode(key)); }

inline void WantCaptureKeyboard(bool want) { ImGui::CaptureKeyboardFromApp(want); }
inline void WantCaptureMouse(bool want) { ImGui::CaptureMouseFromApp(want); }
inline void PushAllowKeyboardFocus(bool allow) { ImGui::PushAllowKeyboardFocus(allow); }
inline void PopAllowKeyboardFocus() { ImGui::PopAllowKeyboardFocus(); }

inline bool BeginChild(const char* id, const ImVec2& size, bool border, ImGuiWindowFlags flags) {
    return ImGui::BeginChild(id, size, border, flags);
}

inline float FontOwnSize(const ImFont* font) { return font->FontSize; }
inline void PushFontAtOwnSize(ImFont* font) { ImGui::PushFont(font); }

inline void ConfigureHeadlessContext(ImGuiIO& io) {
    // The same legacy key map as the 1.86 Win32 backend, so the library's own
    // widgets and navigation see the keys the tests post.
    const std::pair<ImGuiKey, Key> legacyNames[] = {
        {ImGuiKey_Tab, Key::Tab}, {ImGuiKey_LeftArrow, Key::LeftArrow},
        {ImGuiKey_RightArrow, Key::RightArrow}, {ImGuiKey_UpArrow, Key::UpArrow},
        {ImGuiKey_DownArrow, Key::DownArrow}, {ImGuiKey_PageUp, Key::PageUp},
        {ImGuiKey_PageDown, Key::PageDown}, {ImGuiKey_Home, Key::Home}, {ImGuiKey_End, Key::End},
        {ImGuiKey_Insert, Key::Insert}, {ImGuiKey_Delete, Key::Delete},
        {ImGuiKey_Backspace, Key::Backspace}, {ImGuiKey_Space, Key::Space},
        {ImGuiKey_Enter, Key::Enter}, {ImGuiKey_Escape, Key::Escape},
        {ImGuiKey_KeyPadEnter, Key::Enter}, {ImGuiKey_A, Key::A}, {ImGuiKey_C, Key::C},
        {ImGuiKey_V, Key::V}, {ImGuiKey_X, Key::X}, {ImGuiKey_Y, Key::Y}, {ImGuiKey_Z, Key::Z},
    };
    static_assert(sizeof(legacyNames) / sizeof(legacyNames[0]) == ImGuiKey_COUNT);
    for (const auto& [name, key] : legacyNames) {
        io.KeyMap[name] = detail::Win32KeyCode(key);
    }
    io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
}

inline void PostKey(Key key, bool down) {
    ImGuiIO& io = ImGui::GetIO();
    io.KeysDown[detail::Win32KeyCode(key)] = down;
    auto held = [&io](Key k) { return io.KeysDown[detail::Win32KeyCode(k)]; };
    io.KeyCtrl = held(Key::LeftCtrl) || held(Key::RightCtrl);
    io.KeyShift = held(Key::LeftShift) || held(Key::RightShift);
    io.KeyAlt = held(Key::LeftAlt) || held(Key::RightAlt);
}
inline void PostMousePosition(ImVec2 position) { ImGui::GetIO().MousePos = position; }
inline void PostMouseButton(int button, bool down) { ImGui::GetIO().MouseDown[button] = down; }
inline void PostCharacters(const char* utf8) { ImGui::GetIO().AddInputCharactersUTF8(utf8); }

inline void ScaleMouseInput(ImVec2 scale) {
    ImVec2& position = ImGui::GetIO().MousePos;  // written by the backend's new frame
    if (ImGui::IsMousePosValid(&position)) {
        position = ImVec2(position.x * scale.x, position.y * scale.y);
    }
}

#else
// ---- Current releases: named keys, queued input events, renamed calls.

namespace detail {
inline constexpr std::array<ImGuiKey, kKeyCount> kNamedKeys = {
    ImGuiKey_Tab, ImGuiKey_LeftArrow, ImGuiKey_RightArrow, ImGuiKey_UpArrow,
    ImGuiKey_DownArrow, ImGuiKey_PageUp, ImGuiKey_PageDown, ImGuiKey_Home, ImGuiKey_End,
    ImGuiKey_Insert, ImGuiKey_Delete, ImGuiKey_Backspace, ImGuiKey_Space, ImGuiKey_Enter,
    ImGuiKey_Escape,
    ImGuiKey_A, ImGuiKey_B, ImGuiKey_C, ImGuiKey_D, ImGuiKey_E, ImGuiKey_F, ImGuiKey_G,
    ImGuiKey_H, ImGuiKey_I, ImGuiKey_J, ImGuiKey_K, ImGuiKey_L, ImGuiKey_M, ImGuiKey_N,
    ImGuiKey_O, ImGuiKey_P, ImGuiKey_Q, ImGuiKey_R, ImGuiKey_S, ImGuiKey_T, ImGuiKey_U,
    ImGuiKey_V, ImGuiKey_W, ImGuiKey_X, ImGuiKey_Y, ImGuiKey_Z,
    ImGuiKey_F1, ImGuiKey_F2, ImGuiKey_F3, ImGuiKey_F4, ImGuiKey_F5, ImGuiKey_F6,
    ImGuiKey_F7, ImGuiKey_F8, ImGuiKey_F9, ImGuiKey_F10, ImGuiKey_F11, ImGuiKey_F12,
    ImGuiKey_LeftCtrl, ImGuiKey_RightCtrl, ImGuiKey_LeftShift, ImGuiKey_RightShift,
    ImGuiKey_LeftAlt, ImGuiKey_RightAlt,
};
static_assert(kNamedKeys.size() == kKeyCount);

inline ImGuiKey NamedKey(Key key) { return kNamedKeys[static_cast<std::size_t>(key)]; }
}  // namespace detail

inline bool IsKeyPressed(Key key, bool repeat) {
    return ImGui::IsKeyPressed(detail::NamedKey(key), repeat);
}
inline bool IsKeyDown(Key key) { return ImGui::IsKeyDown(detail::NamedKey(key)); }

inline void WantCaptureKeyboard(bool want) { ImGui::SetNextFrameWantCaptureKeyboard(want); }
inline void WantCaptureMouse(bool want) { ImGui::SetNextFrameWantCaptureMouse(want); }

// The tab-stop switch became PushTabStop in 1.89.4 and an item flag in 1.91.
#if IMGUI_VERSION_NUM >= 19100
inline void PushAllowKeyboardFocus(bool allow) {
    ImGui::PushItemFlag(ImGuiItemFlags_NoTabStop, !allow);
}
inline void PopAllowKeyboardFocus() { ImGui::PopItemFlag(); }
#elif IMGUI_VERSION_NUM >= 18940
inline void PushAllowKeyboardFocus(bool allow) { ImGui::PushTabStop(allow); }
inline void PopAllowKeyboardFocus() { ImGui::PopTabStop(); }
#else
inline void PushAllowKeyboardFocus(bool allow) { ImGui::PushAllowKeyboardFocus(allow); }
inline void PopAllowKeyboardFocus() { ImGui::PopAllowKeyboardFocus(); }
#endif

// BeginChild took a bool border until child flags arrived in 1.90
// (ImGuiChildFlags_Border, spelled ImGuiChildFlags_Borders from 1.91.1).
inline bool BeginChild(const char* id, const ImVec2& size, bool border, ImGuiWindowFlags flags) {
#if IMGUI_VERSION_NUM >= 19110
    return ImGui::BeginChild(id, size, border ? ImGuiChildFlags_Borders : ImGuiChildFlags_None,
                             flags);
#elif IMGUI_VERSION_NUM >= 19000
    return ImGui::BeginChild(id, size, border ? ImGuiChildFlags_Border : ImGuiChildFlags_None,
                             flags);
#else
    return ImGui::BeginChild(id, size, border, flags);
#endif
}

// Fonts carry their load size as LegacySize and are pushed with a size from 1.92.
#if IMGUI_VERSION_NUM >= 19200
inline float FontOwnSize(const ImFont* font) { return font->LegacySize; }
inline void PushFontAtOwnSize(ImFont* font) {
    if (font == nullptr) {
        const ImGuiIO& io = ImGui::GetIO();
        font = io.FontDefault ? io.FontDefault : io.Fonts->Fonts[0];
    }
    ImGui::PushFont(font, font->LegacySize);
}
#else
inline float FontOwnSize(const ImFont* font) { return font->FontSize; }
inline void PushFontAtOwnSize(ImFont* font) { ImGui::PushFont(font); }
#endif

inline void ConfigureHeadlessContext(ImGuiIO& io) {
    // Posted input is meant for the next frame as a whole; trickling would
    // spread one frame's key, mouse and text events over several frames.
    io.ConfigInputTrickleEventQueue = false;
    io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
}

inline void PostKey(Key key, bool down) {
    ImGuiIO& io = ImGui::GetIO();
    io.AddKeyEvent(detail::NamedKey(key), down);
    // Modifier state is its own key event (ImGuiKey_ModXxx before 1.89).
#if IMGUI_VERSION_NUM >= 18900
    const ImGuiKey ctrl = ImGuiMod_Ctrl, shift = ImGuiMod_Shift, alt = ImGuiMod_Alt;
#else
    const ImGuiKey ctrl = ImGuiKey_ModCtrl, shift = ImGuiKey_ModShift, alt = ImGuiKey_ModAlt;
#endif
    switch (key) {
    case Key::LeftCtrl: case Key::RightCtrl: io.AddKeyEvent(ctrl, down); break;
    case Key::LeftShift: case Key::RightShift: io.AddKeyEvent(shift, down); break;
    case Key::LeftAlt: case Key::RightAlt: io.AddKeyEvent(alt, down); break;
    default: break;
    }
}
inline void PostMousePosition(ImVec2 position) {
    ImGui::GetIO().AddMousePosEvent(position.x, position.y);
}
inline void PostMouseButton(int button, bool down) {
    ImGui::GetIO().AddMouseButtonEvent(button, down);
}
inline void PostCharacters(const char* utf8) { ImGui::GetIO().AddInputCharactersUTF8(utf8); }

// The position arrives as queued events that ImGui::NewFrame applies.
inline void ScaleMouseInput(ImVec2 scale) {
    for (ImGuiInputEvent& event : ImGui::GetCurrentContext()->InputEventsQueue) {
        if (event.Type != ImGuiInputEventType_MousePos) {
            continue;
        }
        const ImVec2 position(event.MousePos.PosX, event.MousePos.PosY);
        if (ImGui::IsMousePosValid(&position)) {
            event.MousePos.PosX = position.x * scale.x;
            event.MousePos.PosY = position.y * scale.y;
        }
    }
}

#endif

}  // namespace ImGuiCompat
