// The theme's background image: the tile arithmetic, where the file is found,
// when it is (re)loaded, its view in heap slot 126, and a texture replaced
// during a frame living until that frame's GPU work is done.
#include "IdeTestSupport.h"

#include "core/PathText.h"
#include "editor/shell/ThemeBackground.h"
#include "graphics/GpuDevice.h"
#include "platform/ImGuiCompat.h"
#include "platform/FileSystem.h"

#include <optional>

namespace {

using namespace ide_testing;
using Quorvalin::BackgroundTile;
using Quorvalin::BackgroundTiles;

// Tiles repeat at native size from the origin, and the last column and row are cut, with texture
// coordinates cut to match. 250 by 120 in 100-pixel tiles gives three columns, the last 50 wide
// with u 0.5, and two rows, the last 20 high with v 0.2. A zero tile size or a zero area gives no
// tiles.
TEST(ThemeBackgroundTiles, RepeatAtNativeSizeAndCutTheLastRowAndColumn) {
    const std::vector<BackgroundTile> tiles = BackgroundTiles(0, 0, 250, 120, 100, 100);
    const std::vector<BackgroundTile> expected = {
        {0, 0, 100, 100, 1, 1},     {100, 0, 200, 100, 1, 1},     {200, 0, 250, 100, 0.5f, 1},
        {0, 100, 100, 120, 1, 0.2f}, {100, 100, 200, 120, 1, 0.2f}, {200, 100, 250, 120, 0.5f, 0.2f},
    };
    EXPECT_EQ(tiles, expected);
    const std::vector<BackgroundTile> offset = BackgroundTiles(10, 20, 100, 100, 100, 100);
    EXPECT_EQ(offset, (std::vector<BackgroundTile>{{10, 20, 110, 120, 1, 1}}));
    EXPECT_TRUE(BackgroundTiles(0, 0, 250, 120, 0, 100).empty());
    EXPECT_TRUE(BackgroundTiles(0, 0, 0, 120, 100, 100).empty());
}

// A relative path is joined to the root and normalized, so "themes/../themes" collapses. An
// absolute path is kept apart from dropping "." segments. Both come back with the platform's
// separators.
TEST(ThemeBackgroundTiles, RelativePathsResolveFromTheRoot) {
    namespace fs = std::filesystem;
    const std::string root = PathToUtf8(fs::path("/app") / "bin");
    EXPECT_EQ(Quorvalin::ResolveBackgroundImagePath("editor_assets/themes/../themes/a.ppm", root),
              PathToUtf8(fs::path("/app/bin/editor_assets/themes/a.ppm").make_preferred()));
    EXPECT_EQ(Quorvalin::ResolveBackgroundImagePath("/elsewhere/./b.png", root),
              PathToUtf8(fs::path("/elsewhere/b.png").make_preferred()));
}

// Each test starts a full app on a 1920 by 1080 test window and publishes it through g_app. The
// application root points at a temporary folder with a space in its name, holding a copy of
// galaxy_tile.ppm. Members are initialized in declaration order, so folders must precede root,
// which is built from it.
class BackgroundInApp : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(app->Initialize(window.handle, 1920, 1080));
        Quorvalin::g_app = app.get();
        ide().identity.applicationRoot = PathToUtf8(root);
        fs::create_directories(root / "editor_assets" / "themes");
        fs::copy_file(fs::path(QUORVALIN_IDE_PROGRAM_DIR) / "editor_assets" / "themes" / "galaxy_tile.ppm",
                      root / "editor_assets" / "themes" / "galaxy_tile.ppm");
    }
    void TearDown() override {
        Quorvalin::g_app = nullptr;
        app->Shutdown();
        app.reset();
    }
    Quorvalin::QuorvalinIDE& ide() { return *app->ide; }
    // Sets the image and loads it at once, without waiting for a frame.
    void Choose(const std::string& image) {
        ide().theme.active.BackgroundImage = image;
        ide().LoadThemeBackgroundImage();
    }

    IdeFolders folders;
    IdeWindowForTest window;
    std::unique_ptr<Quorvalin::QuorvalinApp> app = std::make_unique<Quorvalin::QuorvalinApp>();
    fs::path root = folders.Path("app root");
};

// The current folder points elsewhere while the theme is applied, so the relative Galaxy path must
// be resolved from the application root. The view's handle is the heap start plus 126 times the
// device's CBV/SRV/UAV increment.
TEST_F(BackgroundInApp, GalaxyIsFoundUnderTheRootWithAnotherCurrentFolderAndViewedInSlot126) {
    std::optional<testing_support::ScopedCurrentFolder> elsewhere(std::in_place, folders.Path("tmp"));
    for (const UiTheme& entry : ide().theme.themes) {
        if (entry.name == "Galaxy") {
            ide().theme.active = entry.colors;
        }
    }
    ide().ApplyTheme();
    elsewhere.reset();
    const ThemeState& t = ide().theme;
    ASSERT_TRUE(t.backgroundTexture);
    EXPECT_EQ(t.backgroundWidth, 64);
    EXPECT_EQ(t.backgroundHeight, 64);
    EXPECT_EQ(t.backgroundPath, PathToUtf8(root / "editor_assets" / "themes" / "galaxy_tile.ppm"));
    const UINT increment = app->device->device->GetDescriptorHandleIncrementSize(
        D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV);
    EXPECT_EQ(t.backgroundTextureId,
              ide().ui.heap->GetGPUDescriptorHandleForHeapStart().ptr + 126ull * increment);
    const auto view = headless::InspectDescriptor(D3D12_GPU_DESCRIPTOR_HANDLE{t.backgroundTextureId});
    ASSERT_TRUE(view.has_value());
    EXPECT_EQ(view->kind, headless::DescriptorKind::ShaderResourceView);
    EXPECT_EQ(view->resource, t.backgroundTexture.Get());
    EXPECT_EQ(view->format, DXGI_FORMAT_R8G8B8A8_UNORM);
    EXPECT_EQ(view->viewDimension, static_cast<UINT>(D3D12_SRV_DIMENSION_TEXTURE2D));
}

// Three spellings of one resolved path keep the first texture and queue no release. A missing file
// clears the texture, id and path; with the path cleared, the next load tries again and finds the
// copied file. A file that does not decode, or an empty path, leaves no texture.
TEST_F(BackgroundInApp, LoadsOnlyWhenTheResolvedPathChangesAndRetriesAMissingFile) {
    const ThemeState& t = ide().theme;
    Choose("editor_assets/themes/galaxy_tile.ppm");
    ID3D12Resource* first = t.backgroundTexture.Get();
    ASSERT_NE(first, nullptr);
    Choose(PathToUtf8(root / "editor_assets" / "themes" / "galaxy_tile.ppm"));
    Choose("editor_assets/./themes/galaxy_tile.ppm");
    EXPECT_EQ(t.backgroundTexture.Get(), first);
    EXPECT_TRUE(ide().deferredReleases.empty());

    Choose("editor_assets/themes/missing.ppm");
    EXPECT_FALSE(t.backgroundTexture);
    EXPECT_EQ(t.backgroundTextureId, 0u);
    EXPECT_TRUE(t.backgroundPath.empty());
    fs::copy_file(root / "editor_assets" / "themes" / "galaxy_tile.ppm",
                  root / "editor_assets" / "themes" / "missing.ppm");
    ide().LoadThemeBackgroundImage();  // the next frame tries again
    EXPECT_TRUE(t.backgroundTexture);

    testing_support::WriteFile(root / "broken.png", "not an image");
    Choose("broken.png");
    EXPECT_FALSE(t.backgroundTexture);
    Choose("");
    EXPECT_FALSE(t.backgroundTexture);
    EXPECT_EQ(t.backgroundWidth, 0);
}

// Dropping the background after a frame keeps the resource alive and queues it in
// deferredReleases. The next RenderFrame frees it, so one fewer resource is live, and the headless
// device records no errors.
TEST_F(BackgroundInApp, AReplacedTextureLivesUntilTheFramesGpuWorkIsDone) {
    Choose("editor_assets/themes/galaxy_tile.ppm");
    ASSERT_TRUE(ide().theme.backgroundTexture);
    app->RenderFrame();
    const int before = headless::State().live.resources;
    Choose("");  // dropped later in the frame, e.g. by the theme editor
    EXPECT_EQ(headless::State().live.resources, before);
    EXPECT_EQ(ide().deferredReleases.size(), 1u);
    app->RenderFrame();
    EXPECT_EQ(headless::State().live.resources, before - 1);
    EXPECT_TRUE(headless::State().records.errors.empty());
}

TEST_F(BackgroundInApp, TilesGoToTheBackgroundDrawList) {
    Choose("editor_assets/themes/galaxy_tile.ppm");
    ide().DrawFrame();  // the frame loads and draws the background first
    ide().EndUiFrame();
    const ImDrawData* data = ImGui::GetDrawData();
    ASSERT_NE(data, nullptr);
    // Each tile is a quad of six indices, so the count is ElemCount divided by six. 1080 / 64 is
    // 16.875, so a cut 17th row is still drawn.
    int images = 0;
    for (int i = 0; i < data->CmdListsCount; ++i) {
        for (const ImDrawCmd& command : data->CmdLists[i]->CmdBuffer) {
            if (command.TextureId == ImGuiCompat::TextureIdFromGpuHandle(ide().theme.backgroundTextureId)) {
                images += static_cast<int>(command.ElemCount / 6);
            }
        }
    }
    EXPECT_EQ(images, 30 * 17);  // 1920 x 1080 in 64-pixel tiles
}

}  // namespace
