// BuildWidgets.cpp: the Build Settings window's button, headings, notes and
// helpers (see BuildWidgets.h).
#include "editor/buildui/BuildWidgets.h"

#include "editor/shell/FrameWidgets.h"
#include "editor/snippets/PanelItemPlaces.h"
#include "platform/Dialogs.h"
#include "platform/ImGuiCompat.h"

#include <algorithm>
#include <cmath>

namespace Quorvalin {

// Reserves the area with an invisible button, then paints the background, border, glyph and label
// itself on the window draw list. The glyph and label are therefore not part of the button's ID.
bool BuildIconButton(const char* id, std::uint32_t glyph, const char* label, const char* tooltip, ImVec2 size,
                     const ThemeColors& theme) {
    const ImGuiStyle& style = ImGui::GetStyle();
    const std::string icon = CodepointToUtf8(glyph);
    const bool hasLabel = label != nullptr && label[0] != '\0';
    const ImVec2 iconSize = ImGui::CalcTextSize(icon.c_str());
    const ImVec2 labelSize = hasLabel ? ImGui::CalcTextSize(label) : ImVec2(0.0f, 0.0f);
    const float spacing = hasLabel ? style.ItemInnerSpacing.x : 0.0f;
    // The inner spacing counts only when there is a label. For example, a 14-pixel glyph, 4 pixels
    // of spacing and a 40-pixel label give 58.
    const float content = iconSize.x + spacing + labelSize.x;
    // A negative width fills to the right edge less that amount, as items do.
    const float requested = size.x > 0.0f   ? size.x
                            : size.x < 0.0f ? ImGui::GetContentRegionAvail().x + size.x
                                            : ImGui::CalcItemWidth();
    // The requested width never shrinks below the content plus 2.5 frame paddings. With a padding
    // of 4, the 58-pixel content needs 68, so a requested 50 becomes 68.
    const float width = std::max(requested, content + 2.5f * style.FramePadding.x);
    const float height = size.y > 0.0f ? size.y : ImGui::GetFrameHeight();

    const std::string identity = std::string("##") + id;
    const bool clicked = ImGui::InvisibleButton(identity.c_str(), ImVec2(width, height));
    // The hover, active and rectangle queries that follow read the last item, so nothing may be
    // submitted between the invisible button and them.
    RecordPanelItem(id);
    const bool hovered = ImGui::IsItemHovered();
    const bool held = ImGui::IsItemActive();
    const ImVec2 min = ImGui::GetItemRectMin();
    const ImVec2 max = ImGui::GetItemRectMax();
    ImDrawList* list = ImGui::GetWindowDrawList();
    // Holding the button takes priority over hovering it when the fill colour is chosen.
    const ImGuiCol fill = held ? ImGuiCol_ButtonActive : hovered ? ImGuiCol_ButtonHovered : ImGuiCol_Button;
    list->AddRectFilled(min, max, ImGui::GetColorU32(fill), style.FrameRounding);
    if (style.FrameBorderSize > 0.0f) {
        list->AddRect(min, max, ImGui::GetColorU32(ImGuiCol_Border), style.FrameRounding, 0, style.FrameBorderSize);
    }
    // Centres the glyph and label together as one block; flooring keeps the text on whole pixels.
    // A width of 68 with 58 of content starts the block 5 pixels in.
    const float x = std::floor(min.x + (width - content) * 0.5f);
    // The glyph and the label are each centred vertically by their own height, so glyphs and text
    // of different heights share one middle line.
    list->AddText(ImVec2(x, std::floor(min.y + (height - iconSize.y) * 0.5f)), PackedColor(theme.ButtonIconColor),
                  icon.c_str());
    if (hasLabel) {
        list->AddText(ImVec2(x + iconSize.x + spacing, std::floor(min.y + (height - labelSize.y) * 0.5f)),
                      PackedColor(theme.ButtonLabelColor), label);
    }
    // The tooltip shows only while the button is hovered and the tooltip text is non-empty.
    if (hovered && tooltip != nullptr && tooltip[0] != '\0') {
        ImGui::SetTooltip("%s", tooltip);
    }
    return clicked;
}

void OpenInShell(const std::string& target) {
    platform::ShellOpen(target);
}

void CopyBuildPrerequisites(const BuildPrerequisites& source, BuildPrerequisites& destination) {
    // The whole structure is assigned, so every field of the destination is replaced.
    destination = source;
}

void BuildSectionHeading(const char* text) {
    // The added spacing keeps a heading from sitting directly under the previous section.
    ImGui::Spacing();
    ImGuiCompat::SeparatorText(text);
}

void MutedNote(const char* text, bool wrapped) {
    // The colour push and pop must stay paired. Passing the text through "%s" keeps any percent
    // signs in it from being read as format specifiers.
    ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyle().Colors[ImGuiCol_TextDisabled]);
    if (wrapped) {
        ImGui::TextWrapped("%s", text);
    } else {
        ImGui::TextUnformatted(text);
    }
    ImGui::PopStyleColor();
}

void ColoredWrapped(const ImVec4& color, const char* text) {
    ImGui::PushStyleColor(ImGuiCol_Text, color);
    ImGui::TextWrapped("%s", text);
    ImGui::PopStyleColor();
}

}  // namespace Quorvalin
