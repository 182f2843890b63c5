// TexturesChannelsPanel.cpp: the Scene mode's "Scene: Textures & Channels"
// window: adds file and scene bindings to the selected scene, lists them
// with thumbnails in the interface heap, edits one through its
// "BindingMenu" popup, and the file dialog of a file binding.
//
// The thumbnails' views are read when the interface is drawn at the end of
// the frame, so a texture replaced or removed after the table went to the
// deferred-release list rather than away at once.
#include "editor/shell/QuorvalinIDE.h"

#include "editor/shell/FrameWidgets.h"
#include "editor/shell/IconGlyphs.h"
#include "editor/shell/TextFields.h"
#include "editor/snippets/PanelItemPlaces.h"
#include "editor/workbench/ChannelBindings.h"
#include "graphics/GpuDevice.h"
#include "graphics/PictureGpu.h"
#include "platform/Dialogs.h"
#include "platform/ImGuiCompat.h"

#include <imgui.h>

#include <array>
#include <string>

namespace Quorvalin {

namespace {

// Combo entries are listed in the order of the integer values they write. The chosen index goes
// straight into binding.type and binding.bindType, so reordering the entries changes what stored
// values mean.
constexpr std::array<const char*, 3> kTextureTypes = {"2D", "Cube", "3D"};
constexpr std::array<const char*, 2> kBindTypes = {"Scene", "File"};

// Loads `path` into the binding; a replaced texture waits for the frame's
// GPU wait, a failed load keeps the previous image.
void LoadBindingTexture(QuorvalinIDE& ide, ChannelBinding& binding) {
    // A second reference keeps the old resource alive past the load, so it can be handed to
    // DeferRelease rather than dropped while this frame's thumbnail view may still point at it.
    ComRef<ID3D12Resource> previous = binding.texture;
    ide.LoadTextureFromFile(binding.path, binding.texture);
    // Equal pointers mean the load failed and the old texture stays in use, so nothing is
    // released.
    if (binding.texture.Get() != previous.Get()) {
        ide.DeferRelease(std::move(previous));
    }
    // After a failed load this flag still reads true when an earlier texture remains.
    binding.textureLoaded = static_cast<bool>(binding.texture);
}

// The view a thumbnail shows of `texture`: cube for six layers, volume for
// 3D, else 2D; the texture's own format, one mip.
D3D12_SHADER_RESOURCE_VIEW_DESC ThumbnailView(ID3D12Resource* texture) {
    // A 2D resource with exactly 6 layers is shown as a cube, like the default cube channel; other
    // layer counts get a plain 2D view.
    const D3D12_RESOURCE_DESC desc = texture->GetDesc();
    D3D12_SRV_DIMENSION dimension = D3D12_SRV_DIMENSION_TEXTURE2D;
    if (desc.Dimension == D3D12_RESOURCE_DIMENSION_TEXTURE3D) {
        dimension = D3D12_SRV_DIMENSION_TEXTURE3D;
    } else if (desc.Dimension == D3D12_RESOURCE_DIMENSION_TEXTURE2D && desc.DepthOrArraySize == 6) {
        dimension = D3D12_SRV_DIMENSION_TEXTURECUBE;
    }
    return picture_gpu::PictureView(dimension, desc.Format);
}

// What row `binding` previews: its file texture or its source scene's target.
ID3D12Resource* ThumbnailSource(const ChannelBinding& binding, const std::vector<Scene>& scenes) {
    // Disabled rows show no thumbnail, whatever their source.
    if (!binding.enabled) {
        return nullptr;
    }
    if (binding.bindType == ChannelBindType::File) {
        return binding.texture.Get();
    }
    // A scene source outside the scene list, such as -1 for "(None)", gives no preview.
    if (binding.bindType == ChannelBindType::Scene && binding.sourceIndex >= 0 &&
        binding.sourceIndex < static_cast<int>(scenes.size())) {
        return scenes[static_cast<std::size_t>(binding.sourceIndex)].renderTarget.Get();
    }
    return nullptr;
}

// Keeps a stored value the combo can show. An out-of-range value displays the first entry (type 5
// with 3 entries shows "2D"), while the binding keeps 5 until another entry is picked.
int ComboIndex(int value, int count) { return value >= 0 && value < count ? value : 0; }

}  // namespace

// Lets the user pick an image, imports it into the project and loads the returned path into
// `binding`; cancelling leaves the binding unchanged.
void QuorvalinIDE::BrowseChannelTexture(ChannelBinding& binding) {
    platform::FileDialog dialog;
    dialog.filterName = "Images";
    dialog.filterPattern = "*.png;*.jpg;*.jpeg;*.tga;*.bmp";
    dialog.allFilesFilter = true;
    // The main viewport is the IDE's own window.
    const std::optional<std::string> chosen = platform::OpenFileDialog(identity.window, dialog);
    if (!chosen || chosen->empty()) {
        return;
    }
    // The binding stores the path ImportAssetIntoProject returns, not the one chosen in the
    // dialog.
    binding.path = ImportAssetIntoProject(*chosen);
    LoadBindingTexture(*this, binding);
}

void QuorvalinIDE::DrawTexturesAndChannels() {
    // Begin returns false when the window is collapsed or hidden, but ImGui still requires the
    // matching End.
    if (!ImGui::Begin("Scene: Textures & Channels")) {
        ImGui::End();
        return;
    }
    ImGui::TextUnformatted("Textures & Channel Routing");
    ImGui::Separator();
    const int selected = content.selectedScene;
    // An out-of-range selection draws only a notice. Both early returns come before the font push,
    // so no PopFont is owed.
    if (selected < 0 || selected >= static_cast<int>(content.scenes.size())) {
        ImGui::TextDisabled("No active scene selected.");
        ImGui::End();
        return;
    }
    Scene& scene = content.scenes[static_cast<std::size_t>(selected)];
    float d = ImGuiCompat::ViewportDpiScale(ImGui::GetMainViewport(), 1.0f);
    // Written as !(d > 0) so that a NaN scale, which fails every comparison, falls back to 1 just
    // like zero or a negative scale.
    if (!(d > 0.0f)) {
        d = 1.0f;
    }
    // The interface font is drawn at the size of the smallest code font when that font exists; the
    // push is popped once at the end, after the table.
    ImFont* smallest = fonts.codeBySize[0];
    if (smallest != nullptr) {
        ImGuiCompat::PushFontAtSize(fonts.interfaceFont != nullptr ? fonts.interfaceFont : ImGui::GetFont(),
                                    ImGuiCompat::FontOwnSize(smallest));
    } else {
        ImGuiCompat::PushFontAtOwnSize(fonts.interfaceFont);
    }

    // [SECTION] Add buttons
    const float available = ImGui::GetContentRegionAvail().x;
    const float spacing = ImGui::GetStyle().ItemSpacing.x;
    // Both add buttons share a row when the panel holds 280 scaled pixels plus spacing. For
    // example, with d 1 and spacing 8, a width of 300 gives two buttons of 146, while a width of
    // 250 stacks them at 250 each.
    const bool oneLine = available >= 280.0f * d + spacing;
    const float buttonWidth = oneLine ? (available - spacing) / 2.0f : available;
    const bool addFile = PanelIconButton("AddFileTexture", kIconAddFile, "Add File Texture", "Add file texture",
                                         ImVec2(buttonWidth, 0.0f));
    RecordPanelItem("AddFileTexture");
    // The new binding browses before it is appended, and it is appended even when the dialog was
    // cancelled, keeping whatever path NewFileBinding gave it.
    if (addFile) {
        ChannelBinding binding = NewFileBinding(scene);
        BrowseChannelTexture(binding);
        scene.bindings.push_back(std::move(binding));
    }
    if (oneLine) {
        ImGui::SameLine();
    }
    const bool addScene = PanelIconButton("AddSceneSampler", kIconAdd, "Add Scene", "Add scene sampler",
                                          ImVec2(buttonWidth, 0.0f));
    RecordPanelItem("AddSceneSampler");
    if (addScene) {
        scene.bindings.push_back(NewSceneBinding(scene, selected, static_cast<int>(content.scenes.size())));
    }

    ImGui::Separator();
    ImGui::Text("Active Scene: %s", scene.name.c_str());
    ImGui::Separator();

    // [SECTION] Binding table
    int removeRow = -1;
    constexpr ImGuiTableFlags kTableFlags = ImGuiTableFlags_RowBg | ImGuiTableFlags_Borders |
                                            ImGuiTableFlags_NoPadOuterX | ImGuiTableFlags_SizingStretchProp;
    if (ImGui::BeginTable("TextureBindings", 5, kTableFlags)) {
        ImGui::TableSetupColumn("Preview", ImGuiTableColumnFlags_WidthFixed, 68.0f * d);
        ImGui::TableSetupColumn("Ch", ImGuiTableColumnFlags_WidthFixed, 40.0f * d);
        ImGui::TableSetupColumn("Source", ImGuiTableColumnFlags_WidthStretch, 1.0f);
        ImGui::TableSetupColumn("Type", ImGuiTableColumnFlags_WidthFixed, 48.0f * d);
        ImGui::TableSetupColumn("", ImGuiTableColumnFlags_WidthFixed, 30.0f * d);
        ImGui::TableHeadersRow();

        ID3D12Device* device = gpu.device != nullptr ? gpu.device->device.Get() : nullptr;
        // Without a device the increment is 0 and no thumbnail is drawn, since each thumbnail also
        // checks the device.
        const UINT increment =
            device != nullptr ? device->GetDescriptorHandleIncrementSize(D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV) : 0;
        // Each previewed row takes the next descriptor slot of the interface heap for its view,
        // rewritten every frame. Once the slots run past kLastThumbnailSlot, the remaining rows
        // show an empty box.
        std::uint32_t nextSlot = kFirstThumbnailSlot;
        const ImVec2 thumbnail(44.0f * d, 44.0f * d);
        for (int i = 0; i < static_cast<int>(scene.bindings.size()); ++i) {
            // The row index scopes the "BindingMenu" popup and every widget ID, so each row opens
            // its own menu.
            ImGui::PushID(i);
            ChannelBinding& binding = scene.bindings[static_cast<std::size_t>(i)];
            ImGui::TableNextRow();
            // A scene binding that samples the scene being edited gets a tinted row.
            if (binding.bindType == ChannelBindType::Scene && binding.sourceIndex == selected) {
                ImGui::TableSetBgColor(ImGuiTableBgTarget_RowBg0,
                                       PackedColor(theme.active.TrackerAccentBeatBackground, 0.28f));
            }

            ImGui::TableSetColumnIndex(0);
            ID3D12Resource* source = ThumbnailSource(binding, content.scenes);
            if (source != nullptr && device != nullptr && ui.heap && nextSlot <= kLastThumbnailSlot) {
                const D3D12_SHADER_RESOURCE_VIEW_DESC view = ThumbnailView(source);
                // The view is written through the CPU handle, and the GPU handle of the same slot
                // becomes ImGui's texture ID; both come from one index, so they address one
                // descriptor.
                device->CreateShaderResourceView(
                    source, &view, picture_gpu::Slot(ui.heap->GetCPUDescriptorHandleForHeapStart(), increment, nextSlot));
                const D3D12_GPU_DESCRIPTOR_HANDLE handle =
                    picture_gpu::Slot(ui.heap->GetGPUDescriptorHandleForHeapStart(), increment, nextSlot);
                ImGui::Image(ImGuiCompat::TextureIdFromGpuHandle(handle.ptr), thumbnail, ImVec2(0, 0), ImVec2(1, 1));
                ++nextSlot;
            } else {
                ImGui::Dummy(thumbnail);
            }

            ImGui::TableSetColumnIndex(1);
            if (binding.enabled) {
                PushCodeFont();
                ImGui::Text("%d", binding.channel);
                PopCodeFont();
            } else {
                ImGui::TextDisabled("%d", binding.channel);
            }

            ImGui::TableSetColumnIndex(2);
            const std::string label = BindingSourceLabel(binding, content.scenes);
            if (binding.enabled) {
                ImGui::TextUnformatted(label.c_str());
            } else {
                ImGui::TextDisabled("%s", label.c_str());
            }
            if (ImGui::IsItemHovered()) {
                ImGui::SetTooltip("%s", label.c_str());
            }
            // Right-clicking the source label opens the same menu as the arrow button.
            if (ImGui::IsItemClicked(ImGuiMouseButton_Right)) {
                ImGui::OpenPopup("BindingMenu");
            }

            ImGui::TableSetColumnIndex(3);
            ImGui::TextUnformatted(TextureTypeLabel(binding.type));

            ImGui::TableSetColumnIndex(4);
            if (ImGui::ArrowButton("##BindingMenuButton", ImGuiDir_Down) ||
                ImGui::IsItemClicked(ImGuiMouseButton_Right)) {
                ImGui::OpenPopup("BindingMenu");
            }
            // The row index keeps each recorded menu button name distinct.
            RecordPanelItem("BindingMenuButton" + std::to_string(i));

            if (ImGui::BeginPopup("BindingMenu")) {
                ImGui::Checkbox("Enabled", &binding.enabled);
                ImGui::SliderInt("Channel", &binding.channel, 0, 7, "%d");
                int textureType = ComboIndex(binding.type, static_cast<int>(kTextureTypes.size()));
                if (ImGui::Combo("Texture Type", &textureType, kTextureTypes.data(),
                                 static_cast<int>(kTextureTypes.size()))) {
                    binding.type = textureType;
                }
                // Changing the binding type keeps both the path and the source index, so switching
                // back restores them.
                int bindType = ComboIndex(binding.bindType, static_cast<int>(kBindTypes.size()));
                if (ImGui::Combo("Binding Type", &bindType, kBindTypes.data(), static_cast<int>(kBindTypes.size()))) {
                    binding.bindType = bindType;
                }
                if (binding.bindType == ChannelBindType::File) {
                    // A 260-byte buffer is rebuilt from binding.path every frame.
                    std::array<char, 260> path{};
                    SetTextField(path, binding.path);
                    // InputText reports every edit, so each keystroke that leaves a non-empty path
                    // attempts a load; failed loads along the way keep the previous image.
                    if (ImGui::InputText("File Path", path.data(), path.size())) {
                        binding.path = TextFieldText(path);
                        if (!binding.path.empty()) {
                            LoadBindingTexture(*this, binding);
                        }
                    }
                    RecordPanelItem("FilePath");
                    const bool browse =
                        PanelIconButton("BrowseTexture", kIconBrowse, "Browse", "Browse texture file",
                                        ImVec2(120.0f * d, 0.0f));
                    RecordPanelItem("BrowseTexture");
                    if (browse) {
                        BrowseChannelTexture(binding);
                    }
                } else {
                    const int sceneCount = static_cast<int>(content.scenes.size());
                    const bool sourceValid = binding.sourceIndex >= 0 && binding.sourceIndex < sceneCount;
                    const char* shown =
                        sourceValid ? content.scenes[static_cast<std::size_t>(binding.sourceIndex)].name.c_str()
                                    : "(None)";
                    if (ImGui::BeginCombo("Source Scene", shown)) {
                        // Item 0 is "(None)" and item k is scene k - 1, so picking writes item -
                        // 1. For example, with 3 scenes there are 4 items, and picking the third
                        // sets sourceIndex to 1.
                        for (int item = 0; item <= sceneCount; ++item) {
                            ImGui::PushID(item);
                            const char* name =
                                item == 0 ? "(None)" : content.scenes[static_cast<std::size_t>(item - 1)].name.c_str();
                            // When the stored source is invalid, "(None)" is shown as selected.
                            if (ImGui::Selectable(name, sourceValid ? item == binding.sourceIndex + 1 : item == 0)) {
                                binding.sourceIndex = item - 1;
                            }
                            ImGui::PopID();
                        }
                        ImGui::EndCombo();
                    }
                }
                // This only records the row; the erase happens after EndTable.
                if (ImGui::Button("Remove", ImVec2(120.0f * d, 0.0f))) {
                    removeRow = i;
                    ImGui::CloseCurrentPopup();
                }
                RecordPanelItem("RemoveBinding");
                ImGui::EndPopup();
            }
            ImGui::PopID();
        }
        ImGui::EndTable();
    }

    if (removeRow >= 0) {
        ChannelBinding& removed = scene.bindings[static_cast<std::size_t>(removeRow)];
        // Moving the texture out before the erase hands it to DeferRelease instead of letting the
        // erase drop it.
        DeferRelease(std::move(removed.texture));
        scene.bindings.erase(scene.bindings.begin() + removeRow);
    }
    // Pops the font pushed before the add buttons.
    ImGui::PopFont();
    ImGui::End();
}

}  // namespace Quorvalin
