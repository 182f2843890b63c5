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
#include <imgui_internal.h>  // the input event queue, window lookup and settings entries

#include <algorithm>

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

// Every keyboard key of the library's named-key list, in its order (the
// docking releases number them 512 to 631 in this order).
enum class Key : int {
    Tab, LeftArrow, RightArrow, UpArrow, DownArrow, PageUp, PageDown, Home, End,
    Insert, Delete, Backspace, Space, Enter, Escape,
    LeftCtrl, LeftShift, LeftAlt, LeftSuper, RightCtrl, RightShift, RightAlt, RightSuper, Menu,
    Key0, Key1, Key2, Key3, Key4, Key5, Key6, Key7, Key8, Key9,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    F13, F14, F15, F16, F17, F18, F19, F20, F21, F22, F23, F24,
    Apostrophe, Comma, Minus, Period, Slash, Semicolon, Equal, LeftBracket, Backslash,
    RightBracket, GraveAccent, CapsLock, ScrollLock, NumLock, PrintScreen, Pause,
    Keypad0, Keypad1, Keypad2, Keypad3, Keypad4, Keypad5, Keypad6, Keypad7, Keypad8, Keypad9,
    KeypadDecimal, KeypadDivide, KeypadMultiply, KeypadSubtract, KeypadAdd, KeypadEnter,
    KeypadEqual, AppBack, AppForward, Oem102,
    Count
};
inline constexpr std::size_t kKeyCount = static_cast<std::size_t>(Key::Count);
static_assert(kKeyCount == 120);

// The key's name as the library's GetKeyName gives it ("LeftArrow",
// "Keypad0", "Apostrophe"); from our own table, so the same on every release.
inline const char* KeyName(Key key);

// Ctrl, Shift, Alt and Super as the library sees them this frame.
struct Modifiers {
    bool ctrl = false;
    bool shift = false;
    bool alt = false;
    bool super = false;
};
inline Modifiers HeldModifiers() {
    const ImGuiIO& io = ImGui::GetIO();
    return {io.KeyCtrl, io.KeyShift, io.KeyAlt, io.KeySuper};
}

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
// Pushes `font` at the size it was loaded at (the current font at the
// current size when null, so the matching ImGui::PopFont stays balanced).
inline void PushFontAtOwnSize(ImFont* font);
// Pushes `font` at `size` pixels where the release can scale a font when it
// is pushed (1.92 on); earlier releases push it at its own size. Undone by
// ImGui::PopFont.
inline void PushFontAtSize(ImFont* font, float size);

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

// [SECTION] Style colours, drawing and viewports ---------------------------------

// The style colours by their current names. Releases rename some of them
// (TabActive became TabSelected in 1.90.9, NavHighlight became NavCursor in
// 1.91.4) and lack others (TextLink arrived in 1.91).
enum class StyleColor : int {
    Text, TextDisabled, WindowBg, ChildBg, PopupBg, Border, BorderShadow, FrameBg,
    FrameBgHovered, FrameBgActive, TitleBg, TitleBgActive, TitleBgCollapsed, MenuBarBg,
    ScrollbarBg, ScrollbarGrab, ScrollbarGrabHovered, ScrollbarGrabActive, CheckMark,
    SliderGrab, SliderGrabActive, Button, ButtonHovered, ButtonActive, Header, HeaderHovered,
    HeaderActive, Separator, SeparatorHovered, SeparatorActive, ResizeGrip, ResizeGripHovered,
    ResizeGripActive, Tab, TabHovered, TabSelected, TabDimmed, TabDimmedSelected, PlotLines,
    PlotLinesHovered, PlotHistogram, PlotHistogramHovered, TableHeaderBg, TableBorderStrong,
    TableBorderLight, TableRowBg, TableRowBgAlt, TextLink, TextSelectedBg, DragDropTarget,
    NavCursor, NavWindowingHighlight, NavWindowingDimBg, ModalWindowDimBg,
    Count
};

// The release's ImGuiCol_ index of a style colour, or -1 when it has none.
inline int StyleColorIndex(StyleColor color) {
    switch (color) {
    case StyleColor::Text: return ImGuiCol_Text;
    case StyleColor::TextDisabled: return ImGuiCol_TextDisabled;
    case StyleColor::WindowBg: return ImGuiCol_WindowBg;
    case StyleColor::ChildBg: return ImGuiCol_ChildBg;
    case StyleColor::PopupBg: return ImGuiCol_PopupBg;
    case StyleColor::Border: return ImGuiCol_Border;
    case StyleColor::BorderShadow: return ImGuiCol_BorderShadow;
    case StyleColor::FrameBg: return ImGuiCol_FrameBg;
    case StyleColor::FrameBgHovered: return ImGuiCol_FrameBgHovered;
    case StyleColor::FrameBgActive: return ImGuiCol_FrameBgActive;
    case StyleColor::TitleBg: return ImGuiCol_TitleBg;
    case StyleColor::TitleBgActive: return ImGuiCol_TitleBgActive;
    case StyleColor::TitleBgCollapsed: return ImGuiCol_TitleBgCollapsed;
    case StyleColor::MenuBarBg: return ImGuiCol_MenuBarBg;
    case StyleColor::ScrollbarBg: return ImGuiCol_ScrollbarBg;
    case StyleColor::ScrollbarGrab: return ImGuiCol_ScrollbarGrab;
    case StyleColor::ScrollbarGrabHovered: return ImGuiCol_ScrollbarGrabHovered;
    case StyleColor::ScrollbarGrabActive: return ImGuiCol_ScrollbarGrabActive;
    case StyleColor::CheckMark: return ImGuiCol_CheckMark;
    case StyleColor::SliderGrab: return ImGuiCol_SliderGrab;
    case StyleColor::SliderGrabActive: return ImGuiCol_SliderGrabActive;
    case StyleColor::Button: return ImGuiCol_Button;
    case StyleColor::ButtonHovered: return ImGuiCol_ButtonHovered;
    case StyleColor::ButtonActive: return ImGuiCol_ButtonActive;
    case StyleColor::Header: return ImGuiCol_Header;
    case StyleColor::HeaderHovered: return ImGuiCol_HeaderHovered;
    case StyleColor::HeaderActive: return ImGuiCol_HeaderActive;
    case StyleColor::Separator: return ImGuiCol_Separator;
    case StyleColor::SeparatorHovered: return ImGuiCol_SeparatorHovered;
    case StyleColor::SeparatorActive: return ImGuiCol_SeparatorActive;
    case StyleColor::ResizeGrip: return ImGuiCol_ResizeGrip;
    case StyleColor::ResizeGripHovered: return ImGuiCol_ResizeGripHovered;
    case StyleColor::ResizeGripActive: return ImGuiCol_ResizeGripActive;
    case StyleColor::Tab: return ImGuiCol_Tab;
    case StyleColor::TabHovered: return ImGuiCol_TabHovered;
#if IMGUI_VERSION_NUM >= 19090
    case StyleColor::TabSelected: return ImGuiCol_TabSelected;
    case StyleColor::TabDimmed: return ImGuiCol_TabDimmed;
    case StyleColor::TabDimmedSelected: return ImGuiCol_TabDimmedSelected;
#else
    case StyleColor::TabSelected: return ImGuiCol_TabActive;
    case StyleColor::TabDimmed: return ImGuiCol_TabUnfocused;
    case StyleColor::TabDimmedSelected: return ImGuiCol_TabUnfocusedActive;
#endif
    case StyleColor::PlotLines: return ImGuiCol_PlotLines;
    case StyleColor::PlotLinesHovered: return ImGuiCol_PlotLinesHovered;
    case StyleColor::PlotHistogram: return ImGuiCol_PlotHistogram;
    case StyleColor::PlotHistogramHovered: return ImGuiCol_PlotHistogramHovered;
    case StyleColor::TableHeaderBg: return ImGuiCol_TableHeaderBg;
    case StyleColor::TableBorderStrong: return ImGuiCol_TableBorderStrong;
    case StyleColor::TableBorderLight: return ImGuiCol_TableBorderLight;
    case StyleColor::TableRowBg: return ImGuiCol_TableRowBg;
    case StyleColor::TableRowBgAlt: return ImGuiCol_TableRowBgAlt;
#if IMGUI_VERSION_NUM >= 19100
    case StyleColor::TextLink: return ImGuiCol_TextLink;
#else
    case StyleColor::TextLink: return -1;
#endif
    case StyleColor::TextSelectedBg: return ImGuiCol_TextSelectedBg;
    case StyleColor::DragDropTarget: return ImGuiCol_DragDropTarget;
#if IMGUI_VERSION_NUM >= 19140
    case StyleColor::NavCursor: return ImGuiCol_NavCursor;
#else
    case StyleColor::NavCursor: return ImGuiCol_NavHighlight;
#endif
    case StyleColor::NavWindowingHighlight: return ImGuiCol_NavWindowingHighlight;
    case StyleColor::NavWindowingDimBg: return ImGuiCol_NavWindowingDimBg;
    case StyleColor::ModalWindowDimBg: return ImGuiCol_ModalWindowDimBg;
    case StyleColor::Count: break;
    }
    return -1;
}

// A separator carrying a text (1.89.6 on); on older releases the text and a
// plain separator below it.
inline void SeparatorText(const char* text) {
#if IMGUI_VERSION_NUM >= 18960
    ImGui::SeparatorText(text);
#else
    ImGui::TextUnformatted(text);
    ImGui::Separator();
#endif
}

// The draw list behind every window of the viewport (the library has one
// per viewport only where it has multiple viewports).
inline ImDrawList* BackgroundDrawList(ImGuiViewport* viewport) {
#ifdef IMGUI_HAS_VIEWPORT
    return ImGui::GetBackgroundDrawList(viewport);
#else
    (void)viewport;
    return ImGui::GetBackgroundDrawList();
#endif
}


// [SECTION] Viewport, glyphs and layout ------------------------------------------

// The draw list drawn over everything in `viewport` (1.86 has one for all).
inline ImDrawList* ForegroundDrawList(ImGuiViewport* viewport) {
#ifdef IMGUI_HAS_VIEWPORT
    return ImGui::GetForegroundDrawList(viewport);
#else
    (void)viewport;
    return ImGui::GetForegroundDrawList();
#endif
}

// The viewport's DPI scale; releases without one (1.86) take the platform's.
inline float ViewportDpiScale(const ImGuiViewport* viewport, float platformScale) {
#ifdef IMGUI_HAS_VIEWPORT
    (void)platformScale;
    return viewport != nullptr ? viewport->DpiScale : 1.0f;
#else
    (void)viewport;
    return platformScale;
#endif
}

// A glyph's box and advance at a given pixel size.
struct GlyphMetrics {
    float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f;
    float advance = 0.0f;
    float Width() const { return x1 - x0; }
    float Height() const { return y1 - y0; }
};
// False when `font` has no glyph of its own for the code point.
inline bool GlyphAtSize(ImFont* font, unsigned int codepoint, float size, GlyphMetrics& metrics) {
    if (font == nullptr || codepoint > 0xFFFF || size <= 0.0f) {
        return false;
    }
#if IMGUI_VERSION_NUM >= 19200
    const ImFontGlyph* glyph = font->GetFontBaked(size)->FindGlyphNoFallback(static_cast<ImWchar>(codepoint));
    const float scale = 1.0f;
#else
    const ImFontGlyph* glyph = font->FindGlyphNoFallback(static_cast<ImWchar>(codepoint));
    const float scale = size / font->FontSize;
#endif
    if (glyph == nullptr) {
        return false;
    }
    metrics = {glyph->X0 * scale, glyph->Y0 * scale, glyph->X1 * scale, glyph->Y1 * scale,
               glyph->AdvanceX * scale};
    return true;
}

// A table's header row as TableHeadersRow draws it, left out of keyboard
// navigation (the item flag is internal before 1.91; the call stays valid).
inline void TableHeadersRowWithoutNavigation() {
    ImGui::PushItemFlag(ImGuiItemFlags_NoNav, true);
    ImGui::TableHeadersRow();
    ImGui::PopItemFlag();
}

// The right edge of the current window's content region, screen coordinates.
inline float ContentRegionRightEdge() {
#if IMGUI_VERSION_NUM >= 18700
    return ImGui::GetCurrentWindowRead()->ContentRegionRect.Max.x;
#else
    return ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
#endif
}

// The style colour of button labels (ImGuiCol_TextLink from 1.91; the text
// colour before it).
inline ImU32 ButtonLabelColor() {
#if IMGUI_VERSION_NUM >= 19100
    return ImGui::GetColorU32(ImGuiCol_TextLink);
#else
    return ImGui::GetColorU32(ImGuiCol_Text);
#endif
}

// [SECTION] Docking ---------------------------------------------------------------
// Releases without docking (1.86) keep the IDE's layout by placing ordinary
// windows; the calls below do nothing there.

inline constexpr ImGuiWindowFlags kWindowFlagNoDocking =
#ifdef IMGUI_HAS_DOCK
    ImGuiWindowFlags_NoDocking;
#else
    0;
#endif

// The next window goes into the main viewport.
inline void SetNextWindowMainViewport() {
#ifdef IMGUI_HAS_DOCK
    ImGui::SetNextWindowViewport(ImGui::GetMainViewport()->ID);
#endif
}

// A dockspace with the id of `name` filling the rest of the current window.
inline void DockSpace(const char* name) {
#ifdef IMGUI_HAS_DOCK
    ImGui::DockSpace(ImGui::GetID(name), ImVec2(0.0f, 0.0f), ImGuiDockNodeFlags_None);
#else
    (void)name;
#endif
}

// A dock layout: node 0 is the dockspace; each split cuts node `node` and
// makes `side` (towards `direction`, `ratio` of the extent) and `rest`.
// `windows` lists the titles docked into each node, in tab order, with the
// rectangle each takes where windows are placed rather than docked.
struct DockSplit {
    int node = 0;
    ImGuiDir direction = ImGuiDir_Up;
    float ratio = 0.5f;
    int side = 0;
    int rest = 0;
};
struct DockedWindow {
    int node = 0;
    const char* title = "";
    ImVec2 position;
    ImVec2 size;
};

// Puts a window, by title, at a position and size: a window that exists
// moves now, one not yet created takes them from its settings entry.
inline void PlaceWindow(const char* title, ImVec2 position, ImVec2 size) {
    if (ImGui::FindWindowByName(title) != nullptr) {
        ImGui::SetWindowPos(title, position);
        ImGui::SetWindowSize(title, size);
        return;
    }
    ImGuiWindowSettings* settings = ImGui::FindOrCreateWindowSettings(title);
    settings->Pos = ImVec2ih(static_cast<short>(position.x), static_cast<short>(position.y));
    settings->Size = ImVec2ih(static_cast<short>(size.x), static_cast<short>(size.y));
    settings->Collapsed = false;
}

// Rebuilds the layout of dockspace `name`: through the dock builder where
// the release docks (remove, add as dockspace, size, split, dock, finish),
// else by placing every window at its rectangle.
template <typename Splits, typename Windows>
inline void ApplyDockLayout(const char* name, ImVec2 viewportSize, const Splits& splits, const Windows& windows) {
#ifdef IMGUI_HAS_DOCK
    const ImGuiID root = ImGui::GetID(name);
    ImGui::DockBuilderRemoveNode(root);
    ImGui::DockBuilderAddNode(root, ImGuiDockNodeFlags_DockSpace);
    ImGui::DockBuilderSetNodeSize(root, viewportSize);
    std::vector<ImGuiID> ids(1, root);
    for (const DockSplit& split : splits) {
        const std::size_t needed = static_cast<std::size_t>(std::max(split.side, split.rest)) + 1;
        if (ids.size() < needed) ids.resize(needed, 0);
        ImGui::DockBuilderSplitNode(ids[static_cast<std::size_t>(split.node)], split.direction, split.ratio,
                                    &ids[static_cast<std::size_t>(split.side)],
                                    &ids[static_cast<std::size_t>(split.rest)]);
    }
    for (const DockedWindow& window : windows) {
        ImGui::DockBuilderDockWindow(window.title, ids[static_cast<std::size_t>(window.node)]);
    }
    ImGui::DockBuilderFinish(root);
#else
    (void)name;
    (void)viewportSize;
    (void)splits;
    for (const DockedWindow& window : windows) {
        PlaceWindow(window.title, window.position, window.size);
    }
#endif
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
// into io.KeysDown[], and what the headless platforms use on 1.86 too. That
// backend cannot tell keypad Enter from Enter (both VK_RETURN); keypad Enter
// carries Enter's code and KeyHasOwnCode says so.
inline constexpr std::array<int, kKeyCount> kWin32KeyCodes = {
    0x09, 0x25, 0x27, 0x26, 0x28, 0x21, 0x22, 0x24, 0x23,  // Tab .. End
    0x2D, 0x2E, 0x08, 0x20, 0x0D, 0x1B,                    // Insert .. Escape
    0xA2, 0xA0, 0xA4, 0x5B, 0xA3, 0xA1, 0xA5, 0x5C, 0x5D,  // left Ctrl .. right Super, Menu (VK_APPS)
    '0', '1', '2', '3', '4', '5', '6', '7', '8', '9',
    'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M',
    'N', 'O', 'P', 'Q', 'R', 'S', 'T', 'U', 'V', 'W', 'X', 'Y', 'Z',
    0x70, 0x71, 0x72, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0x7B,  // F1 .. F12
    0x7C, 0x7D, 0x7E, 0x7F, 0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87,  // F13 .. F24
    0xDE, 0xBC, 0xBD, 0xBE, 0xBF, 0xBA, 0xBB, 0xDB, 0xDC,  // VK_OEM_7, comma, minus, period, 2, 1, plus, 4, 5
    0xDD, 0xC0, 0x14, 0x91, 0x90, 0x2C, 0x13,              // VK_OEM_6, VK_OEM_3, caps, scroll, num, snapshot, pause
    0x60, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69,  // numpad 0 .. 9
    0x6E, 0x6F, 0x6A, 0x6D, 0x6B, 0x0D,                    // decimal, divide, multiply, subtract, add, Enter
    0x92, 0xA6, 0xA7, 0xE2,                                // VK_OEM_NEC_EQUAL, browser back/forward, VK_OEM_102
};
static_assert(kWin32KeyCodes.size() == kKeyCount);

inline constexpr int Win32KeyCode(Key key) {
    return kWin32KeyCodes[static_cast<std::size_t>(key)];
}

inline constexpr std::array<const char*, kKeyCount> kKeyNames = {
    "Tab", "LeftArrow", "RightArrow", "UpArrow", "DownArrow", "PageUp", "PageDown", "Home", "End",
    "Insert", "Delete", "Backspace", "Space", "Enter", "Escape",
    "LeftCtrl", "LeftShift", "LeftAlt", "LeftSuper", "RightCtrl", "RightShift", "RightAlt", "RightSuper",
    "Menu", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
    "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
    "F13", "F14", "F15", "F16", "F17", "F18", "F19", "F20", "F21", "F22", "F23", "F24",
    "Apostrophe", "Comma", "Minus", "Period", "Slash", "Semicolon", "Equal", "LeftBracket", "Backslash",
    "RightBracket", "GraveAccent", "CapsLock", "ScrollLock", "NumLock", "PrintScreen", "Pause",
    "Keypad0", "Keypad1", "Keypad2", "Keypad3", "Keypad4", "Keypad5", "Keypad6", "Keypad7", "Keypad8",
    "Keypad9", "KeypadDecimal", "KeypadDivide", "KeypadMultiply", "KeypadSubtract", "KeypadAdd",
    "KeypadEnter", "KeypadEqual", "AppBack", "AppForward", "Oem102",
};
static_assert(kKeyNames.size() == kKeyCount);

}  // namespace detail

inline const char* KeyName(Key key) {
    const auto index = static_cast<std::size_t>(key);
    return index < kKeyCount ? detail::kKeyNames[index] : "";
}

#if IMGUI_VERSION_NUM < 18700
// ---- Dear ImGui 1.86: platform key codes, io.KeysDown[], direct io writes.

// Every code is below 512: 1.86 asserts on a larger one.
inline constexpr bool KeyHasOwnCode(Key key) { return key != Key::KeypadEnter; }
inline bool IsKeyPressed(Key key, bool repeat) {
    return KeyHasOwnCode(key) && ImGui::IsKeyPressed(detail::Win32KeyCode(key), repeat);
}
inline bool IsKeyDown(Key key) {
    return KeyHasOwnCode(key) && ImGui::IsKeyDown(detail::Win32KeyCode(key));
}

inline void WantCaptureKeyboard(bool want) { ImGui::CaptureKeyboardFromApp(want); }
inline void WantCaptureMouse(bool want) { ImGui::CaptureMouseFromApp(want); }
inline void PushAllowKeyboardFocus(bool allow) { ImGui::PushAllowKeyboardFocus(allow); }
inline void PopAllowKeyboardFocus() { ImGui::PopAllowKeyboardFocus(); }

inline bool BeginChild(const char* id, const ImVec2& size, bool border, ImGuiWindowFlags flags) {
    return ImGui::BeginChild(id, size, border, flags);
}

inline float FontOwnSize(const ImFont* font) { return font->FontSize; }
inline void PushFontAtOwnSize(ImFont* font) { ImGui::PushFont(font != nullptr ? font : ImGui::GetFont()); }
inline void PushFontAtSize(ImFont* font, float /*size*/) { ImGui::PushFont(font); }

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
    if (!KeyHasOwnCode(key)) {
        return;  // its code is another key's; posting it would overwrite that key's state
    }
    io.KeysDown[detail::Win32KeyCode(key)] = down;
    auto held = [&io](Key k) { return io.KeysDown[detail::Win32KeyCode(k)]; };
    io.KeyCtrl = held(Key::LeftCtrl) || held(Key::RightCtrl);
    io.KeyShift = held(Key::LeftShift) || held(Key::RightShift);
    io.KeyAlt = held(Key::LeftAlt) || held(Key::RightAlt);
    io.KeySuper = held(Key::LeftSuper) || held(Key::RightSuper);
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

// The full keyboard list (keypad Equal, AppBack/AppForward, Oem102) is the
// one of the 1.92 releases.
static_assert(IMGUI_VERSION_NUM >= 19200, "the key list needs Dear ImGui 1.92 or later");
static_assert(ImGuiKey_Oem102 - ImGuiKey_Tab + 1 == static_cast<int>(kKeyCount));

namespace detail {
inline ImGuiKey NamedKey(Key key) { return static_cast<ImGuiKey>(ImGuiKey_Tab + static_cast<int>(key)); }
}  // namespace detail

inline constexpr bool KeyHasOwnCode(Key) { return true; }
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
        ImGui::PushFont(ImGui::GetFont(), ImGui::GetFontSize());
        return;
    }
    ImGui::PushFont(font, font->LegacySize);
}
inline void PushFontAtSize(ImFont* font, float size) { ImGui::PushFont(font, size); }
#else
inline float FontOwnSize(const ImFont* font) { return font->FontSize; }
inline void PushFontAtOwnSize(ImFont* font) { ImGui::PushFont(font != nullptr ? font : ImGui::GetFont()); }
inline void PushFontAtSize(ImFont* font, float /*size*/) { ImGui::PushFont(font); }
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
    const ImGuiKey ctrl = ImGuiMod_Ctrl, shift = ImGuiMod_Shift, alt = ImGuiMod_Alt, super = ImGuiMod_Super;
#else
    const ImGuiKey ctrl = ImGuiKey_ModCtrl, shift = ImGuiKey_ModShift, alt = ImGuiKey_ModAlt,
                   super = ImGuiKey_ModSuper;
#endif
    switch (key) {
    case Key::LeftCtrl: case Key::RightCtrl: io.AddKeyEvent(ctrl, down); break;
    case Key::LeftShift: case Key::RightShift: io.AddKeyEvent(shift, down); break;
    case Key::LeftAlt: case Key::RightAlt: io.AddKeyEvent(alt, down); break;
    case Key::LeftSuper: case Key::RightSuper: io.AddKeyEvent(super, down); break;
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
