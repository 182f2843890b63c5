// PaletteGeneratorWindow.cpp: the "Palette Generator" window: the preset
// list with its Add, Rename and Delete, the preset combo with swatches, the
// A to D controls, the gradient preview and the insertion of the palette as
// an HLSL function at the Shader Editor's cursor.
#include "editor/shell/QuorvalinIDE.h"
#include "editor/shell/IconGlyphs.h"
#include "editor/shell/TextFields.h"

#include "core/PathText.h"
#include "editor/shell/FrameWidgets.h"
#include "editor/shell/UiSettingsFile.h"
#include "editor/snippets/PanelItemPlaces.h"
#include "editor/workbench/PaletteGradient.h"
#include "editor/workbench/PalettePresetFile.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <string>

namespace Quorvalin {

namespace {

// Status shown when SavePalettePresets returns false; the in-memory list still holds the change
// that was being saved, so the window goes on showing it.
constexpr const char* kSaveFailed = "Failed to save preset file.";

// The preset name field's text without line breaks.
template <std::size_t N>
std::string CleanName(const std::array<char, N>& field) {
    // Only CR and LF are removed. Spaces stay, so "Ice " and "Ice" are different names to
    // FindPreset.
    std::string name = TextFieldText(field);
    name.erase(std::remove_if(name.begin(), name.end(), [](char c) { return c == '\r' || c == '\n'; }),
               name.end());
    return name;
}

// Exact, case-sensitive linear search that returns the first preset with this name, or -1. Add
// uses it to turn a duplicate name into an update of that preset.
int FindPreset(const std::vector<PalettePreset>& presets, const std::string& name) {
    for (std::size_t i = 0; i < presets.size(); ++i) {
        if (presets[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

// Saves and gives the status: `done` on success, with a word about an
// unreadable old file kept aside.
std::string SaveWithStatus(PalettePresetStore& store, const std::string& done) {
    // SavePalettePresets fills backup only on the first successful save after an unreadable file
    // was copied aside. For example, "Added preset: Ice" becomes "Added preset: Ice (the
    // unreadable preset file was kept as presets.json.bak)".
    std::string backup;
    if (!SavePalettePresets(store, &backup)) {
        return kSaveFailed;
    }
    if (!backup.empty()) {
        return done + " (the unreadable preset file was kept as " + backup + ")";
    }
    return done;
}

// The window's icon buttons, each recorded where it was drawn.
bool PaletteButton(const char* id, unsigned glyph, const char* label, const char* tooltip, float width) {
    // Each button is recorded on every frame it is drawn, pressed or not, because RecordPanelItem
    // refers to the item just submitted.
    const bool pressed = PanelIconButton(id, glyph, label, tooltip, ImVec2(width, 0.0f));
    RecordPanelItem(id);
    return pressed;
}

}  // namespace

void QuorvalinIDE::DrawPaletteGenerator() {
    // The store belongs to the process. LoadPalettePresets never sets loaded, so setting it here
    // is what makes the file load only once, on the first frame this window draws.
    PalettePresetStore& store = ProcessPalettePresets();
    if (!store.loaded) {
        // Without a workspace folder, the presets live under the user settings folder of the
        // application root. That path is turned into UTF-8 because LoadPalettePresets takes UTF-8
        // paths.
        const std::string root = identity.workspaceFolder.empty()
                                     ? PathToUtf8(GetUserSettingsFolder(identity.applicationRoot))
                                     : identity.workspaceFolder;
        LoadPalettePresets(store, root, identity.applicationRoot);
        store.loaded = true;
    }
    std::vector<PalettePreset>& presets = store.presets;

    ImGui::Begin("Palette Generator");
    ImGui::TextUnformatted("Vexil Palette Function");
    ImGui::InputText("Function", palette.functionName.data(), palette.functionName.size());
    RecordPanelItem("PaletteFunction");

    // Keeps the list non-empty, so every presets[selectedPreset] below has an entry. A refill here
    // is not written to disk until the next Add, Rename or Delete saves.
    if (presets.empty()) {
        presets = BuiltInPalettePresets();
    }
    // A stale selection, for example one beyond a shorter list, falls back to the first preset
    // before anything indexes with it.
    if (palette.selectedPreset < 0 || palette.selectedPreset >= static_cast<int>(presets.size())) {
        palette.selectedPreset = 0;
    }
    // An empty name field is refilled with the selected preset's name.
    if (palette.presetName[0] == '\0') {
        SetTextField(palette.presetName, presets[static_cast<std::size_t>(palette.selectedPreset)].name);
    }
    ImGui::SetNextItemWidth(-FLT_MIN);
    ImGui::InputTextWithHint("##PresetName", "Preset Name", palette.presetName.data(), palette.presetName.size());
    RecordPanelItem("PalettePresetName");

    if (PaletteButton("AddPalettePreset", kIconAdd, "Add Preset", "Save current A/B/C/D as preset", 140.0f)) {
        const std::string name = CleanName(palette.presetName);
        if (name.empty()) {
            palette.status = "Preset name is required.";
        } else {
            // A name already in the list overwrites that preset's A to D in place and saves as
            // "Updated". A new name appends an entry whose vectors are replaced just below.
            int index = FindPreset(presets, name);
            const bool update = index >= 0;
            if (!update) {
                presets.push_back(PalettePreset{name, {}, {}, {}, {}});
                index = static_cast<int>(presets.size()) - 1;
            }
            PalettePreset& preset = presets[static_cast<std::size_t>(index)];
            preset.a = palette.a;
            preset.b = palette.b;
            preset.c = palette.c;
            preset.d = palette.d;
            // The selection moves to the saved preset. A to D are not reloaded, since they were
            // just copied from the editor.
            palette.selectedPreset = index;
            palette.status = SaveWithStatus(store, (update ? "Updated preset: " : "Added preset: ") + name);
        }
    }
    ImGui::SameLine();
    if (PaletteButton("RenamePalettePreset", kIconRefresh, "Rename Preset",
                      "Rename selected preset to current Preset Name", 150.0f)) {
        const std::string name = CleanName(palette.presetName);
        const int selected = palette.selectedPreset;
        // When existing equals selected, the preset is being renamed to its own name; that passes
        // and still saves.
        const int existing = FindPreset(presets, name);
        if (name.empty()) {
            palette.status = "Preset name is required.";
        } else if (selected < 0 || selected >= static_cast<int>(presets.size())) {
            palette.status = "No preset selected.";
        } else if (existing >= 0 && existing != selected) {
            palette.status = "Preset name already exists.";
        } else {
            presets[static_cast<std::size_t>(selected)].name = name;
            palette.status = SaveWithStatus(store, "Renamed preset to: " + name);
        }
    }
    ImGui::SameLine();
    if (PaletteButton("DeletePalettePreset", kIconDeleteFile, "Delete Preset", "Delete selected preset", 145.0f)) {
        const int selected = palette.selectedPreset;
        // One preset must always stay, so the combo preview and the selection clamp always have an
        // entry to show.
        if (presets.size() <= 1) {
            palette.status = "At least one preset must remain.";
        } else if (selected < 0 || selected >= static_cast<int>(presets.size())) {
            palette.status = "No preset selected.";
        } else {
            const std::string removed = presets[static_cast<std::size_t>(selected)].name;
            presets.erase(presets.begin() + selected);
            // The selection keeps its position, or moves to the new last entry when the last was
            // removed. For example, deleting index 3 of 4 leaves 3 presets and selects index 2.
            palette.selectedPreset = std::min(selected, static_cast<int>(presets.size()) - 1);
            // Only the name field follows the new selection. The A to D controls keep their
            // current values because this path does not load the preset.
            SetTextField(palette.presetName, presets[static_cast<std::size_t>(palette.selectedPreset)].name);
            palette.status = SaveWithStatus(store, "Deleted preset: " + removed);
        }
    }

    ImGui::SetNextItemWidth(-FLT_MIN);
    // Indexing is in range because the clamp above ran and each button leaves selectedPreset
    // inside the list.
    if (ImGui::BeginCombo("##PalettePreset", presets[static_cast<std::size_t>(palette.selectedPreset)].name.c_str())) {
        for (std::size_t i = 0; i < presets.size(); ++i) {
            // The index-based ID keeps the Selectables distinct even when two presets share a
            // name, which a parsed file can produce.
            ImGui::PushID(static_cast<int>(i));
            const bool current = static_cast<int>(i) == palette.selectedPreset;
            const PalettePreset& preset = presets[i];
            // Choosing a preset copies its A to D into the editor. Later edits change only the
            // editor until Add Preset saves them under a name.
            if (ImGui::Selectable(preset.name.c_str(), current)) {
                palette.selectedPreset = static_cast<int>(i);
                palette.a = preset.a;
                palette.b = preset.b;
                palette.c = preset.c;
                palette.d = preset.d;
                SetTextField(palette.presetName, preset.name);
                palette.status = "Loaded preset: " + preset.name;
            }
            if (current) {
                ImGui::SetItemDefaultFocus();
            }
            // The Dummy reserves a 150 by 12 swatch under each entry. Its item rectangle is then
            // handed to DrawPaletteGradient.
            ImGui::Dummy(ImVec2(150.0f, 12.0f));
            DrawPaletteGradient(ImGui::GetWindowDrawList(), ImGui::GetItemRectMin(), ImGui::GetItemRectMax(),
                                preset.a, preset.b, preset.c, preset.d);
            ImGui::PopID();
        }
        ImGui::EndCombo();
    }

    ImGui::Separator();
    ImGui::TextUnformatted("A => Base Color");
    ImGui::ColorEdit3("##PaletteA", palette.a.data(),
                      ImGuiColorEditFlags_Float | ImGuiColorEditFlags_DisplayRGB | ImGuiColorEditFlags_InputRGB);
    ImGui::TextUnformatted("B => Amplitude / Vibrance");
    // The slider ranges only limit dragging. Values loaded from presets.json are not clamped to
    // them.
    ImGui::SliderFloat3("##PaletteB", palette.b.data(), -2.0f, 2.0f, "%.3f");
    ImGui::TextUnformatted("C => Frequency / Complexity");
    ImGui::SliderFloat3("##PaletteC", palette.c.data(), 0.0f, 4.0f, "%.3f");
    ImGui::TextUnformatted("D => Phase / Hue Rotation");
    ImGui::SliderFloat3("##PaletteD", palette.d.data(), -1.0f, 1.0f, "%.3f");

    ImGui::Separator();
    ImGui::TextUnformatted("Preview");
    // The invisible button claims a full-width box 36 pixels high for the preview. Its width is at
    // least 1, so a very narrow window still gets an item rectangle.
    ImGui::InvisibleButton("##PaletteGradient", ImVec2(std::max(ImGui::GetContentRegionAvail().x, 1.0f), 36.0f));
    DrawPaletteGradient(ImGui::GetWindowDrawList(), ImGui::GetItemRectMin(), ImGui::GetItemRectMax(), palette.a,
                        palette.b, palette.c, palette.d);

    if (PaletteButton("GeneratePalette", kIconAdd, "Generate Palette", "Insert generated palette function", 180.0f)) {
        // The function name is passed as a C string, so only the text up to its first NUL is used.
        // An empty field becomes "PaletteGenerated".
        InsertSnippet(FormatPaletteFunction(palette.functionName.data(), palette.a, palette.b, palette.c, palette.d));
        palette.status = "Inserted generated palette function.";
    }
    // The status stays across frames until the next action replaces it.
    if (!palette.status.empty()) {
        ImGui::SameLine();
        ImGui::TextUnformatted(palette.status.c_str());
    }
    ImGui::End();
}

}  // namespace Quorvalin
