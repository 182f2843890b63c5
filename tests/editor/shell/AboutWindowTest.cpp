// The About window: seeding and reading its assets, the window's layout, and
// the live logo recorded into its own target and shown through heap slot 120.
#include "IdeTestSupport.h"

#include "core/PathText.h"
#include "editor/shell/AboutWindow.h"
#include "graphics/GpuDevice.h"
#include "graphics/PreviewRenderer.h"
#include "platform/ImGuiCompat.h"
#include "support/ImGuiHarness.h"

#include <imgui_internal.h>

#include <cstring>

namespace {

using namespace ide_testing;
using testing_support::ReadFile;
using testing_support::WriteFile;

// Program folder root holds two files under editor_assets/about, and workspace starts out missing.
// Reload takes the workspace first and the program root second, both as UTF-8.
class AboutAssetsReload : public ::testing::Test {
protected:
    void SetUp() override {
        WriteFile(root / "editor_assets" / "about" / "about_logo.hlsl", "logo v1");
        WriteFile(root / "editor_assets" / "about" / "notes.txt", "notes");
    }
    testing_support::TempFolder folder;
    fs::path root = folder / "app";
    fs::path workspace = folder / "ws";
    AboutAssets assets;
};

TEST_F(AboutAssetsReload, SeedsWhatIsMissingAndNeverOverwrites) {
    assets.Reload(PathToUtf8(workspace), PathToUtf8(root));
    // The first Reload copies both files into workspace/about, and the logo is read from the copy.
    EXPECT_EQ(ReadFile(workspace / "about" / "about_logo.hlsl"), "logo v1");
    EXPECT_EQ(ReadFile(workspace / "about" / "notes.txt"), "notes");
    EXPECT_EQ(assets.logoSource, "logo v1");
    EXPECT_TRUE(assets.effects.empty());

    // An edited workspace copy with CRLF stays untouched and is read with its line endings as they
    // are.
    WriteFile(workspace / "about" / "about_logo.hlsl", "my logo\r\n");
    // A non-empty about_glitch.hlsl preset gives two effect entries, Glitch A and Glitch B, both
    // with its source.
    WriteFile(workspace / "presets" / "postfx" / "about_glitch.hlsl", "glitch");
    assets.Reload(PathToUtf8(workspace), PathToUtf8(root));
    EXPECT_EQ(assets.logoSource, "my logo\r\n");
    EXPECT_EQ(ReadFile(workspace / "about" / "about_logo.hlsl"), "my logo\r\n");
    using Effects = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(assets.effects, (Effects{{"Glitch A", "glitch"}, {"Glitch B", "glitch"}}));

    // With the copy deleted, the next Reload seeds it again. An empty glitch file gives no
    // effects.
    fs::remove(workspace / "about" / "about_logo.hlsl");
    WriteFile(workspace / "presets" / "postfx" / "about_glitch.hlsl", "");
    assets.Reload(PathToUtf8(workspace), PathToUtf8(root));
    EXPECT_EQ(ReadFile(workspace / "about" / "about_logo.hlsl"), "logo v1");  // copied again
    EXPECT_EQ(assets.logoSource, "logo v1");
    EXPECT_TRUE(assets.effects.empty());
}

TEST_F(AboutAssetsReload, StopsAtTheFirstFailedCopy) {
    WriteFile(root / "editor_assets" / "about" / "third.txt", "3");
    // Directory order is whatever the file system yields, so files are taken by their listed
    // position instead of by name.
    std::vector<fs::path> listed;
    for (const fs::directory_entry& entry : fs::directory_iterator(root / "editor_assets" / "about")) {
        listed.push_back(entry.path().filename());
    }
    ASSERT_EQ(listed.size(), 3u);
    // A dangling link where the second file would go: it does not count as
    // present, and the copy refuses to write through it.
    fs::create_directories(workspace / "about");
    // The link's target lies outside root and workspace. Its absence afterwards shows that nothing
    // was written through the link.
    fs::create_symlink(folder / "nowhere", workspace / "about" / listed[1]);
    assets.Reload(PathToUtf8(workspace), PathToUtf8(root));
    // The first file was copied before the failure, and the third was never reached.
    EXPECT_TRUE(fs::exists(workspace / "about" / listed[0]));
    EXPECT_FALSE(fs::exists(folder / "nowhere"));
    EXPECT_FALSE(fs::exists(workspace / "about" / listed[2]));
}

TEST_F(AboutAssetsReload, WithoutAWorkspaceCopyTheProgramsLogoIsRead) {
    fs::create_directories(workspace);
    // A file named about sits where the folder should be, so no workspace copy can exist, and
    // logoSource comes from the program root.
    WriteFile(workspace / "about", "a file where the folder should be");
    assets.Reload(PathToUtf8(workspace), PathToUtf8(root));
    EXPECT_EQ(assets.logoSource, "logo v1");
}

// Padding is half of the height left after a text term of 1.35·d·f, fixed 26 and 10.4, and the
// logo side. A side of 32 or less becomes 0, as in the 32-wide and 29.6 rows. Padding stays 0 when
// the content is taller than the region, as at 40 high. A negative width gives no logo. d scales
// only the text term.
TEST(AboutLayout, LogoSideCentringAndThe32PixelRule) {
    struct Case {
        float aw, ah, d, f;
        float side, padding;
    };
    const Case cases[] = {
        {496, 470, 1, 13, 347.8f, (470 - (1.35f * 13 + 26 + 10.4f + 347.8f)) / 2},
        {200, 470, 1, 13, 200, (470 - (1.35f * 13 + 26 + 10.4f + 200)) / 2},
        {496, 40, 1, 13, 0, 0},   // side 29.6: no logo, content taller than the region
        {32, 400, 1, 13, 0, 0.5f * (400 - (1.35f * 13 + 26 + 10.4f + 32))},
        {496, 470, 1.5f, 13, 347.8f, (470 - (1.35f * 1.5f * 13 + 26 + 10.4f + 347.8f)) / 2},
        {-5, 470, 1, 13, 0, 0.5f * (470 - (1.35f * 13 + 26 + 10.4f))},
    };
    for (const Case& c : cases) {
        const AboutLayout layout = LayoutAboutWindow(c.aw, c.ah, c.d, c.f);
        EXPECT_NEAR(layout.logoSide, c.side, 1e-3f) << c.aw << " x " << c.ah;
        EXPECT_NEAR(layout.topPadding, c.padding, 1e-3f) << c.aw << " x " << c.ah;
    }
}

// 768 is 512 times the DPI scale of 1.5. Two frames let the window settle before the size and the
// stored logo size are read.
TEST(AboutWindow, Is768SquareAtDpiOneAndAHalfAndStoresTheLogoSize) {
    IdeFolders folders;
    Quorvalin::QuorvalinIDE ide;
    testing_support::ImGuiHarness harness;
    ide.about.open = true;
    ide.ui.dpiScale = 1.5f;
    // The logo size fields are filled by drawing the window, and the width and height must match
    // because the logo is square.
    harness.Frames(2, [&] { ide.DrawAboutWindow(); });
    const ImGuiWindow* window = ImGui::FindWindowByName("About Quorvalin");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->Size.x, 768.0f);
    EXPECT_EQ(window->Size.y, 768.0f);
    EXPECT_GT(ide.about.logoWidth, 32);
    EXPECT_EQ(ide.about.logoWidth, ide.about.logoHeight);
}

// A full app on the headless device. g_app points at it during each test and is cleared in
// TearDown before Shutdown and destruction.
class AboutLogo : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(app->Initialize(window.handle, 1920, 1080));
        Quorvalin::g_app = app.get();
        ide().about.open = true;
    }
    void TearDown() override {
        Quorvalin::g_app = nullptr;
        app->Shutdown();
        app.reset();
    }
    Quorvalin::QuorvalinIDE& ide() { return *app->ide; }
    // The draws of the last frame's lists that went through the logo's pipeline.
    std::vector<std::vector<std::uint32_t>> LogoDraws() {
        std::vector<std::vector<std::uint32_t>> draws;
        // Walks each executed list in command order, keeping whether the last pipeline set is the
        // logo's and the last root constants seen. Each Draw under the logo pipeline records those
        // constants.
        for (const headless::ExecutedList& list : headless::State().records.executed) {
            bool logo = false;
            std::vector<std::uint32_t> constants;
            for (const headless::Command& command : list.commands) {
                if (const auto* state = std::get_if<headless::cmd::SetPipelineState>(&command)) {
                    logo = state->pipelineState == ide().about.logoScene.pipelineState.Get();
                } else if (const auto* set = std::get_if<headless::cmd::SetRootConstants>(&command)) {
                    constants = set->values;
                } else if (std::holds_alternative<headless::cmd::Draw>(command) && logo) {
                    draws.push_back(constants);
                }
            }
        }
        return draws;
    }

    IdeFolders folders;
    IdeWindowForTest window;
    std::unique_ptr<Quorvalin::QuorvalinApp> app = std::make_unique<Quorvalin::QuorvalinApp>();
};

TEST_F(AboutLogo, DrawsIntoItsTargetAtTheStoredSizeWithTheInterfaceTime) {
    const std::string shipped = ReadFile(fs::path(QUORVALIN_IDE_PROGRAM_DIR) / "editor_assets" / "about" /
                                         "about_logo.hlsl");
    ASSERT_FALSE(shipped.empty());
    const std::string glitch = ReadFile(fs::path(QUORVALIN_IDE_PROGRAM_DIR) / "editor_assets" / "presets" /
                                        "postfx" / "about_glitch.hlsl");
    std::vector<std::string> errors;
    // The glitch post effect is compiled through the preview pass first, and must succeed.
    EXPECT_TRUE(app->previewPass->CompileUserShader(glitch, {}, errors, false)) << (errors.empty() ? std::string() : errors.front());
    TheAboutAssets().logoSource = shipped;
    app->RenderFrame();
    const Scene& scene = ide().about.logoScene;
    ASSERT_TRUE(ide().about.sceneBuilt);
    EXPECT_EQ(scene.name, "AboutLogo");
    ASSERT_TRUE(scene.renderTarget);
    ASSERT_TRUE(scene.pipelineState);
    // The window stores the logo size the renderer draws at.
    const std::int32_t side = ide().about.logoWidth;
    ASSERT_GT(side, 32);
    EXPECT_EQ(scene.renderTarget->GetDesc().Width, static_cast<UINT64>(side));
    EXPECT_EQ(scene.renderTarget->GetDesc().Height, static_cast<UINT>(ide().about.logoHeight));

    const auto draws = LogoDraws();
    ASSERT_EQ(draws.size(), 1u);
    // Eight 32-bit root constants: time as a float in word 0, width and height as floats in words
    // 1 and 2, and words 3 to 7 zero.
    ASSERT_EQ(draws[0].size(), 8u);
    float time = 0.0f;
    // memcpy takes the float's bit pattern from the word rather than converting the integer's
    // value.
    std::memcpy(&time, &draws[0][0], 4);
    EXPECT_EQ(time, static_cast<float>(ide().about.uiTime));
    float size[2];
    std::memcpy(size, &draws[0][1], 8);
    EXPECT_EQ(size[0], static_cast<float>(side));
    EXPECT_EQ(size[1], static_cast<float>(side));
    for (int i = 3; i < 8; ++i) {
        EXPECT_EQ(draws[0][i], 0u) << i;  // every beat value 0
    }
    EXPECT_TRUE(headless::State().records.errors.empty()) << headless::State().records.errors.front();

    const UINT increment =
        app->device->device->GetDescriptorHandleIncrementSize(D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV);
    // The logo's texture id is the GPU handle of slot 120 in the interface heap, that is, the heap
    // start plus 120 CBV/SRV/UAV increments.
    EXPECT_EQ(ide().about.logoTextureId, ide().ui.heap->GetGPUDescriptorHandleForHeapStart().ptr + 120ull * increment);
    const auto view = headless::InspectDescriptor(D3D12_GPU_DESCRIPTOR_HANDLE{ide().about.logoTextureId});
    ASSERT_TRUE(view.has_value());
    // The logo as drawn, or the last target of its glitch passes when they ran.
    const bool postPassesRan = std::any_of(scene.postfx.begin(), scene.postfx.end(),
                                           [](const PostFxPass& pass) { return pass.enabled && pass.pipelineState; });
    if (postPassesRan) {
        EXPECT_TRUE(view->resource == scene.postTargetA.Get() || view->resource == scene.postTargetB.Get());
    } else {
        EXPECT_EQ(view->resource, scene.renderTarget.Get());
    }

    // Built once: a later change of the assets does not reach it.
    TheAboutAssets().logoSource = "broken";
    app->RenderFrame();
    EXPECT_EQ(scene.code, shipped);
    // Records build up across frames, so two draws means one per frame. The scene still draws the
    // shipped code.
    EXPECT_EQ(LogoDraws().size(), 2u);  // one a frame
    EXPECT_TRUE(headless::State().records.errors.empty());
}

TEST_F(AboutLogo, ABrokenSourceDrawsNothingAndIsTriedEveryFrame) {
    TheAboutAssets().logoSource = "float4 main( {";
    app->RenderFrame();
    EXPECT_TRUE(ide().about.sceneBuilt);
    // The scene counts as built even though the compile failed. It has no pipeline and no texture
    // id.
    EXPECT_FALSE(ide().about.logoScene.pipelineState);
    EXPECT_EQ(ide().about.logoTextureId, 0u);
    // The draw count before the fix, compared after the next frame.
    const std::uint64_t draws = headless::State().records.drawCount;
    // Fixed on disk is not enough (the scene keeps its code); fixed in the
    // scene, the next frame compiles and draws.
    ide().about.logoScene.code =
        "float4 main(float2 fragCoord, float2 iResolution, float iTime) { return float4(1, 0, 0, 1); }";
    app->RenderFrame();
    EXPECT_TRUE(ide().about.logoScene.pipelineState);
    EXPECT_GT(headless::State().records.drawCount, draws);
    EXPECT_NE(ide().about.logoTextureId, 0u);
    EXPECT_TRUE(headless::State().records.errors.empty());
}

}  // namespace
