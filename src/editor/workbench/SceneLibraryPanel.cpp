// SceneLibraryPanel.cpp: the scene library window ("Demo: Scene Library" /
// "Scene: Library": add, select, output type, duplicate, delete and the
// Scene mode's name and description) and the "Demo: Metadata" window.
// GPU objects a change here lets go of go to the deferred-release list:
// this frame's interface or preview may still read them.
#include "editor/shell/QuorvalinIDE.h"

#include "editor/shadereditor/PresetLibrary.h"
#include "editor/shell/FrameWidgets.h"
#include "editor/shell/IconGlyphs.h"
#include "editor/shell/TextFields.h"
#include "editor/snippets/PanelItemPlaces.h"
#include "editor/workbench/SceneLibrary.h"

#include <imgui.h>

#include <array>
#include <cfloat>
#include <cstdio>
#include <string>

namespace Quorvalin {

namespace {

// Numbers come from the list size, so names can repeat. With three scenes, deleting "Scene 1" and
// then adding one gives a second "Scene 3".
std::string NumberedSceneName(int number) {
    char name[32];
    std::snprintf(name, sizeof(name), "Scene %d", number);
    return name;
}

// Hands every GPU object of `scene` to the deferred-release list.
void DeferSceneGpuObjects(QuorvalinIDE& ide, Scene& scene) {
    // Each move leaves the scene's field empty. The deferred list keeps the objects alive past the
    // frame that may still read them. Unlike ClearSceneTargets, this also lets go of the pipeline
    // states and the binding textures.
    ide.DeferRelease(std::move(scene.renderTarget));
    ide.DeferRelease(std::move(scene.srvHeap));
    ide.DeferRelease(std::move(scene.rtvHeap));
    ide.DeferRelease(std::move(scene.pipelineState));
    ide.DeferRelease(std::move(scene.postTargetA));
    ide.DeferRelease(std::move(scene.postTargetB));
    ide.DeferRelease(std::move(scene.postSrvHeap));
    ide.DeferRelease(std::move(scene.postRtvHeap));
    for (ChannelBinding& binding : scene.bindings) {
        ide.DeferRelease(std::move(binding.texture));
    }
    for (PostFxPass& pass : scene.postfx) {
        ide.DeferRelease(std::move(pass.pipelineState));
        for (ComRef<ID3D12Resource>& frame : pass.history) ide.DeferRelease(std::move(frame));
    }
    for (ComputeEffect& effect : scene.compute) {
        ide.DeferRelease(std::move(effect.pipelineState));
        for (ComRef<ID3D12Resource>& frame : effect.history) ide.DeferRelease(std::move(frame));
    }
}

void DeleteScene(QuorvalinIDE& ide, int index) {
    std::vector<Scene>& scenes = ide.content.scenes;
    // The last remaining scene can never be deleted, so the list is never empty; the Delete menu
    // item is disabled in the same case.
    if (scenes.size() <= 1 || index < 0 || index >= static_cast<int>(scenes.size())) {
        return;
    }
    // This must run before RemoveScene. After the move, this slot holds the next scene, whose GPU
    // objects would be released instead.
    DeferSceneGpuObjects(ide, scenes[static_cast<std::size_t>(index)]);
    RemoveScene(scenes, index);
    // The drafts hold the chains of their source scene; they must never be
    // applied to whichever scene now has its number.
    ide.postFxDrafts.sourceScene = SourceAfterRemoval(ide.postFxDrafts.sourceScene, index);
    // The selection is clamped to the shorter list. For example, with 3 scenes where index 2 is
    // selected, deleting index 2 leaves 2 scenes, and the selection becomes 1.
    if (ide.content.selectedScene >= static_cast<int>(scenes.size())) {
        ide.content.selectedScene = static_cast<int>(scenes.size()) - 1;
    }
    // SelectScene runs even when the index is unchanged, because the scene at that index may now
    // be a different one.
    ide.SelectScene(ide.content.selectedScene);
}

// The old target goes to the deferred list and the scene is marked unrendered, so a later pass
// builds a target again instead of showing the old image.
void SetOutputType(QuorvalinIDE& ide, Scene& scene, int outputType) {
    scene.outputType = outputType;
    ide.DeferRelease(std::move(scene.renderTarget));
    scene.rendered = false;
}

// The Scene mode's "Scene Config" fields of the selected scene.
void DrawSceneConfig(Scene& scene, int index) {
    ImGui::Separator();
    ImGui::TextUnformatted("Scene Config");
    // The buffer is filled from scene.name on every frame, so the field always shows the current
    // name. Only an edit, which makes InputText return true, writes it back.
    std::array<char, 128> name{};
    SetTextField(name, scene.name);
    if (ImGui::InputText("Scene Name", name.data(), name.size())) {
        scene.name = TextFieldText(name);
        // A cleared name falls back to the scene's position. Emptying the name of the scene at
        // index 2 gives "Scene 3".
        if (scene.name.empty()) {
            scene.name = NumberedSceneName(index + 1);
        }
    }
    RecordPanelItem("SceneName");
    ImGui::TextUnformatted("Description");
    std::array<char, 1024> description{};
    SetTextField(description, scene.description);
    // A width of -FLT_MIN stretches the field to the window's remaining width; the height is five
    // and a half lines of the current font.
    if (ImGui::InputTextMultiline("##SceneDescription", description.data(), description.size(),
                                  ImVec2(-FLT_MIN, 5.5f * ImGui::GetFontSize()))) {
        scene.description = TextFieldText(description);
    }
    RecordPanelItem("SceneDescription");
}

}  // namespace

void QuorvalinIDE::DrawSceneLibrary() {
    const char* title = view.mode == EditorMode::Demo ? "Demo: Scene Library" : "Scene: Library";
    // ImGui needs End even when Begin returns false, for example on a collapsed window.
    if (!ImGui::Begin(title)) {
        ImGui::End();
        return;
    }
    ImGui::TextUnformatted("Scenes");
    ImGui::Separator();
    // The click result is saved first so that RecordPanelItem refers to the button item. The add
    // itself happens after.
    const bool add = PanelIconButton("AddScene", kIconAdd, "Add Scene", "Add scene", ImVec2(276.0f, 0.0f));
    RecordPanelItem("AddScene");
    if (add) {
        // The append may reallocate the scene list. It runs before the loop, so every Scene
        // reference taken inside the loop is fresh.
        content.scenes.emplace_back(NumberedSceneName(static_cast<int>(content.scenes.size()) + 1),
                                    DefaultSceneCode());
        RefreshPresetLibrary();
    }
    ImGui::Separator();

    for (int i = 0; i < static_cast<int>(content.scenes.size()); ++i) {
        // Rows may carry equal names, for instance after a Duplicate. The per-index ID keeps each
        // row's "SceneMenu" popup and its menu items distinct.
        ImGui::PushID(i);
        Scene& scene = content.scenes[static_cast<std::size_t>(i)];
        if (ImGui::Selectable(scene.name.c_str(), i == content.selectedScene)) {
            SelectScene(i);
        }
        RecordPanelItem("Scene" + std::to_string(i));
        // Duplicate and delete are only flagged inside the menu and applied after PopID. Both
        // change the list, which would invalidate `scene` while the popup still uses it.
        bool duplicate = false;
        bool remove = false;
        if (ImGui::BeginPopupContextItem("SceneMenu")) {
            if (ImGui::BeginMenu("Output Type")) {
                // The check mark shows the scene's current output type; picking the checked entry
                // again still drops and rebuilds the target.
                if (ImGui::MenuItem("2D Texture", nullptr, scene.outputType == TextureType::Texture2D)) {
                    SetOutputType(*this, scene, TextureType::Texture2D);
                }
                RecordPanelItem("OutputType2D");
                if (ImGui::MenuItem("Cube Map", nullptr, scene.outputType == TextureType::TextureCube)) {
                    SetOutputType(*this, scene, TextureType::TextureCube);
                }
                RecordPanelItem("OutputTypeCube");
                ImGui::EndMenu();
            }
            RecordPanelItem("OutputType");
            ImGui::Separator();
            // Names are edited in Scene Config; the item only stands in the menu.
            ImGui::MenuItem("Rename");
            duplicate = ImGui::MenuItem("Duplicate");
            RecordPanelItem("Duplicate");
            remove = ImGui::MenuItem("Delete", nullptr, false, content.scenes.size() > 1);
            RecordPanelItem("Delete");
            ImGui::EndPopup();
        }
        ImGui::PopID();
        if (duplicate) {
            // The copy is built from `scene` before push_back, which may reallocate and leave
            // `scene` dangling. The copy goes to the end of the list; since the loop re-reads the
            // size each pass, it is drawn in this same frame.
            Scene copy = DuplicateScene(scene);
            content.scenes.push_back(std::move(copy));
            RefreshPresetLibrary();
        } else if (remove) {
            DeleteScene(*this, i);
            RefreshPresetLibrary();
            // For example, deleting row 1 of 3 sets i to 0, the loop's ++i makes it 1, and the
            // scene that moved from 2 to 1 is drawn.
            --i;  // the list goes on with the scene that moved into this place
        }
    }

    const int selected = content.selectedScene;
    // Scene Config appears only in Scene mode, and only for a selection that is in range; -1 shows
    // nothing.
    if (view.mode == EditorMode::Scene && selected >= 0 && selected < static_cast<int>(content.scenes.size())) {
        DrawSceneConfig(content.scenes[static_cast<std::size_t>(selected)], selected);
    }
    ImGui::End();
}

void QuorvalinIDE::DrawDemoMetadata() {
    if (!ImGui::Begin("Demo: Metadata")) {
        ImGui::End();
        return;
    }
    // Each field is drawn from a fixed buffer filled from the identity every frame and copied back
    // only when an edit is reported.
    std::array<char, 256> title{};
    SetTextField(title, identity.demoTitle);
    if (ImGui::InputText("Title", title.data(), title.size())) {
        identity.demoTitle = TextFieldText(title);
    }
    RecordPanelItem("DemoTitle");
    std::array<char, 256> author{};
    SetTextField(author, identity.author);
    if (ImGui::InputText("Author", author.data(), author.size())) {
        identity.author = TextFieldText(author);
    }
    RecordPanelItem("DemoAuthor");
    std::array<char, 2048> description{};
    SetTextField(description, identity.description);
    if (ImGui::InputTextMultiline("##DemoDescription", description.data(), description.size(),
                                  ImVec2(-FLT_MIN, 4.5f * ImGui::GetFontSize()))) {
        identity.description = TextFieldText(description);
    }
    RecordPanelItem("DemoDescription");
    // IsItemActive and GetItemRectMin refer to the description field, so the placeholder is drawn
    // at the field's top-left plus frame padding. That is where typed text would start, and it is
    // hidden while the field is being edited.
    if (identity.description.empty() && !ImGui::IsItemActive()) {
        const ImVec2 padding = ImGui::GetStyle().FramePadding;
        const ImVec2 corner = ImGui::GetItemRectMin();
        ImGui::GetWindowDrawList()->AddText(ImVec2(corner.x + padding.x, corner.y + padding.y),
                                            PackedColor(theme.active.StatusFontColor), "Description");
    }
    ImGui::End();
}

}  // namespace Quorvalin
