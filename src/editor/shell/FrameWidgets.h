// FrameWidgets.h: the small pieces of the IDE's interface that many windows
// share and tests read alone: key names and chord texts, the UTF-8 form of
// an icon code point, packed theme colours, the icon button, and the stats
// overlay with its record and layout.
#pragma once

#include "editor/shell/ThemeColors.h"
#include "platform/ImGuiCompat.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Quorvalin {

// The UTF-8 text of one code point (1 byte below U+0080, 2 below U+0800, 3
// below U+10000, else 4).
std::string CodepointToUtf8(std::uint32_t codepoint);

// The height of the title band at the top of the window: max(menu font
// size + 10 x DPI scale, 14 x DPI scale).
float TitleBandHeight(float dpiScale, float menuFontSize);
// The outline colour of the mode-change flash with `flashSeconds` left.
ImU32 ModeFlashColor(int mode, float flashSeconds);

// A theme colour packed for the draw lists, alpha optionally replaced.
ImU32 PackedColor(const ThemeColor& color);
ImU32 PackedColor(const ThemeColor& color, float alpha);
// A theme colour as the interface library's vector.
inline ImVec4 ToImVec4(const ThemeColor& color) { return ImVec4(color[0], color[1], color[2], color[3]); }

// The global shortcuts, in the order they are tested each frame.
enum class Shortcut { ToggleStats, ToggleFullscreenPreview, ToggleVsync, OpenProject, SaveProject, ToggleKeyHistory };
// Which shortcuts fire for the held modifiers and the keys pressed this
// frame (`pressed` answers for one key).
std::vector<Shortcut> TriggeredShortcuts(const ImGuiCompat::Modifiers& held,
                                         const std::function<bool(ImGuiCompat::Key)>& pressed);

// The key's display text: "Ctrl", "Shift", "Alt", "Super" for either side,
// "Numpad Enter", else the library's own key name.
std::string KeyDisplayName(ImGuiCompat::Key key);
// The display name alone for the eight modifier keys; else the held
// modifiers ("Ctrl+", "Shift+", "Alt+", "Super+", in that order) and the
// name. Empty when the name is.
std::string KeyChordText(ImGuiCompat::Key key, const ImGuiCompat::Modifiers& held);

// The platform's DPI scale, for releases whose viewports carry none (set by
// the IDE each frame).
void SetInterfaceDpiScale(float scale);
float InterfaceDpiScale();

// An icon button: a glyph of the current font, then an optional label,
// centred in a frame of at least `size` (0 on an axis: the item width, the
// frame height). True when clicked.
bool PanelIconButton(const char* name, std::uint32_t codepoint, const char* label, const char* tooltip,
                     ImVec2 size);
// The width PanelIconButton takes for a size of 0 before the item width.
float PanelIconButtonContentWidth(std::uint32_t codepoint, const char* label);

// What the stats overlay shows (built each frame).
struct StatsRecord {
    std::string modeName;
    float fps = 0.0f;
    float frameMilliseconds = 0.0f;
    std::uint32_t previewWidth = 0;
    std::uint32_t previewHeight = 0;
    double usedGiB = 0.0;
    double budgetGiB = 0.0;
    double usedPercent = 0.0;
    std::int32_t activeCompute = 0;
    bool postFx = false;
};

struct OverlayLayout {
    float padX = 8.0f;
    float padY = 6.0f;
    float panelWidth = 320.0f;
    float barHeight = 14.0f;
    float gap = 6.0f;
    float rounding = 4.0f;
    ImU32 background = 0;
    ImU32 border = 0;
    ImU32 barBackground = 0;
    ImU32 barBorder = 0;
    ImU32 barText = 0;
    ImU32 vramOk = 0;
    ImU32 vramWarn = 0;
    ImU32 vramCritical = 0;
    float warnPercent = 70.0f;
    float criticalPercent = 90.0f;
};

// The layout at overlay scale `scale`, coloured from `theme`.
OverlayLayout MakeOverlayLayout(float scale, const ThemeColors& theme);

// The overlay's text lines in drawing order (the compute line only with
// the Post FX flag) and the bar's label.
std::vector<std::string> StatsOverlayLines(const StatsRecord& stats);
std::string StatsOverlayBarLabel(const StatsRecord& stats);
// The colour of the bar's filled part for a used share in percent.
ImU32 VramBarColor(const OverlayLayout& layout, double percent);

void DrawStatsOverlay(ImDrawList* list, ImVec2 position, const StatsRecord& stats, const OverlayLayout& layout,
                      ImU32 textColor);

}  // namespace Quorvalin
