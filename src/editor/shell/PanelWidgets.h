// PanelWidgets.h: small drawing helpers the IDE's panels share: the icon
// button, the UTF-8 text of an icon glyph, and a theme colour as the
// interface library's vector.
#pragma once

#include "editor/shell/ThemeColors.h"

#include <imgui.h>

#include <string>

namespace Quorvalin {

// A framed button "##" + id showing the icon glyph and, when given, the label
// as one group; true on the frame it is pressed. A width of 0 or less means
// at least the default item width, a height of 0 or less the frame height;
// the width grows to fit glyph, spacing and label. The tooltip shows while
// hovered when it is not empty.
bool PanelIconButton(const char* id, unsigned int codePoint, const char* label, const char* tooltip, ImVec2 size);

// The UTF-8 text of one Unicode code point (empty for one past U+10FFFF).
std::string CodepointToUtf8(unsigned int codePoint);

inline ImVec4 ToImVec4(const ThemeColor& color) { return ImVec4(color[0], color[1], color[2], color[3]); }

}  // namespace Quorvalin
