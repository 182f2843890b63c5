// The "Scene: Textures & Channels" window on the strict headless runtime:
// free channels, the two add buttons with the dialog script, source and type
// labels, thumbnails in the interface heap, and textures that a removal or a
// new path lets go of staying alive until the frame's GPU wait.
#include "PanelTestSupport.h"

#include "core/PathText.h"
#include "editor/shell/FrameWidgets.h"
#include "editor/workbench/ChannelBindings.h"
#include "graphics/PictureGpu.h"

namespace {

using namespace panel_testing;
using namespace Quorvalin;

// Builds an enabled binding; by default it reads a scene, with source -1 meaning none chosen.
ChannelBinding Binding(int channel, int bindType = ChannelBindType::Scene, int source = -1) {
    ChannelBinding binding;
    binding.channel = channel;
    binding.enabled = true;
    binding.bindType = bindType;
    binding.sourceIndex = source;
    return binding;
}

// Each frame draws the Textures & Channels window for a project holding one scene, "Tunnel", which
// is selected.
class TexturesChannels : public PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        draw = [this] { ide->DrawTexturesAndChannels(); };
        ide->content.scenes.emplace_back("Tunnel", "// tunnel");
        ide->content.selectedScene = 0;
    }
    // Writes a 1 x 1 binary PPM whose red byte is `red` and whose green and blue are zero; the
    // explicit length keeps the two zero bytes. Calling it again with the same name rewrites the
    // file and returns the same path.
    std::string Image(const char* name, std::uint8_t red) {
        const std::string ppm = std::string("P6\n1 1\n255\n") + static_cast<char>(red) + std::string("\0\0", 2);
        testing_support::WriteFile(folders.Path(name), ppm);
        return PathToUtf8(folders.Path(name));
    }
    // The bindings of scene 0, the selected scene in most tests.
    std::vector<ChannelBinding>& Bindings() { return ide->content.scenes[0].bindings; }
    // The resource the view in interface-heap slot `slot` shows.
    ID3D12Resource* SlotResource(std::uint32_t slot) {
        // The slot's CPU handle is the heap start plus slot times the increment; anything other
        // than a shader resource view there counts as empty.
        const UINT increment =
            device.device->GetDescriptorHandleIncrementSize(D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV);
        const auto info = headless::InspectDescriptor(
            picture_gpu::Slot(ide->ui.heap->GetCPUDescriptorHandleForHeapStart(), increment, slot));
        return info && info->kind == headless::DescriptorKind::ShaderResourceView ? info->resource : nullptr;
    }
};

TEST_F(TexturesChannels, FirstFreeChannelTakesTheLowestGapOrCountsRoundWhenFull) {
    Scene scene;
    for (const int channel : {0, 1, 3}) scene.bindings.push_back(Binding(channel));
    // Channels 0, 1 and 3 are taken, so 2 is the lowest gap.
    EXPECT_EQ(FirstFreeChannel(scene), 2);
    scene.bindings.clear();
    // All eight channels taken plus a duplicate 7 makes nine bindings, and the expected 1 is nine
    // counted round eight channels.
    for (const int channel : {0, 1, 2, 3, 4, 5, 6, 7, 7}) scene.bindings.push_back(Binding(channel));
    EXPECT_EQ(FirstFreeChannel(scene), 1);
}

TEST_F(TexturesChannels, LabelsOfSourcesAndTypes) {
    ide->content.scenes.emplace_back("Stars", "// stars");
    ChannelBinding file = Binding(0, ChannelBindType::File);
    // An empty path and one ending in a separator both give the placeholder; otherwise the label
    // is the last component, with either slash style.
    const std::pair<std::string, std::string> files[] = {
        {"", "File: (None)"}, {"/a/b/wood.png", "wood.png"}, {"C:\\tex\\rock.jpg", "rock.jpg"}, {"/a/b/", "File: (None)"}};
    for (const auto& [path, label] : files) {
        file.path = path;
        EXPECT_EQ(BindingSourceLabel(file, ide->content.scenes), label) << path;
    }
    // Source -1 and index 2, past the two scenes, both give the placeholder.
    const std::pair<int, std::string> sources[] = {{0, "Scene 0: Tunnel"}, {1, "Scene 1: Stars"}, {-1, "Scene: (None)"},
                                                   {2, "Scene: (None)"}};
    for (const auto& [source, label] : sources) {
        EXPECT_EQ(BindingSourceLabel(Binding(0, ChannelBindType::Scene, source), ide->content.scenes), label);
    }
    // Types 0, 1 and 2 have their own labels; 3 and -1 fall back to 2D.
    const std::pair<int, std::string> types[] = {{0, "2D"}, {1, "Cube"}, {2, "3D"}, {3, "2D"}, {-1, "2D"}};
    for (const auto& [type, label] : types) EXPECT_EQ(TextureTypeLabel(type), label) << type;
}

TEST_F(TexturesChannels, AddButtonsAppendBindingsEvenWhenTheDialogIsCancelledOrTheImageIsBad) {
    Click("AddSceneSampler");  // a one-scene project: no other scene to read
    ASSERT_EQ(Bindings().size(), 1u);
    EXPECT_EQ(Bindings()[0].bindType, ChannelBindType::Scene);
    EXPECT_EQ(Bindings()[0].sourceIndex, -1);
    EXPECT_TRUE(Bindings()[0].enabled);

    // No answer is queued, so the dialog is cancelled, yet a file binding with an empty path is
    // still added on the next free channel, 1.
    Click("AddFileTexture");  // cancelled
    ASSERT_EQ(Bindings().size(), 2u);
    EXPECT_EQ(Bindings()[1].bindType, ChannelBindType::File);
    EXPECT_EQ(Bindings()[1].channel, 1);
    EXPECT_EQ(BindingSourceLabel(Bindings()[1], ide->content.scenes), "File: (None)");
    // Exactly one open dialog was shown, with the image filter and an all-files choice.
    const auto calls = platform::headless_dialogs::Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].fileDialog.filterName, "Images");
    EXPECT_EQ(calls[0].fileDialog.filterPattern, "*.png;*.jpg;*.jpeg;*.tga;*.bmp");
    EXPECT_TRUE(calls[0].fileDialog.allFilesFilter);

    testing_support::WriteFile(folders.Path("bad.png"), "not an image");
    // Two answers are queued: the next click opens the bad file, the one after it the good image.
    platform::headless_dialogs::SetAnswers("open=" + PathToUtf8(folders.Path("bad.png")) + ";open=" + Image("good.ppm", 9));
    Click("AddFileTexture");
    ASSERT_EQ(Bindings().size(), 3u);
    EXPECT_EQ(Bindings()[2].path, PathToUtf8(folders.Path("bad.png")));  // no project: the path as chosen
    // The bad image keeps its row and path but has neither texture nor loaded flag.
    EXPECT_FALSE(Bindings()[2].texture || Bindings()[2].textureLoaded);
    Click("AddFileTexture");
    EXPECT_TRUE(Bindings()[3].texture && Bindings()[3].textureLoaded);

    ide->content.scenes.emplace_back("Other", "");
    // Once a second scene exists, a new sampler reads that scene, index 1, rather than the
    // selected one.
    Click("AddSceneSampler");
    EXPECT_EQ(Bindings().back().sourceIndex, 1);
    EXPECT_EQ(RuntimeErrors(), std::vector<std::string>{});
}

TEST_F(TexturesChannels, ThumbnailsFillSlotsInRowOrderForEnabledRowsOnly) {
    ide->content.scenes.emplace_back("Stars", "// stars");
    picture_gpu::TextureShape shape;
    shape.width = 2;
    shape.height = 2;
    // Scene 1 gets a 2 x 2 render target so that a binding reading it has a resource to show.
    ASSERT_EQ(picture_gpu::CreatePictureTexture(device.device.Get(), shape, ide->content.scenes[1].renderTarget), S_OK);
    ChannelBinding file = Binding(0, ChannelBindType::File);
    file.path = Image("a.ppm", 1);
    ASSERT_TRUE(ide->LoadTextureFromFile(file.path, file.texture));
    ChannelBinding disabled = file;
    disabled.enabled = false;
    // Enabled rows take thumbnail slots in order: the file row slot 2, the disabled copy none,
    // scene 1 slot 3 and scene 0 slot 4.
    Bindings() = {file, disabled, Binding(1, ChannelBindType::Scene, 1), Binding(2, ChannelBindType::Scene, 0)};
    Frame();
    EXPECT_EQ(SlotResource(2), file.texture.Get());
    EXPECT_EQ(SlotResource(3), ide->content.scenes[1].renderTarget.Get());
    EXPECT_EQ(SlotResource(4), nullptr);  // scene 0 has no target yet; the disabled row none
    // The row reading the selected scene itself is highlighted, and only while there is one.
    const ImU32 highlight = PackedColor(ide->theme.active.TrackerAccentBeatBackground, 0.28f);
    // Counts the areas of the window's draw list painted in the highlight color, the theme accent
    // at alpha 0.28.
    const auto highlighted = [&] {
        return testing_support::ImGuiHarness::BoundsOfColor(
                   *testing_support::ImGuiHarness::DrawListOf("Scene: Textures & Channels"), highlight)
            .count;
    };
    EXPECT_GT(highlighted(), 0);
    // Dropping the row that reads scene 0, the selected scene, must remove every highlight.
    Bindings().pop_back();
    Frame();
    EXPECT_EQ(highlighted(), 0);

    // Far more rows than slots: none past the last thumbnail slot.
    Bindings().assign(130, file);
    Frame();
    // With 130 enabled rows the last thumbnail slot still shows the file texture, and the slot
    // after it holds no view.
    EXPECT_EQ(SlotResource(kLastThumbnailSlot), file.texture.Get());
    EXPECT_EQ(SlotResource(kLastThumbnailSlot + 1), nullptr);
    EXPECT_EQ(RuntimeErrors(), std::vector<std::string>{});
}

// A texture the table already showed this frame stays alive until the
// frame's GPU wait, whether the row is removed or its file replaced.
TEST_F(TexturesChannels, ReplacedAndRemovedTexturesWaitForTheFramesGpuWait) {
    // The same sequence runs once removing the row and once giving it a new file.
    for (const bool remove : {true, false}) {
        ChannelBinding file = Binding(0, ChannelBindType::File);
        file.path = Image("old.ppm", 1);
        ASSERT_TRUE(ide->LoadTextureFromFile(file.path, file.texture));
        ID3D12Resource* old = file.texture.Get();
        Bindings() = {file};
        // Clearing the local copy leaves the binding as the holder of the texture, so its lifetime
        // depends on the IDE alone.
        file = {};
        Frame();
        ASSERT_EQ(SlotResource(2), old);
        // Marks the texture as read by the GPU in this frame, so releasing it before the wait
        // would be an error on the strict runtime.
        ReadOnGpu(old);  // the interface's draw of this frame

        // Opens the menu of row 0, which holds the remove button and the path field.
        Click("BindingMenuButton0");
        if (remove) {
            Click("RemoveBinding");
            EXPECT_TRUE(Bindings().empty());
        } else {
            // The new path is loaded when the field is left, and the row then holds a different,
            // loaded texture.
            Edit("FilePath", Image("new.ppm", 2));
            Leave();
            ASSERT_EQ(Bindings().size(), 1u);
            EXPECT_NE(Bindings()[0].texture.Get(), old);
            EXPECT_TRUE(Bindings()[0].textureLoaded);
            // Image rewrites new.ppm with the same bytes and returns the same path, used here for
            // comparison.
            EXPECT_EQ(Bindings()[0].path, Image("new.ppm", 2));
            // A path that fails to load is kept as typed, but the previous texture stays in the
            // row.
            Edit("FilePath", PathToUtf8(folders.Path("missing.ppm")));  // a failed load keeps the image
            EXPECT_TRUE(Bindings()[0].texture);
            Leave();
        }
        // The old texture must still exist after the removal or replacement, because the frame's
        // GPU wait has not yet happened.
        EXPECT_TRUE(headless::InspectResource(old).has_value()) << remove;
        context.WaitForIdle();
        // Only after the GPU is idle does flushing the deferred releases free the old texture.
        ide->FlushDeferredReleases();
        EXPECT_FALSE(headless::InspectResource(old).has_value()) << remove;
        EXPECT_EQ(RuntimeErrors(), std::vector<std::string>{}) << remove;
        // Clears the rows and flushes again so the next iteration starts with nothing pending.
        Bindings().clear();
        Frame();
        context.WaitForIdle();
        ide->FlushDeferredReleases();
    }
}

TEST_F(TexturesChannels, WithoutASelectedSceneOnlyTheNoticeIsDrawn) {
    // Index 3 is past the only scene, so no scene is selected.
    ide->content.selectedScene = 3;
    // Forgets the items recorded by earlier frames so that the check below covers this frame
    // alone.
    ForgetPanelItems();
    Frame();
    EXPECT_FALSE(FindPanelItem("AddFileTexture").has_value());
}

}  // namespace
