// PanelTestSupport.h: what the workbench panel tests share: an IDE object on
// the strict headless runtime (device, command list, compiler, interface
// heap) in private folders, one panel drawn per frame in the headless Dear
// ImGui harness, and clicks, right-clicks and typing on the items the panel
// recorded where it drew them.
#pragma once

#include "../shell/IdeTestSupport.h"

#include "editor/snippets/PanelItemPlaces.h"
#include "graphics/CommandContext.h"
#include "graphics/GpuDevice.h"
#include "graphics/PictureGpu.h"
#include "graphics/PreviewRenderer.h"
#include "shader/CompilationService.h"
#include "shader/DxcContext.h"
#include "support/ImGuiHarness.h"

#include <functional>
#include <string>

namespace panel_testing {

using ImGuiCompat::Key;

class PanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        ForgetPanelItems();
        ASSERT_TRUE(device.Initialize(-1));
        ASSERT_TRUE(context.Initialize(&device, D3D12_COMMAND_LIST_TYPE_DIRECT));
        ASSERT_TRUE(dxc.Load());
        ASSERT_TRUE(renderer.Initialize(&device, &dxc, DXGI_FORMAT_R8G8B8A8_UNORM, nullptr));
        ide = std::make_unique<Quorvalin::QuorvalinIDE>();
        ide->gpu.device = &device;
        ide->gpu.previewPass = &renderer;
        ide->gpu.compiler = std::make_unique<Quorvalin::DxcCompilationService>();
        ASSERT_EQ(picture_gpu::CreateHeap(device.device.Get(), D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV, HeapSlot::Count,
                                          true, ide->ui.heap),
                  S_OK);
        ide->content.scenes.clear();
    }
    void TearDown() override {
        context.WaitForIdle();
        ide->FlushDeferredReleases();
        ide->content.scenes.clear();
        ide->postFxDrafts = {};
        ide->ui.heap.Reset();
        ide->gpu = {};
        ide.reset();
        context.Shutdown();
        dxc.Unload();
    }

    // One frame of the panel `draw` draws, in a window placed at the top left.
    void Frame() {
        ui.Frame([&] {
            ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
            ImGui::SetNextWindowSize(ImVec2(900.0f, 700.0f));
            draw();
        });
    }
    PanelItemPlace Place(const std::string& id) {
        Frame();
        const std::optional<PanelItemPlace> place = FindPanelItem(id);
        EXPECT_TRUE(place.has_value()) << id;
        return place.value_or(PanelItemPlace{});
    }
    void Click(const std::string& id) {
        ui.Click(Place(id).Center());
        Frame();  // down
        Frame();  // up
    }
    void RightClick(const std::string& id) {
        ui.MoveMouse(Place(id).Center());
        ImGuiCompat::PostMouseButton(1, true);
        Frame();
        ImGuiCompat::PostMouseButton(1, false);
        Frame();
    }
    // Replaces a text field's content (one edit for the whole text).
    void Edit(const std::string& id, const std::string& text) {
        ui.Click(Place(id).Center());
        Frame();
        Frame();
        ui.Press(Key::A, testing_support::kCtrl);
        Frame();
        if (text.empty()) {
            ui.Press(Key::Delete);
        } else {
            ui.Type(text);
        }
        Frame();
    }
    // Leaves the active text field with a click on an empty place (Escape
    // would take the edit back).
    void Leave() {
        ui.Click(ImVec2(890.0f, 690.0f));
        Frame();
        Frame();
    }
    // A list that reads `texture` on the GPU, submitted and not waited for:
    // what the interface's draw does with a thumbnail at the end of a frame.
    void ReadOnGpu(ID3D12Resource* texture) {
        headless::State().script.immediateExecution = true;
        picture_gpu::TextureShape shape;
        const D3D12_RESOURCE_DESC desc = texture->GetDesc();
        shape.width = static_cast<std::uint32_t>(desc.Width);
        shape.height = desc.Height;
        ComRef<ID3D12Resource> copy;
        ASSERT_EQ(picture_gpu::CreatePictureTexture(device.device.Get(), shape, copy), S_OK);
        context.BeginFrame();
        picture_gpu::CopyPicture(context.commandList.Get(), copy.Get(), texture);
        context.Execute();
        ide->DeferRelease(std::move(copy));
    }
    const std::vector<std::string>& RuntimeErrors() const { return headless::State().records.errors; }

    ide_testing::IdeFolders folders;
    GpuDevice device;
    CommandContext context;
    DxcContext dxc;
    PreviewRenderer renderer;
    testing_support::ImGuiHarness ui;
    std::unique_ptr<Quorvalin::QuorvalinIDE> ide;
    std::function<void()> draw;
};

}  // namespace panel_testing
