// PanelWidgetsStandin.cpp: stands in for the interface frame's panel helpers
// until they land: the icon button, drawn in the current font without the
// panel-button font or theme colours, and the glyph text.
#include "editor/shell/PanelWidgets.h"

#include <algorithm>

namespace Quorvalin {

// Encodes as 1 to 4 bytes by range. A value above U+10FFFF matches no branch and yields an empty
// string.
std::string CodepointToUtf8(unsigned int codePoint) {
    std::string text;
    if (codePoint < 0x80) {
        text += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        // Two bytes: U+00E9 gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
        text += static_cast<char>(0xC0 | (codePoint >> 6));
        text += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        // Three bytes: U+20AC gives 0xE2, 0x82 and 0xAC.
        text += static_cast<char>(0xE0 | (codePoint >> 12));
        text += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint <= 0x10FFFF) {
        text += static_cast<char>(0xF0 | (codePoint >> 18));
        text += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
    return text;
}

bool PanelIconButton(const char* id, unsigned int codePoint, const char* label, const char* tooltip, ImVec2 size) {
    std::string text = CodepointToUtf8(codePoint);
    if (label != nullptr && label[0] != '\0') {
        text += ' ';
        text += label;
    }
    const ImGuiStyle& style = ImGui::GetStyle();
    const float fit = ImGui::CalcTextSize(text.c_str()).x + style.FramePadding.x * 2.0f;
    // The requested width, or the item width when it is 0 or less, is raised to the text width
    // plus both paddings, so the text is never clipped.
    const float width = std::max(size.x > 0.0f ? size.x : ImGui::CalcItemWidth(), fit);
    const float height = size.y > 0.0f ? size.y : ImGui::GetFrameHeight();
    // Only the text before "##" is shown, but the whole string is hashed, so the button's identity
    // depends on both the glyph and label text and on id.
    const std::string identity = text + "##" + id;
    const bool pressed = ImGui::Button(identity.c_str(), ImVec2(width, height));
    if (tooltip != nullptr && tooltip[0] != '\0' && ImGui::IsItemHovered()) {
        ImGui::SetTooltip("%s", tooltip);
    }
    return pressed;
}

}  // namespace Quorvalin
