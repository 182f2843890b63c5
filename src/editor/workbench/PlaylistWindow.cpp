// PlaylistWindow.cpp: the "Demo: Playlist" tracker: tempo and length header,
// the seven-column grid of rows (bar:beat with the stop mark, scene with
// offset, transition with length, music, one-shot), keyboard seeking and
// Alt+Up / Alt+Down nudges, and the grid's scrolling.
//
// Index: [SECTION] Stepper, Header, Cells, Window.
#include "editor/shadereditor/PresetLibrary.h"
#include "editor/shell/FrameWidgets.h"
#include "editor/shell/IconGlyphs.h"
#include "editor/shell/ListIndex.h"
#include "editor/shell/QuorvalinIDE.h"
#include "editor/snippets/PanelItemPlaces.h"
#include "editor/workbench/PlaylistLayout.h"
#include "editor/workbench/PlaylistWindow.h"
#include "platform/ImGuiCompat.h"

#include <imgui.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Quorvalin::CodepointToUtf8;
using Quorvalin::InterfaceDpiScale;
using Quorvalin::kIconAdd;
using Quorvalin::kIconDecrease;
using Quorvalin::ToImVec4;

// Survives across frames and is shared by every IDE object, until ForgetPlaylistRows clears it.
struct RememberedRows {
    int followed = -1;  // the row keyboard seeking last followed
    int scrolled = -1;  // the row last scrolled into view for focus
};

// A function-local static, so the remembered rows outlive any one IDE object.
RememberedRows& Remembered() {
    static RememberedRows rows;
    return rows;
}

ImU32 ColorOf(const ThemeColor& color) { return ImGui::ColorConvertFloat4ToU32(ToImVec4(color)); }

}  // namespace

// Resetting both fields to -1 lets the next focused row seek and centre again.
void ForgetPlaylistRows() { Remembered() = RememberedRows{}; }

// [SECTION] Stepper ----------------------------------------------------------------------

bool DrawTrackerStepButton(const char* id, std::uint32_t codepoint, const char* tooltip, ImVec2 size) {
    // The codepoint is encoded as UTF-8 because CalcTextSize and AddText take text.
    const std::string glyph = CodepointToUtf8(codepoint);
    const ImGuiStyle& style = ImGui::GetStyle();
    const ImVec2 textSize = ImGui::CalcTextSize(glyph.c_str());
    // A zero or negative size means fit to the glyph, with frame padding on each side.
    if (size.x <= 0.0f || size.y <= 0.0f) {
        size = ImVec2(textSize.x + 2.0f * style.FramePadding.x, textSize.y + 2.0f * style.FramePadding.y);
    }
    // The invisible button gives only the ID, hit testing and click. Everything visible is drawn
    // by hand below.
    const bool clicked = ImGui::InvisibleButton((std::string("##") + id).c_str(), size);
    const ImVec2 min = ImGui::GetItemRectMin();
    const ImVec2 max = ImGui::GetItemRectMax();
    // Active wins over hovered, matching the colours of ordinary ImGui buttons.
    const ImGuiCol fill = ImGui::IsItemActive()    ? ImGuiCol_ButtonActive
                          : ImGui::IsItemHovered() ? ImGuiCol_ButtonHovered
                                                   : ImGuiCol_Button;
    ImDrawList* draw = ImGui::GetWindowDrawList();
    draw->AddRectFilled(min, max, ImGui::GetColorU32(fill), style.FrameRounding);
    if (style.FrameBorderSize > 0.0f) {
        draw->AddRect(min, max, ImGui::GetColorU32(ImGuiCol_Border), style.FrameRounding, 0, style.FrameBorderSize);
    }
    // The two arrow glyphs sit a little high and right in the icon font.
    const float s = InterfaceDpiScale();
    const bool nudged = codepoint == kIconDecrease || codepoint == kIconAdd;
    ImFont* font = ImGui::GetFont();
    const float fontSize = ImGui::GetFontSize();
    ImGuiCompat::GlyphMetrics box;
    ImVec2 position;
    // When the font gives the glyph's measured box, that box is centred in the button. Otherwise
    // the whole text size is centred.
    if (ImGuiCompat::GlyphAtSize(font, codepoint, fontSize, box)) {
        position = ImVec2((min.x + max.x - box.Width()) * 0.5f - box.x0,
                          (min.y + max.y - box.Height()) * 0.5f - box.y0);
        // The offsets are scaled by InterfaceDpiScale so the correction holds at any interface
        // scale. The decrease glyph moves further down than the add glyph.
        if (nudged) {
            position.x -= 0.4f * s;
            position.y += 1.2f * s + (codepoint == kIconDecrease ? 2.4f * s : 0.0f);
        }
    } else {
        position = ImVec2((min.x + max.x - textSize.x) * 0.5f, (min.y + max.y - textSize.y) * 0.5f);
        if (nudged) {
            position.x -= 0.4f * s;
            position.y += 0.4f * s + (codepoint == kIconDecrease ? 1.2f * s : 0.0f);
        }
    }
    draw->AddText(font, fontSize, position, ImGui::GetColorU32(ImGuiCol_CheckMark), glyph.c_str());
    // An empty tooltip shows nothing. The offset increase button passes "" and sets its own
    // tooltip after the call.
    if (tooltip != nullptr && tooltip[0] != '\0' && ImGui::IsItemHovered()) {
        ImGui::SetTooltip("%s", tooltip);
    }
    return clicked;
}

namespace Quorvalin {

namespace {

// After a cell's widget: a focused widget marks its row.
void NoteFocus(int row, int& focusedRow, const ThemeColors& theme) {
    // This must run right after the widget, since IsItemFocused checks the last item. When several
    // widgets report focus, the last one drawn sets focusedRow.
    if (ImGui::IsItemFocused()) {
        focusedRow = row;
        ImGui::TableSetBgColor(ImGuiTableBgTarget_RowBg0, ColorOf(theme.TrackerAccentBeatBackground));
    }
}

// A combo over `items` showing item `index` (empty when out of range); the
// chosen index, or -1 when nothing was chosen this frame.
int ItemCombo(const char* id, const std::vector<std::string>& items, int index) {
    // Returns -1 when nothing was picked, because 0 is a valid item, for example "(Hold)" or
    // "None".
    int chosen = -1;
    const char* preview = ValidIndex(index, items) ? items[static_cast<std::size_t>(index)].c_str() : "";
    ImGui::SetNextItemWidth(-FLT_MIN);
    if (ImGui::BeginCombo(id, preview)) {
        for (int k = 0; k < static_cast<int>(items.size()); ++k) {
            ImGui::PushID(k);
            if (ImGui::Selectable(items[static_cast<std::size_t>(k)].c_str(), k == index)) {
                chosen = k;
            }
            if (k == index) {
                ImGui::SetItemDefaultFocus();
            }
            ImGui::PopID();
        }
        ImGui::EndCombo();
    }
    return chosen;
}

std::string ClipLabel(const AudioClip& clip, bool withTempo) {
    char text[128];
    // The 128-byte buffer cuts long names. A clip named "Intro" at 120 BPM shows "Intro (120.0)".
    // An empty name with no tempo becomes "Untitled".
    if (withTempo && clip.bpm > 0.0f) {
        std::snprintf(text, sizeof text, "%s (%.1f)", clip.name.c_str(), static_cast<double>(clip.bpm));
    } else {
        std::snprintf(text, sizeof text, "%s", clip.name.c_str());
    }
    return text[0] == '\0' ? std::string("Untitled") : std::string(text);
}

// The clip combo of a Music or One-Shot cell: `noneLabel` first (index -1),
// then every clip. Returns the index picked this frame, or -2.
int ClipCombo(const char* id, const std::string& preview, const char* noneLabel, int current,
              const std::vector<AudioClip>& clips, bool withTempo) {
    // Returns -2 when nothing was picked, because -1 already stands for the none entry.
    int chosen = -2;
    ImGui::SetNextItemWidth(-FLT_MIN);
    if (ImGui::BeginCombo(id, preview.c_str())) {
        if (ImGui::Selectable(noneLabel, current == -1)) {
            chosen = -1;
        }
        if (current == -1) {
            ImGui::SetItemDefaultFocus();
        }
        for (int i = 0; i < static_cast<int>(clips.size()); ++i) {
            ImGui::PushID(i);
            if (ImGui::Selectable(ClipLabel(clips[static_cast<std::size_t>(i)], withTempo).c_str(), current == i)) {
                chosen = i;
            }
            if (current == i) {
                ImGui::SetItemDefaultFocus();
            }
            ImGui::PopID();
        }
        ImGui::EndCombo();
    }
    return chosen;
}

}  // namespace

std::vector<std::string> QuorvalinIDE::BuildSceneComboItems() const {
    // "(Hold)" is item 0, so scene k is item k + 1. Cells store item - 1, which makes -1 mean
    // hold.
    std::vector<std::string> items{"(Hold)"};
    for (const Scene& scene : content.scenes) {
        items.push_back(scene.name);
    }
    return items;
}

// [SECTION] Header -----------------------------------------------------------------------

void QuorvalinIDE::DrawTrackerHeader(float stepperSize) {
    Track& track = content.track;
    const ImVec2 stepper(stepperSize, stepperSize);
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted("BPM");
    ImGui::SameLine(0.0f, 12.0f);
    NumericFieldWidth(60.0f);
    PushCodeFont();
    // A typed BPM under 1 is raised to 1 on the frame the field reports the edit.
    if (ImGui::InputFloat("##TrackBPM", &track.bpm, 0.0f, 0.0f, "%.1f") && track.bpm < 1.0f) {
        track.bpm = 1.0f;
    }
    PopCodeFont();
    RecordPanelItem("TrackBPM");
    ImGui::SameLine(0.0f, 6.0f);
    if (DrawTrackerStepButton("BpmDec", kIconDecrease, "Decrease BPM", stepper) && track.bpm > 1.0f) {
        track.bpm -= 1.0f;
    }
    RecordPanelItem("BpmDec");
    ImGui::SameLine(0.0f, 6.0f);
    if (DrawTrackerStepButton("BpmInc", kIconAdd, "Increase BPM", stepper)) {
        track.bpm += 1.0f;
    }
    RecordPanelItem("BpmInc");

    ImGui::SameLine(0.0f, 18.0f);
    ImGui::TextUnformatted("Bars");
    ImGui::SameLine(0.0f, 12.0f);
    // Bars are derived from len on every frame. Edits change bars, which are turned back into rows
    // below.
    int bars = TrackerBars(track.len);
    bool changed = false;
    NumericFieldWidth(54.0f);
    PushCodeFont();
    changed |= ImGui::InputInt("##TrackBars", &bars, 0, 0);
    PopCodeFont();
    RecordPanelItem("TrackBars");
    ImGui::SameLine(0.0f, 6.0f);
    if (DrawTrackerStepButton("BarsDec", kIconDecrease, "Decrease bars", stepper)) {
        --bars;
        changed = true;
    }
    RecordPanelItem("BarsDec");
    ImGui::SameLine(0.0f, 6.0f);
    if (DrawTrackerStepButton("BarsInc", kIconAdd, "Increase bars", stepper)) {
        ++bars;
        changed = true;
    }
    RecordPanelItem("BarsInc");
    // Bars are clamped to 1 to INT_MAX/4 so that bars * 4 cannot overflow. A len of 10 shows 3
    // bars, and Increase then makes it 16.
    if (changed) {
        // Rows beyond a shorter track keep their entries, hidden.
        track.len = std::clamp(bars, 1, 0x7FFFFFFF / 4) * 4;
    }

    ImGui::SameLine(0.0f, 10.8f);
    PushCodeFont();
    // Each row is a beat, so len is also the beat count.
    ImGui::Text("(%d beats)", track.len);
    PopCodeFont();
    ImGui::Separator();
}

// [SECTION] Cells ------------------------------------------------------------------------

void QuorvalinIDE::DrawTrackerBarBeatCell(int row, TrackEntry*& entry, int& focusedRow) {
    const ThemeColors& colors = theme.active;
    // The first row of each four-row bar gets extra style colours, which DrawPlaylist pops.
    const bool barStart = row % 4 == 0;
    if (barStart) {
        // Stay for the rest of the row; DrawPlaylist pops them.
        ImVec4 frame = ToImVec4(colors.ControlBackground);
        // The bar-start frame uses half the theme's control opacity, kept within [0, 1].
        frame.w = std::clamp(colors.ControlOpacity * 0.5f, 0.0f, 1.0f);
        ImGui::PushStyleColor(ImGuiCol_FrameBg, frame);
        ImGui::PushStyleColor(ImGuiCol_Text, ToImVec4(colors.TrackerHeadingFontColor));
    }
    // For the row background, the current row's accent wins over the bar start, which wins over
    // the mid-bar stripe on the third row.
    if (row == content.track.currentRow) {
        ImGui::TableSetBgColor(ImGuiTableBgTarget_RowBg0, ColorOf(colors.TrackerAccentBeatBackground));
    } else if (barStart) {
        ImGui::TableSetBgColor(ImGuiTableBgTarget_RowBg0, ColorOf(colors.TrackerBeatBackground));
    } else if (row % 4 == 2) {
        ImGui::TableSetBgColor(ImGuiTableBgTarget_RowBg0, ImGui::GetColorU32(ImGuiCol_TableRowBgAlt));
    }
    const bool stop = entry != nullptr && entry->stop;
    // The "##BarBeat" suffix keeps the ID fixed while the visible label gains or loses "STOP ".
    const std::string label = TrackerRowLabel(row, stop) + "##BarBeat";
    const ImVec4 clear(0.0f, 0.0f, 0.0f, 0.0f);
    ImGui::PushStyleColor(ImGuiCol_Header, clear);
    ImGui::PushStyleColor(ImGuiCol_HeaderHovered, clear);
    ImGui::PushStyleColor(ImGuiCol_HeaderActive, clear);
    ImGui::PushStyleColor(ImGuiCol_Text, ToImVec4(barStart || stop ? colors.TrackerAccentBeatFontColor
                                                                  : colors.TrackerBeatFontColor));
    PushCodeFont();
    const bool clicked = ImGui::Selectable(label.c_str(), false);
    PopCodeFont();
    // Pops only the four colours pushed for this Selectable. The two bar-start colours stay for
    // the rest of the row.
    ImGui::PopStyleColor(4);
    RecordPanelItem("BarBeat" + std::to_string(row));
    NoteFocus(row, focusedRow, colors);
    if (clicked) {
        // entry is a reference to a pointer, so an entry created here is seen by the later cells
        // of the same row.
        entry = &GetOrCreateTrackEntry(row);
        entry->stop = !entry->stop;
    }
}

void QuorvalinIDE::DrawTrackerSceneCell(int row, TrackEntry*& entry, int& focusedRow,
                                        const std::vector<std::string>& items, float stepperSize) {
    const ThemeColors& colors = theme.active;
    // No entry shows as item 0, "(Hold)". Otherwise the stored scene is shifted by one.
    const int index = entry != nullptr ? entry->scene + 1 : 0;
    float offset = entry != nullptr ? entry->offset : 0.0f;
    const int chosen = ItemCombo("##Scene", items, index);
    RecordPanelItem("Scene" + std::to_string(row));
    NoteFocus(row, focusedRow, colors);
    if (chosen >= 0) {
        entry = &GetOrCreateTrackEntry(row);
        entry->scene = chosen - 1;
    }

    ImGui::TableSetColumnIndex(2);
    // index is read before this frame's choice. A newly picked scene therefore shows its offset
    // field from the next frame on.
    if (index <= 0) {
        ImGui::TextDisabled("-");
        return;
    }
    const ImVec2 stepper(stepperSize, stepperSize);
    bool changed = false;
    NumericFieldWidth(52.0f);
    PushCodeFont();
    // The edit stays local until the end. An entry is created only when something actually
    // changed.
    changed |= ImGui::InputFloat("##Off", &offset, 0.0f, 0.0f, "%.1f");
    PopCodeFont();
    RecordPanelItem("Off" + std::to_string(row));
    NoteFocus(row, focusedRow, colors);
    ImGui::SameLine(0.0f, 2.0f);
    if (DrawTrackerStepButton("OffDec", kIconDecrease, "Decrease offset", stepper)) {
        offset -= 1.0f;
        changed = true;
    }
    NoteFocus(row, focusedRow, colors);
    ImGui::SameLine(0.0f, 2.0f);
    // The tooltip is empty here; the hover check below shows "Time Offset (Beats)" instead.
    if (DrawTrackerStepButton("OffInc", kIconAdd, "", stepper)) {
        offset += 1.0f;
        changed = true;
    }
    if (ImGui::IsItemHovered()) {
        ImGui::SetTooltip("Time Offset (Beats)");
    }
    NoteFocus(row, focusedRow, colors);
    if (changed) {
        entry = &GetOrCreateTrackEntry(row);
        entry->offset = offset;
    }
}

void QuorvalinIDE::DrawTrackerTransitionCell(int row, TrackEntry*& entry, int& focusedRow,
                                             const std::vector<std::string>& items,
                                             const std::vector<std::string>& stems, float stepperSize) {
    const ThemeColors& colors = theme.active;
    int index = 0;
    float dur = 1.0f;
    if (entry != nullptr) {
        // The search starts at 1 because stems[0] is the "" of "None". A stored stem that matches
        // no preset shows as "None".
        for (std::size_t k = 1; k < stems.size(); ++k) {
            if (stems[k] == entry->transStem) {
                index = static_cast<int>(k);
                break;
            }
        }
        dur = entry->dur;
    }
    const int chosen = ItemCombo("##Trans", items, index);
    RecordPanelItem("Trans" + std::to_string(row));
    NoteFocus(row, focusedRow, colors);
    if (chosen >= 0) {
        entry = &GetOrCreateTrackEntry(row);
        // Choosing "None" (item 0) stores an empty stem, and the duration field then hides.
        entry->transStem = chosen > 0 && chosen < static_cast<int>(stems.size())
                               ? stems[static_cast<std::size_t>(chosen)]
                               : std::string();
    }

    ImGui::TableSetColumnIndex(4);
    // A row with no entry, or with "None", shows "-" and no duration field, so the default dur of
    // 1 is never shown.
    if (index == 0) {
        ImGui::TextDisabled("-");
        return;
    }
    const ImVec2 stepper(stepperSize, stepperSize);
    bool changed = false;
    NumericFieldWidth(52.0f);
    PushCodeFont();
    changed |= ImGui::InputFloat("##Dur", &dur, 0.0f, 0.0f, "%.1f");
    PopCodeFont();
    RecordPanelItem("Dur" + std::to_string(row));
    NoteFocus(row, focusedRow, colors);
    ImGui::SameLine(0.0f, 2.0f);
    if (DrawTrackerStepButton("DurDec", kIconDecrease, "Shorter transition", stepper)) {
        // The step buttons never go below 0.1: 0.5 steps down to 0.1. A typed value is stored
        // unclamped.
        dur = std::max(dur - 0.5f, 0.1f);
        changed = true;
    }
    RecordPanelItem("DurDec" + std::to_string(row));
    NoteFocus(row, focusedRow, colors);
    ImGui::SameLine(0.0f, 2.0f);
    if (DrawTrackerStepButton("DurInc", kIconAdd, "Longer transition", stepper)) {
        dur += 0.5f;
        changed = true;
    }
    NoteFocus(row, focusedRow, colors);
    if (changed) {
        entry = &GetOrCreateTrackEntry(row);
        entry->dur = dur;
    }
}

void QuorvalinIDE::DrawTrackerMusicCell(int row, TrackEntry*& entry, int& focusedRow) {
    const std::vector<AudioClip>& clips = content.audioClips;
    // No entry counts as -1, shown as "(Hold)".
    const int music = entry != nullptr ? entry->music : -1;
    std::string preview;
    // A music index that is neither -1 nor a valid clip leaves the preview empty.
    if (music == -1) {
        preview = "(Hold)";
    } else if (ValidIndex(music, clips)) {
        preview = clips[static_cast<std::size_t>(music)].name;
    }
    const int chosen = ClipCombo("##Music", preview, "(Hold)", music, clips, true);
    RecordPanelItem("Music" + std::to_string(row));
    NoteFocus(row, focusedRow, theme.active);
    if (chosen != -2) {
        entry = &GetOrCreateTrackEntry(row);
        entry->music = chosen;
    }
}

void QuorvalinIDE::DrawTrackerOneShotCell(int row, TrackEntry*& entry, int& focusedRow) {
    const std::vector<AudioClip>& clips = content.audioClips;
    const int shot = entry != nullptr ? entry->oneshot : -1;
    // A one-shot index out of range shows "(None)".
    const std::string preview =
        entry != nullptr && ValidIndex(shot, clips) ? clips[static_cast<std::size_t>(shot)].name : "(None)";
    const int chosen = ClipCombo("##OneShot", preview, "(None)", shot, clips, false);
    // The hover tooltip repeats the clip name, which the fixed-width column may cut off.
    if (ImGui::IsItemHovered()) {
        ImGui::SetTooltip("%s", preview.c_str());
    }
    RecordPanelItem("OneShot" + std::to_string(row));
    NoteFocus(row, focusedRow, theme.active);
    if (chosen != -2) {
        entry = &GetOrCreateTrackEntry(row);
        entry->oneshot = chosen;
    }
}

// [SECTION] Window -----------------------------------------------------------------------

void QuorvalinIDE::DrawPlaylist() {
    Track& track = content.track;
    if (track.rows.empty()) {
        // Row 0 is created when the track has no entries, before Begin, so this happens even while
        // the window is collapsed.
        GetOrCreateTrackEntry(0);
    }
    // Begin returns false when the window is collapsed or hidden, but End is still required.
    if (!ImGui::Begin("Demo: Playlist")) {
        ImGui::End();
        return;
    }
    const float stepperSize = ImGui::GetFrameHeight();
    DrawTrackerHeader(stepperSize);

    const ImGuiTableFlags flags = ImGuiTableFlags_RowBg | ImGuiTableFlags_Borders | ImGuiTableFlags_ScrollY |
                                  ImGuiTableFlags_SizingStretchProp;
    // The seven columns are reached by index. The Scene and Transition cells move to columns 2 and
    // 4 themselves.
    if (!ImGui::BeginTable("TrackerGrid", 7, flags, ImVec2(0.0f, 0.0f))) {
        ImGui::End();
        return;
    }
    // Freezes the header row so it stays visible while the grid scrolls.
    ImGui::TableSetupScrollFreeze(0, 1);
    ImGui::TableSetupColumn("Bar:Beat", ImGuiTableColumnFlags_WidthFixed, 150.0f);
    ImGui::TableSetupColumn("Scene", ImGuiTableColumnFlags_WidthStretch, 0.5f);
    ImGui::TableSetupColumn("Offset", ImGuiTableColumnFlags_WidthFixed, 250.0f);
    ImGui::TableSetupColumn("Transition", ImGuiTableColumnFlags_WidthStretch, 0.5f);
    ImGui::TableSetupColumn("Trans Time", ImGuiTableColumnFlags_WidthFixed, 250.0f);
    ImGui::TableSetupColumn("Music", ImGuiTableColumnFlags_WidthStretch, 0.5f);
    ImGui::TableSetupColumn("OneShot", ImGuiTableColumnFlags_WidthFixed, 250.0f);
    ImGui::PushStyleColor(ImGuiCol_Text, ToImVec4(theme.active.TrackerHeadingFontColor));
    ImGuiCompat::TableHeadersRowWithoutNavigation();
    ImGui::PopStyleColor();

    const std::vector<std::string> sceneItems = BuildSceneComboItems();
    // These are parallel lists: item k is what the combo shows, and stems[k] is what the entry
    // stores. Index 0 is "None" with an empty stem.
    std::vector<std::string> transitionItems{"None"};
    std::vector<std::string> stems{""};
    for (const PresetEntry& preset : TransitionPresets()) {
        transitionItems.push_back(preset.displayName);
        stems.push_back(preset.id);
    }
    const bool focused = ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows);
    // Sampled before the rows are drawn, so it reflects widgets that were active up to this point.
    const bool editing = ImGui::IsAnyItemActive();
    int focusedRow = -1;

    ImGuiListClipper clipper;
    // Negative lengths count as zero rows. The clipper hands out only the visible rows, so
    // focusedRow can only be a visible row.
    clipper.Begin(std::max(track.len, 0));
    while (clipper.Step()) {
        for (int r = clipper.DisplayStart; r < clipper.DisplayEnd; ++r) {
            ImGui::PushID(r);
            ImGui::TableNextRow();
            TrackEntry* entry = nullptr;
            // Entries are matched to the row number by id with a linear search. Rows with no entry
            // get nullptr.
            for (TrackEntry& candidate : track.rows) {
                if (candidate.id == r) {
                    entry = &candidate;
                    break;
                }
            }
            ImGui::TableSetColumnIndex(0);
            DrawTrackerBarBeatCell(r, entry, focusedRow);
            ImGui::TableSetColumnIndex(1);
            DrawTrackerSceneCell(r, entry, focusedRow, sceneItems, stepperSize);
            ImGui::TableSetColumnIndex(3);
            DrawTrackerTransitionCell(r, entry, focusedRow, transitionItems, stems, stepperSize);
            ImGui::TableSetColumnIndex(5);
            DrawTrackerMusicCell(r, entry, focusedRow);
            ImGui::TableSetColumnIndex(6);
            DrawTrackerOneShotCell(r, entry, focusedRow);
            // Pops the two colours that DrawTrackerBarBeatCell pushed on bar-start rows.
            if (r % 4 == 0) {
                ImGui::PopStyleColor(2);  // pushed by the Bar:Beat cell
            }
            ImGui::PopID();
        }
    }

    // Keyboard seeking: the focused row pulls the playhead while stopped or
    // paused; Alt+Up / Alt+Down nudge it by a quarter beat.
    RememberedRows& remembered = Remembered();
    // Seeking happens only while this window has focus, no field is being edited and a row holds
    // focus.
    if (focused && !editing && focusedRow >= 0) {
        using ImGuiCompat::Key;
        const auto follow = [&] {
            // Seeks only when the focused row differs from both the current row and the row last
            // followed, and the transport state is not 1.
            if (focusedRow != track.currentRow && focusedRow != remembered.followed && transport.state != 1) {
                SeekToRow(focusedRow);
            }
        };
        // With Alt held, each Up or Down press, with key repeat, moves the playhead by a quarter
        // beat. Alt with no arrow still follows focus.
        if (ImGuiCompat::HeldModifiers().alt) {
            if (ImGuiCompat::IsKeyPressed(Key::UpArrow, true)) {
                SeekByBeats(-0.25);
            } else if (ImGuiCompat::IsKeyPressed(Key::DownArrow, true)) {
                SeekByBeats(0.25);
            } else {
                follow();
            }
        } else {
            follow();
            // The followed row is recorded only while no arrow key is held, so rows passed during
            // key repeat are not remembered as followed.
            if (!ImGuiCompat::IsKeyDown(Key::UpArrow) && !ImGuiCompat::IsKeyDown(Key::DownArrow)) {
                remembered.followed = focusedRow;
            }
        }
    }

    // Row height is the text line with spacing plus the cell padding above and below.
    const float rowHeight = ImGui::GetTextLineHeightWithSpacing() + 2.0f * ImGui::GetStyle().CellPadding.y;
    const float viewHeight = ImGui::GetWindowHeight();
    const float scroll = ImGui::GetScrollY();
    const float maxScroll = ImGui::GetScrollMaxY();
    // With no focused row, the scrolled row is forgotten so the next focus is centred. Automatic
    // following runs only in transport state 1 and while the mouse is not over the window.
    if (focusedRow < 0 || track.len < 1) {
        remembered.scrolled = -1;
        if (transport.state == 1 && track.len >= 1 &&
            !ImGui::IsWindowHovered(ImGuiHoveredFlags_RootAndChildWindows)) {
            if (const std::optional<float> target =
                    FollowPlayingRowScroll(track.currentRow, rowHeight, scroll, viewHeight, maxScroll)) {
                ImGui::SetScrollY(*target);
            }
        }
    } else if (focusedRow != remembered.scrolled) {
        // Centring happens once per newly focused row, so scrolling by hand afterwards is left
        // alone.
        remembered.scrolled = focusedRow;
        if (const std::optional<float> target =
                CentreFocusedRowScroll(focusedRow, rowHeight, scroll, viewHeight, maxScroll)) {
            ImGui::SetScrollY(*target);
        }
    }
    // EndTable must come before End, so both early returns above also call End.
    ImGui::EndTable();
    ImGui::End();
}

}  // namespace Quorvalin
