// FxPanels.cpp: the Post FX mode's windows over the IDE's drafts ("FX:
// Library", "FX: Source", "FX: Chain") and the Scene mode's read-only
// "Scene: Post Stack". Drafts are copies of a source scene's chains with
// histories of their own; only "Apply" writes a scene's chains.
#include "editor/shell/QuorvalinIDE.h"

#include "editor/shadereditor/PresetLibrary.h"
#include "editor/shell/FrameWidgets.h"
#include "editor/shell/IconGlyphs.h"
#include "editor/snippets/PanelItemPlaces.h"
#include "editor/workbench/FxDrafts.h"
#include "editor/workbench/SceneLibrary.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Quorvalin {

namespace {

// The selected rows of the two preset lists, kept for the whole run.
int g_postFxPresetRow = 0;
int g_computePresetRow = 0;

// An icon button, recorded where it was drawn under its id and `line`.
bool FxButton(const char* id, unsigned glyph, const char* label, const char* tooltip, float width,
              const std::string& line = std::string()) {
    const bool pressed = PanelIconButton(id, glyph, label, tooltip, ImVec2(width, 0.0f));
    // The recorded name is the id followed by `line`; for example "MoveFxUp" on row 3 records as
    // "MoveFxUp3", so each row's buttons are told apart.
    RecordPanelItem(id + line);
    return pressed;
}

// A list box over `presets` whose selected row is clamped into the list first.
void PresetList(const char* id, const std::vector<PresetEntry>& presets, int& row) {
    if (row < 0) row = 0;
    // With an empty preset list this leaves `row` at -1, which both Add Preset buttons test before
    // they index the list.
    if (row >= static_cast<int>(presets.size())) row = static_cast<int>(presets.size()) - 1;
    if (ImGui::BeginListBox(id, ImVec2(-FLT_MIN, 150.0f))) {
        for (int i = 0; i < static_cast<int>(presets.size()); ++i) {
            ImGui::PushID(i);
            // PushID(i) keeps rows with equal display names apart.
            if (ImGui::Selectable(presets[static_cast<std::size_t>(i)].displayName.c_str(), i == row)) {
                row = i;
            }
            ImGui::PopID();
        }
        ImGui::EndListBox();
    }
}

// Swaps entries i and j of `list` when both exist and selects j.
template <typename T>
bool MoveEntry(std::vector<T>& list, int i, int j, int& selected) {
    // Only `j` is checked because callers pass an existing row as `i` and its neighbour as `j`. Up
    // on the first row or Down on the last row returns false and changes nothing.
    if (j < 0 || j >= static_cast<int>(list.size())) {
        return false;
    }
    std::swap(list[static_cast<std::size_t>(i)], list[static_cast<std::size_t>(j)]);
    selected = j;
    return true;
}

template <typename T>
void RemoveEntry(QuorvalinIDE& ide, std::vector<T>& list, int i, int& selected) {
    T& removed = list[static_cast<std::size_t>(i)];
    // The pipeline and every history texture go to DeferRelease before erase destroys the entry.
    ide.DeferRelease(std::move(removed.pipelineState));
    for (ComRef<ID3D12Resource>& frame : removed.history) ide.DeferRelease(std::move(frame));
    list.erase(list.begin() + i);
    // Only a selection past the new end moves back. Removing the last remaining entry leaves -1.
    if (selected >= static_cast<int>(list.size())) {
        selected = static_cast<int>(list.size()) - 1;
    }
}

// Called when a history depth changes, when the source scene changes, or when Apply overwrites a
// scene's chain, so frames from the old depth or chain are not kept.
void ReleaseHistory(QuorvalinIDE& ide, ComputeEffect& effect) {
    for (ComRef<ID3D12Resource>& frame : effect.history) ide.DeferRelease(std::move(frame));
    ClearHistory(effect);
}

// Up, Down and Del of one draft line; a button that acted hides the ones
// after it for this frame. True when the drafts changed; the line's draft
// is then selected (or, after a removal, the one that took its place).
struct LineButtons {
    const char* up;
    const char* down;
    const char* remove;
};

template <typename T>
bool DrawLineButtons(QuorvalinIDE& ide, const LineButtons& ids, std::vector<T>& list, int i, int& selected) {
    const std::string line = std::to_string(i);
    ImGui::SameLine();
    // Returning as soon as one button acts skips drawing the later buttons, since the list may
    // already have been reordered or shortened this frame.
    if (FxButton(ids.up, kIconUp, "Up", "Move effect up", 70.0f, line)) {
        return MoveEntry(list, i, i - 1, selected);
    }
    ImGui::SameLine();
    if (FxButton(ids.down, kIconDown, "Down", "Move effect down", 80.0f, line)) {
        return MoveEntry(list, i, i + 1, selected);
    }
    ImGui::SameLine();
    if (FxButton(ids.remove, kIconDelete, "Del", "Remove effect", 90.0f, line)) {
        RemoveEntry(ide, list, i, selected);
        return true;
    }
    return false;
}

float NameWidth(float reserved) {
    // Kept at 16 pixels or more, so a row's name stays clickable when the window is too narrow for
    // the buttons.
    return std::max(16.0f, ImGui::GetContentRegionAvail().x - reserved);
}

}  // namespace

void QuorvalinIDE::DrawFxPanels() {
    // The three windows are drawn in this order each frame, and each one pairs its own Begin and
    // End.
    DrawFxLibrary();
    DrawFxSource();
    DrawFxChain();
}

void QuorvalinIDE::DrawFxLibrary() {
    // ImGui needs End even when Begin returns false for a collapsed or hidden window.
    if (!ImGui::Begin("FX: Library")) {
        ImGui::End();
        return;
    }
    PostFxDrafts& d = postFxDrafts;
    if (ImGui::CollapsingHeader("Pixel Shader Presets", ImGuiTreeNodeFlags_DefaultOpen)) {
        ImGui::Indent();
        const std::vector<PresetEntry>& presets = PostFxPresets();
        // The row lives in a file-scope variable, so the selection survives closing and reopening
        // the window.
        PresetList("##PostFxPresets", presets, g_postFxPresetRow);
        bool added = false;
        if (FxButton("AddPreset", kIconAdd, "Add Preset", "Add preset effect", 170.0f) && g_postFxPresetRow >= 0) {
            const PresetEntry& preset = presets[static_cast<std::size_t>(g_postFxPresetRow)];
            d.passes.emplace_back(preset.displayName, preset.source);
            added = true;
        }
        ImGui::SameLine();
        if (FxButton("AddEmptyFx", kIconAddFile, "Add Empty", "Add empty effect", 170.0f)) {
            d.passes.push_back(EmptyPostFxEffect());
            added = true;
        }
        if (added) {
            // The new pass is selected as the last entry and the editor switches to it.
            // RefreshPresetLibrary runs once per frame, even if both buttons report a press.
            d.selectedPass = static_cast<int>(d.passes.size()) - 1;
            SelectPostEffect();
            RefreshPresetLibrary();
        }
        ImGui::Unindent();
    }
    ImGui::Spacing();
    ImGui::Separator();
    ImGui::Spacing();
    if (ImGui::CollapsingHeader("Compute Effect Presets", ImGuiTreeNodeFlags_DefaultOpen)) {
        ImGui::Indent();
        const std::vector<PresetEntry>& presets = ComputePresets();
        PresetList("##ComputePresets", presets, g_computePresetRow);
        bool added = false;
        if (FxButton("AddComputePreset", kIconAdd, "Add Preset", "Add compute preset effect", 170.0f) &&
            g_computePresetRow >= 0) {
            const PresetEntry& preset = presets[static_cast<std::size_t>(g_computePresetRow)];
            // Compute presets get the same defaults as an empty compute effect, differing only in
            // the preset's name and code.
            d.computeEffects.push_back(NewComputeEffect(preset.displayName, preset.source));
            added = true;
        }
        ImGui::SameLine();
        if (FxButton("AddEmptyCompute", kIconAddFile, "Add Empty", "Add empty compute effect", 170.0f)) {
            d.computeEffects.push_back(EmptyComputeEffect());
            added = true;
        }
        if (added) {
            d.selectedCompute = static_cast<int>(d.computeEffects.size()) - 1;
            // Clearing selectedPass leaves the new compute effect as the only selection.
            d.selectedPass = -1;
            SelectComputeEffect();
            RefreshPresetLibrary();
        }
        ImGui::Unindent();
    }
    ImGui::End();
}

void QuorvalinIDE::DrawFxSource() {
    if (!ImGui::Begin("FX: Source")) {
        ImGui::End();
        return;
    }
    PostFxDrafts& d = postFxDrafts;
    const int sceneCount = static_cast<int>(content.scenes.size());
    const bool sourceValid = d.sourceScene >= 0 && d.sourceScene < sceneCount;
    // A source out of range, such as -1, previews as "(None)".
    const char* preview = sourceValid ? content.scenes[static_cast<std::size_t>(d.sourceScene)].name.c_str()
                                      : "(None)";
    // Item 0 of the combo is "(None)" and item k is scene k-1, so `chosen` is the source index
    // shifted up by one; for example, source scene 2 is item 3.
    int chosen = d.sourceScene + 1;
    if (ImGui::BeginCombo("Source Scene", preview)) {
        for (int item = 0; item <= sceneCount; ++item) {
            ImGui::PushID(item);
            const char* label = item == 0 ? "(None)" : content.scenes[static_cast<std::size_t>(item - 1)].name.c_str();
            if (ImGui::Selectable(label, item == d.sourceScene + 1)) {
                chosen = item;
            }
            RecordPanelItem("Source" + std::to_string(item));
            ImGui::PopID();
        }
        ImGui::EndCombo();
    }
    RecordPanelItem("SourceScene");
    // A new source throws the drafts away. Their history textures are released first, then the
    // scene's chains are copied in, or the drafts are emptied when "(None)" is chosen.
    if (chosen - 1 != d.sourceScene) {
        d.sourceScene = chosen - 1;
        for (PostFxPass& pass : d.passes) {
            for (ComRef<ID3D12Resource>& frame : pass.history) DeferRelease(std::move(frame));
        }
        for (ComputeEffect& effect : d.computeEffects) ReleaseHistory(*this, effect);
        if (d.sourceScene >= 0 && d.sourceScene < sceneCount) {
            const Scene& scene = content.scenes[static_cast<std::size_t>(d.sourceScene)];
            d.passes = ChainCopy(scene.postfx);
            d.computeEffects = ChainCopy(scene.compute);
        } else {
            d.passes.clear();
            d.computeEffects.clear();
        }
        // The first pass is selected when there is one, otherwise the first compute effect; an
        // empty list gets -1.
        d.selectedPass = d.passes.empty() ? -1 : 0;
        d.selectedCompute = d.computeEffects.empty() ? -1 : 0;
        if (d.passes.empty()) {
            SelectComputeEffect();
        } else {
            SelectPostEffect();
        }
    }
    // Apply is offered only while the source is a valid scene; the short-circuit leaves the button
    // undrawn otherwise.
    if (d.sourceScene >= 0 && d.sourceScene < sceneCount &&
        FxButton("ApplyFxDraft", kIconApply, "Apply", "Apply draft chains to scene", 110.0f)) {
        Scene& scene = content.scenes[static_cast<std::size_t>(d.sourceScene)];
        // The scene's current histories are released before its chains are replaced with copies of
        // the drafts. The drafts themselves stay as they are.
        for (PostFxPass& pass : scene.postfx) {
            for (ComRef<ID3D12Resource>& frame : pass.history) DeferRelease(std::move(frame));
        }
        for (ComputeEffect& effect : scene.compute) ReleaseHistory(*this, effect);
        scene.postfx = ChainCopy(d.passes);
        scene.compute = ChainCopy(d.computeEffects);
        RefreshPresetLibrary();
    }
    ImGui::End();
}

void QuorvalinIDE::DrawFxChain() {
    if (!ImGui::Begin("FX: Chain")) {
        ImGui::End();
        return;
    }
    PostFxDrafts& d = postFxDrafts;
    const ImGuiStyle& style = ImGui::GetStyle();
    // Set by any edit in either list, so RefreshPresetLibrary runs at most once, at the end of the
    // window.
    bool changed = false;
    if (ImGui::CollapsingHeader("Pixel Shader Effects", ImGuiTreeNodeFlags_DefaultOpen)) {
        ImGui::Indent();
        if (d.passes.empty()) {
            ImGui::TextDisabled("No pixel shader effects in chain.");
        }
        for (int i = 0; i < static_cast<int>(d.passes.size()); ++i) {
            ImGui::PushID(i);
            PostFxPass& pass = d.passes[static_cast<std::size_t>(i)];
            if (ImGui::Checkbox("##Enabled", &pass.enabled)) changed = true;
            RecordPanelItem("PassEnabled" + std::to_string(i));
            ImGui::SameLine();
            // The 240 reserved pixels are the widths of Up, Down and Del (70 + 80 + 90), plus
            // three item spacings between them.
            if (ImGui::Selectable(pass.name.c_str(), i == d.selectedPass, 0,
                                  ImVec2(NameWidth(3.0f * style.ItemSpacing.x + 240.0f), 0.0f))) {
                d.selectedPass = i;
                d.selectedCompute = -1;
                SelectPostEffect();
            }
            RecordPanelItem("Pass" + std::to_string(i));
            if (DrawLineButtons(*this, {"MoveFxUp", "MoveFxDown", "RemoveFx"}, d.passes, i, d.selectedPass)) {
                // The editor follows the selection, so its edits never land in another draft.
                changed = true;
                d.selectedCompute = -1;
                SelectPostEffect();
            }
            ImGui::PopID();
        }
        ImGui::Unindent();
    }
    ImGui::Spacing();
    ImGui::Separator();
    ImGui::Spacing();
    if (ImGui::CollapsingHeader("Compute Effects", ImGuiTreeNodeFlags_DefaultOpen)) {
        ImGui::Indent();
        if (const std::optional<HistoryWarning> warning = DeepHistoryWarning(d.computeEffects)) {
            // The message goes through "%s", so nothing in its text is read as a format directive.
            ImGui::TextColored(ToImVec4(theme.active.TrackerAccentBeatFontColor), "%s",
                               HistoryWarningText(*warning).c_str());
            if (ImGui::IsItemHovered()) {
                ImGui::SetTooltip("Try lowering historyCount or disabling extra compute effects to improve frame time.");
            }
            ImGui::Spacing();
        }
        if (d.computeEffects.empty()) {
            ImGui::TextDisabled("No compute effects in chain.");
            ImGui::TextDisabled("(Temporal accumulation, denoising, etc.)");
        }
        for (int b = 0; b < static_cast<int>(d.computeEffects.size()); ++b) {
            // The offset of 1000 keeps ids such as "##Enabled" in these rows apart from the pixel
            // shader rows, which push 0, 1, 2 and so on, as long as there are fewer than 1000
            // passes.
            ImGui::PushID(b + 1000);
            // Taken before the Selectable, so a click changes which row shows its sliders only
            // from the next frame on.
            const bool selectedAtStart = b == d.selectedCompute;
            ComputeEffect& effect = d.computeEffects[static_cast<std::size_t>(b)];
            if (ImGui::Checkbox("##Enabled", &effect.enabled)) changed = true;
            RecordPanelItem("ComputeEnabled" + std::to_string(b));
            ImGui::SameLine();
            // The 296 pixels are the history field (56) plus Up, Down and Del (70 + 80 + 90). The
            // square - and + buttons take one frame height each, and six item spacings are
            // reserved between the items.
            const float reserved = 6.0f * style.ItemSpacing.x + 2.0f * ImGui::GetFrameHeight() + 296.0f;
            if (ImGui::Selectable(effect.name.c_str(), selectedAtStart, 0, ImVec2(NameWidth(reserved), 0.0f))) {
                d.selectedCompute = b;
                d.selectedPass = -1;
                SelectComputeEffect();
            }
            RecordPanelItem("Compute" + std::to_string(b));

            // History depth: typed, or one step down or up.
            ImGui::SameLine();
            // The field shows the depth within 0..kMaxHistoryFrames even if the stored value lies
            // outside that range.
            int shown = std::max(0, std::min(effect.historyCount, kMaxHistoryFrames));
            std::optional<int> requested;
            PushCodeFont();
            ImGui::SetNextItemWidth(56.0f);
            // Steps of 0 hide InputInt's own buttons. The - and + buttons below step from the
            // stored depth instead of the shown one.
            if (ImGui::InputInt("##HistoryCount", &shown, 0, 0)) requested = shown;
            RecordPanelItem("HistoryCount" + std::to_string(b));
            PopCodeFont();
            const ImVec2 square(ImGui::GetFrameHeight(), ImGui::GetFrameHeight());
            ImGui::SameLine(0.0f, 2.0f);
            if (ImGui::Button("-##HistoryDec", square)) requested = effect.historyCount - 1;
            RecordPanelItem("HistoryDec" + std::to_string(b));
            ImGui::SameLine(0.0f, 2.0f);
            if (ImGui::Button("+##HistoryInc", square)) requested = effect.historyCount + 1;
            RecordPanelItem("HistoryInc" + std::to_string(b));
            if (ImGui::IsItemHovered()) {
                ImGui::SetTooltip("History frames (0-%d)", kMaxHistoryFrames);
            }
            // Only a clamped value that differs counts. For example, "-" at depth 0 requests -1,
            // clamps to 0 and changes nothing. A real change releases the old frames, so
            // EnsureComputeHistory builds the new count on the next chain pass.
            if (requested && ClampHistoryCount(*requested) != effect.historyCount) {
                effect.historyCount = ClampHistoryCount(*requested);
                ReleaseHistory(*this, effect);
                changed = true;
            }

            const bool acted = DrawLineButtons(*this, {"MoveComputeUp", "MoveComputeDown", "RemoveCompute"},
                                               d.computeEffects, b, d.selectedCompute);
            if (acted) {
                changed = true;
                d.selectedPass = -1;
                SelectComputeEffect();
            }
            // After a move or removal, `effect` may refer to a different entry or an erased one,
            // so the sliders wait until the next frame.
            if (selectedAtStart && !acted) {
                // Labels and slider maxima follow the effect's name; for example, a name
                // containing "blur" shows Radius, Strength and Threshold.
                const ParameterLabels labels = ParameterLabelsFor(effect.name);
                float* params[4] = {&effect.param0, &effect.param1, &effect.param2, &effect.param3};
                ImGui::Indent();
                for (std::size_t p = 0; p < 4; ++p) {
                    ImGui::SetNextItemWidth(150.0f);
                    ImGui::SliderFloat(labels.names[p], params[p], 0.0f, labels.maxima[p], "%.3f");
                    RecordPanelItem(std::string("Param") + std::to_string(p));
                }
                ImGui::Unindent();
            }
            ImGui::PopID();
        }
        ImGui::Unindent();
    }
    if (changed) {
        RefreshPresetLibrary();
    }
    ImGui::End();
}

void QuorvalinIDE::DrawPostStack() {
    if (!ImGui::Begin("Scene: Post Stack")) {
        ImGui::End();
        return;
    }
    ImGui::TextUnformatted("Post Processing Stack");
    ImGui::Separator();
    // This window lists the selected scene's applied chains, not the drafts, so edits appear here
    // only after Apply.
    const int selected = content.selectedScene;
    if (selected < 0 || selected >= static_cast<int>(content.scenes.size())) {
        ImGui::TextDisabled("No active scene selected.");
        ImGui::End();
        return;
    }
    const Scene& scene = content.scenes[static_cast<std::size_t>(selected)];
    ImGui::Text("Active Scene: %s", scene.name.c_str());
    ImGui::Separator();
    if (ImGui::CollapsingHeader("Pixel Shader Effects", ImGuiTreeNodeFlags_DefaultOpen)) {
        if (scene.postfx.empty()) {
            ImGui::TextDisabled("No pixel shader effects assigned.");
        }
        for (const PostFxPass& pass : scene.postfx) {
            ImGui::BulletText("%s", PostStackLine(pass).c_str());
        }
    }
    if (ImGui::CollapsingHeader("Compute Effects", ImGuiTreeNodeFlags_DefaultOpen)) {
        if (scene.compute.empty()) {
            ImGui::TextDisabled("No compute effects assigned.");
        }
        for (const ComputeEffect& effect : scene.compute) {
            ImGui::BulletText("%s", PostStackLine(effect).c_str());
        }
    }
    ImGui::End();
}

}  // namespace Quorvalin
