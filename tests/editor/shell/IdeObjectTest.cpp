// The IDE object: its defaults, the default project with and without scene
// presets, the workspace rules and the folder chooser, stored paths, fonts
// at two DPI scales and with missing files, and its descriptor heap.
#include "IdeTestSupport.h"

#include "core/PathText.h"
#include "editor/shadereditor/PresetLibrary.h"
#include "editor/shell/IdeFonts.h"
#include "graphics/CommandContext.h"
#include "graphics/GpuDevice.h"
#include "graphics/SwapChain.h"
#include "platform/ImGuiCompat.h"

namespace {

using namespace ide_testing;
using Quorvalin::QuorvalinIDE;
using testing_support::ReadFile;
using testing_support::ScopedEnvironment;
using testing_support::WriteFile;

// folders is declared before ide so it is destroyed after it, and its "workspace" path is where
// the default project's preset is seeded and read back.
TEST(IdeObject, StartsWithTheDefaultsOfANewProject) {
    IdeFolders folders;
    QuorvalinIDE ide;
    EXPECT_EQ(ide.view.mode, 0);
    EXPECT_TRUE(ide.previewFlags.vsync);
    EXPECT_FALSE(ide.editorState.statsOverlayShown);
    EXPECT_FALSE(ide.console.keyHistoryOn);
    EXPECT_EQ(ide.editorState.codeFontSizeIndex, 3);
    EXPECT_EQ(ide.theme.activeName, "Voltwave");
    EXPECT_EQ(ide.identity.demoTitle, "Untitled Demo");
    EXPECT_TRUE(ide.identity.currentProjectPath.empty());
    EXPECT_EQ(ide.GetProjectDisplayName(), "untitled");
    EXPECT_EQ(ide.transport.bpm, 140.0f);
    EXPECT_EQ(ide.transition.pendingScene, -2);
    EXPECT_EQ(ide.videoExport.width, 1280);
    EXPECT_EQ(ide.tutorials.previewWidth, 512u);
    EXPECT_EQ(ide.build.buildTarget, 1);
    EXPECT_EQ(ide.build.buildSizeTarget, 1);
    // The shipped hello_world preset, seeded into the new workspace.
    ASSERT_EQ(ide.content.scenes.size(), 1u);
    EXPECT_EQ(ide.content.scenes[0].name, "Hello World");
    // The scene's code is compared with the seeded file, so what the IDE loaded and what it wrote
    // to the workspace match byte for byte.
    EXPECT_EQ(ide.content.scenes[0].code,
              ReadFile(folders.Path("workspace") / "presets" / "scenes" / "hello_world.hlsl"));
    EXPECT_FALSE(ide.content.scenes[0].code.empty());
    EXPECT_EQ(ide.content.selectedScene, 0);
    EXPECT_EQ(ide.content.track.name, "Main Track");
    EXPECT_EQ(ide.content.track.bpm, 120.0f);
    EXPECT_EQ(ide.content.track.len, 512);
    ASSERT_EQ(ide.content.track.rows.size(), 1u);
    const TrackEntry& row = ide.content.track.rows[0];
    EXPECT_EQ(row.id, 0);
    EXPECT_EQ(row.scene, 0);
    EXPECT_TRUE(row.transStem.empty());
    EXPECT_EQ(row.music, -1);
    EXPECT_EQ(row.oneshot, -1);
    EXPECT_FALSE(row.stop);
}

TEST(IdeObject, TheDefaultSceneComesFromTheScenePresets) {
    IdeFolders folders;
    QuorvalinIDE ide;
    struct Case {
        std::vector<PresetEntry> presets;
        const char* name;
        const char* code;
    };
    // The preset stem "hello_world" is picked wherever it sits in the list, and the match is
    // case-sensitive, so "Hello_World" falls back to the first entry. A first entry with empty
    // code, or an empty list, gives "Empty Scene" with no code.
    const Case cases[] = {
        {{{"Plasma", "p()", "", "plasma"}, {"Hello!", "hw()", "", "hello_world"}}, "Hello World", "hw()"},
        {{{"Plasma", "p()", "", "plasma"}, {"Hello!", "hw()", "", "Hello_World"}}, "Plasma", "p()"},
        {{{"Blank", "", "", "blank"}, {"Plasma", "p()", "", "plasma"}}, "Empty Scene", ""},
        {{}, "Empty Scene", ""},
    };
    // This is a reference to the shared library's scene entries, so each case replaces them in
    // place. They are cleared at the end so later tests do not see these entries.
    std::vector<PresetEntry>& scenePresets = ThePresetLibrary().Category(PresetLibrary::kScenes).entries;
    for (const Case& c : cases) {
        scenePresets = c.presets;
        // The scenes are cleared so that AddDefaultScene's scene is the only one, and the size
        // check covers it alone.
        ide.content.scenes.clear();
        ide.AddDefaultScene();
        ASSERT_EQ(ide.content.scenes.size(), 1u);
        EXPECT_EQ(ide.content.scenes[0].name, c.name);
        EXPECT_EQ(ide.content.scenes[0].code, c.code);
        // AddDefaultScene also puts the scene's code into the editor text.
        EXPECT_EQ(ide.editorState.editorText, c.code);
    }
    scenePresets.clear();
}

TEST(IdeObject, TrackEntriesAreFoundOrAppended) {
    IdeFolders folders;
    QuorvalinIDE ide;
    // Row 0 already exists in the default track, so its own address is returned rather than a
    // copy. An unknown id such as 12 is appended with scene -1 and dur 1.
    EXPECT_EQ(&ide.GetOrCreateTrackEntry(0), &ide.content.track.rows[0]);
    TrackEntry& added = ide.GetOrCreateTrackEntry(12);
    EXPECT_EQ(added.id, 12);
    EXPECT_EQ(added.scene, -1);
    EXPECT_EQ(added.dur, 1.0f);
    EXPECT_TRUE(added.fullEntry);
    EXPECT_EQ(ide.content.track.rows.size(), 2u);
}

// [SECTION] Workspace --------------------------------------------------------------

TEST(Workspace, ChosenFromEnvironmentRegistryOrProfile) {
    IdeFolders folders;
    const fs::path existing = folders.Path("stored");
    fs::create_directories(existing);
    const fs::path registryFile = folders.Path("registry") / "HKCU" / "Software" / "Quorvalin" / "WorkspaceFolder";
    struct Case {
        const char* label;
        std::optional<std::string> environment;
        std::optional<std::string> registry;
        std::string expected;
        bool fromSource;
    };
    const std::string profileDefault = (folders.Path("home") / "Quorvalins").string();
    // Checked in order: the environment wins even for a folder that does not exist yet, which is
    // then created; an empty environment value counts as unset; the registry is used only when its
    // folder exists and its text is not too long, even if ".." would normalise it back; otherwise
    // the profile's Quorvalins folder is used.
    const Case cases[] = {
        {"environment, not existing", folders.Path("new ws").string(), std::nullopt, folders.Path("new ws").string(), true},
        {"empty environment", std::string(), std::nullopt, profileDefault, false},
        {"registry, dotted", std::nullopt, existing.string() + "/./", existing.string() + "/", true},
        {"registry, missing folder", std::nullopt, folders.Path("gone").string(), profileDefault, false},
        {"registry, too long", std::nullopt, existing.string() + "/" + std::string(1024, 'x') + "/..", profileDefault,
         false},
        {"nothing", std::nullopt, std::nullopt, profileDefault, false},
    };
    for (const Case& c : cases) {
        ScopedEnvironment environment("QUORVALIN_WORKSPACE", c.environment);
        // The registry file is deleted each round so a value from an earlier case cannot decide
        // this one.
        fs::remove(registryFile);
        if (c.registry) {
            WriteFile(registryFile, *c.registry);
        }
        QuorvalinIDE ide;
        // Paths are compared after lexically_normal, so "stored/./" is expected as "stored/" with
        // its trailing slash kept.
        EXPECT_EQ(ide.identity.workspaceFolder, fs::path(c.expected).lexically_normal().string()) << c.label;
        EXPECT_EQ(ide.identity.workspaceFromSource, c.fromSource) << c.label;
        // askAtStart is exactly the opposite of workspaceFromSource in every case.
        EXPECT_EQ(ide.identity.askAtStart, !c.fromSource) << c.label;
        EXPECT_TRUE(fs::is_directory(fs::path(ide.identity.workspaceFolder) / "postfx")) << c.label;
        EXPECT_EQ(ide.identity.snippetsFolder,
                  (fs::path(ide.identity.workspaceFolder) / "snippets").lexically_normal().string());
    }
}

TEST(Workspace, TheChooserRemembersAChoiceAndReloadsWhatDependsOnIt) {
    IdeFolders folders;
    QuorvalinIDE ide;
    // The reload count is shared state that outlives this IDE, so it is read as a baseline rather
    // than assumed to be zero.
    const int reloads = TheAboutAssets().reloadCount;

    platform::headless_dialogs::SetAnswers("");
    // The empty answer cancels the chooser: the folder stays the test workspace and nothing is
    // written to the console.
    ide.ChooseWorkspaceFolder();  // cancelled: nothing changes
    EXPECT_EQ(ide.identity.workspaceFolder, folders.Path("workspace").string());
    EXPECT_TRUE(ide.console.lines.empty());

    const fs::path chosen = folders.Path("chosen");
    for (int round = 0; round < 2; ++round) {  // choosing the same folder again still applies it
        platform::headless_dialogs::SetAnswers("folder=" + chosen.string());
        ide.ChooseWorkspaceFolder();
        const auto calls = platform::headless_dialogs::Calls();
        // Exactly one call per round shows that the recorded calls do not pile up across
        // SetAnswers rounds.
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].caption, "Choose Shader Workspace Folder");
        EXPECT_EQ(ide.identity.workspaceFolder, chosen.string());
        EXPECT_TRUE(ide.identity.workspaceFromSource);
        EXPECT_TRUE(fs::is_directory(chosen / "projects"));
        EXPECT_EQ(ReadFile(folders.Path("registry") / "HKCU" / "Software" / "Quorvalin" / "WorkspaceFolder"),
                  chosen.string());
        EXPECT_EQ(ide.console.lines.back(), "[workspace] Active workspace set to " + chosen.string());
    }
    // One reload for each applied choice, 2 in all; the cancelled choice reloads nothing.
    EXPECT_EQ(TheAboutAssets().reloadCount, reloads + 2);
    // The preset library moved with the workspace: its folders are seeded there.
    EXPECT_TRUE(fs::is_regular_file(chosen / "presets" / "scenes" / "hello_world.hlsl"));
    EXPECT_EQ(PresetCategoryFolder(ThePresetLibrary().Category(PresetLibrary::kScenes)),
              chosen / "presets" / "scenes");
    // One console line per applied choice; the cancel added none.
    EXPECT_EQ(ide.console.lines.size(), 2u);
}

TEST(Workspace, DisplayNameIsTheProjectFilesStem) {
    IdeFolders folders;
    QuorvalinIDE ide;
    // The name is the file's stem, so only the last extension goes ("my.demo.json" gives
    // "my.demo"). An empty path, or one ending in a slash, has no file name and gives "untitled".
    const std::pair<const char*, const char*> cases[] = {
        {"", "untitled"}, {"/p/demo.json", "demo"}, {"/p/my.demo.json", "my.demo"}, {"/p/dir/", "untitled"}};
    for (const auto& [path, name] : cases) {
        ide.identity.currentProjectPath = path;
        EXPECT_EQ(ide.GetProjectDisplayName(), name) << path;
    }
}

TEST(StoredPath, ResolvesAgainstThePrimaryBaseWhenTheFileIsThere) {
    testing_support::TempFolder folder;
    const fs::path primary = folder / "W";
    const fs::path fallback = folder / "P";
    std::string path = "assets/a.png";
    // A relative path is rebased onto the primary base only when the file exists there; otherwise
    // it goes to the fallback. Absolute paths are only normalised ("/abs/../b.png" gives
    // "/b.png"), and an empty path stays empty.
    Quorvalin::ResolveStoredPath({primary.string(), fallback.string()}, path);
    EXPECT_EQ(path, (fallback / "assets" / "a.png").string());
    WriteFile(primary / "assets" / "a.png", "x");
    path = "assets/./a.png";
    Quorvalin::ResolveStoredPath({primary.string(), fallback.string()}, path);
    EXPECT_EQ(path, (primary / "assets" / "a.png").string());
    path = "/abs/../b.png";
    Quorvalin::ResolveStoredPath({primary.string(), fallback.string()}, path);
    EXPECT_EQ(path, "/b.png");
    path.clear();
    Quorvalin::ResolveStoredPath({primary.string(), fallback.string()}, path);
    EXPECT_TRUE(path.empty());
}

// [SECTION] Fonts ----------------------------------------------------------------------

class Fonts : public ::testing::Test {
protected:
    // context_ is created by its member initialiser before this body runs, then made current so
    // every test in the fixture builds fonts into its own atlas.
    Fonts() { ImGui::SetCurrentContext(context_); }
    ~Fonts() override { ImGui::DestroyContext(context_); }

    // An application root whose font folder holds copies of the Hack font
    // under the names of `files`.
    void Provide(const fs::path& folder, std::initializer_list<const char*> files) {
        // Hack is copied under each requested name, so the loader, which looks files up by name,
        // finds real font data whatever the name.
        const fs::path hack = fs::path(QUORVALIN_IDE_PROGRAM_DIR) / "editor_assets" / "fonts" / "Hack-Regular.ttf";
        fs::create_directories(folder);
        for (const char* file : files) {
            fs::copy_file(hack, folder / file, fs::copy_options::overwrite_existing);
        }
    }
    static float Size(const ImFont* font) { return ImGuiCompat::FontOwnSize(font); }

    testing_support::TempFolder root_;
    ImGuiContext* context_ = ImGui::CreateContext();
};

TEST_F(Fonts, LoadAtTheirSizesTimesTheDpiScaleWithTheIconGlyphsMerged) {
    Provide(root_ / "editor_assets" / "fonts",
            {"OrbitronMedium-Bz9B.ttf", "Hack-Regular.ttf", "Hack-Italic.ttf", "OpenFontIcons.ttf"});
    for (float scale : {1.0f, 1.5f}) {
        // The atlas is cleared between scales so fonts built at 1.0 are not left beside those at
        // 1.5.
        ImGui::GetIO().Fonts->Clear();
        const IdeFonts fonts = Quorvalin::LoadIdeFonts(root_.path().string(), scale);
        ASSERT_TRUE(ImGui::GetIO().Fonts->Build());
        EXPECT_FLOAT_EQ(Size(fonts.interfaceFont), 12.0f * scale);
        EXPECT_EQ(fonts.interfaceFont->ConfigDataCount, 2);  // its own file and the glyphs
        // The merged glyph part is loaded at 14.64 times the scale, so 21.96 at 1.5, while the
        // interface font's own part is 12 or 18.
        EXPECT_FLOAT_EQ(fonts.interfaceFont->ConfigData[1].SizePixels, 14.64f * scale);
        EXPECT_EQ(fonts.menu->ConfigDataCount, 2);
        EXPECT_FLOAT_EQ(Size(fonts.code), 13.0f * scale);
        EXPECT_FLOAT_EQ(Size(fonts.codeBySize[4]), 17.0f * scale);
        EXPECT_FLOAT_EQ(Size(fonts.italicCode), 13.0f * scale);
        EXPECT_NE(fonts.italicCode, fonts.code);
    }
}

TEST_F(Fonts, MissingFilesGiveTheDefaultFontAndTheGlyphsStillMergeOnlyFromTheirRange) {
    // Only the glyph file, in the second place it is looked for: a copy of
    // Hack, which has glyphs far beyond the icon range and a few inside it.
    Provide(root_ / "editor_assets" / "fonts", {"OpenFontIcons.ttf", "Hack-Regular.ttf"});
    // A file that is not a font is placed under another name to show that the search looks for the
    // glyph file by name.
    WriteFile(root_ / "editor_assets" / "fonts" / "Hacked-KerX.ttf", "not a font at all");
    const auto glyphs = Quorvalin::FindIconGlyphFile(root_.path().string());
    ASSERT_TRUE(glyphs);
    EXPECT_EQ(*glyphs, (root_ / "editor_assets" / "fonts" / "OpenFontIcons.ttf").lexically_normal());
    const IdeFonts fonts = Quorvalin::LoadIdeFonts(root_.path().string(), 1.0f);
    ASSERT_TRUE(ImGui::GetIO().Fonts->Build());
    // With the brand font's file missing, brand falls back to the single-part default font, and
    // display and numeric share that same font object.
    ImFont* defaultFont = fonts.brand;
    EXPECT_EQ(defaultFont->ConfigDataCount, 1);
    EXPECT_EQ(fonts.display, defaultFont);
    EXPECT_EQ(fonts.numeric, defaultFont);
    // With the italic file missing, the italic slot reuses the code font, which was still loaded
    // from Hack-Regular.ttf.
    EXPECT_EQ(fonts.italicCode, fonts.code);  // not the default font
    EXPECT_NE(fonts.code, defaultFont);
    // The interface and menu fonts are default fonts of their own that carry
    // the glyphs, and nothing of the glyph file outside U+E000-U+E0FF.
    for (ImFont* font : {fonts.interfaceFont, fonts.menu}) {
        EXPECT_NE(font, defaultFont);
        EXPECT_EQ(font->ConfigDataCount, 2);
        EXPECT_NE(font->FindGlyphNoFallback(0xE0A0), nullptr);
        // Every glyph is either in the default font's range up to U+00FF or in U+E000 to U+E0FF,
        // so Hack's other glyphs were not merged in.
        for (const ImFontGlyph& glyph : font->Glyphs) {
            const unsigned codepoint = glyph.Codepoint;
            EXPECT_TRUE(codepoint <= 0xFF || (codepoint >= 0xE000 && codepoint <= 0xE0FF)) << std::hex << codepoint;
        }
    }
    EXPECT_NE(fonts.interfaceFont, fonts.menu);

    testing_support::TempFolder bare;
    // The search returns an empty optional when no glyph file exists. When both places hold one,
    // the third_party copy is preferred over editor_assets.
    EXPECT_FALSE(Quorvalin::FindIconGlyphFile(bare.path().string()));
    Provide(bare / "third_party" / "OpenFontIcons", {"OpenFontIcons.ttf"});
    Provide(bare / "editor_assets" / "fonts", {"OpenFontIcons.ttf"});
    EXPECT_EQ(*Quorvalin::FindIconGlyphFile(bare.path().string()),
              (bare / "third_party" / "OpenFontIcons" / "OpenFontIcons.ttf").lexically_normal());
}

// [SECTION] Interface system ----------------------------------------------------------

TEST(InterfaceSystem, StartsWithTheHeapTheIconAndTheDpiScale) {
    IdeFolders folders;
    IdeWindowForTest window;
    // A scale below 1.0, such as 0.75, is raised to 1.0, as the dpiScale check below shows.
    platform::headless_window::SetDpiScale(0.75f);  // below 100 %: the scale stays 1
    GpuDevice device;
    ASSERT_TRUE(device.Initialize(-1));
    CommandContext context;
    ASSERT_TRUE(context.Initialize(&device, D3D12_COMMAND_LIST_TYPE_DIRECT));
    SwapChain swapChain;
    ASSERT_TRUE(swapChain.Initialize(&device, &context, window.handle, 1920, 1080));
    {
        QuorvalinIDE ide;
        // InitializeUi fails when given no device, and the same object can then be initialised
        // again with one.
        EXPECT_FALSE(ide.InitializeUi(window.handle, nullptr, &swapChain));
        ASSERT_TRUE(ide.InitializeUi(window.handle, &device, &swapChain));
        EXPECT_EQ(ide.ui.dpiScale, 1.0f);
        const D3D12_DESCRIPTOR_HEAP_DESC heap = ide.ui.heap->GetDesc();
        EXPECT_EQ(heap.NumDescriptors, 128u);
        EXPECT_EQ(heap.Flags, D3D12_DESCRIPTOR_HEAP_FLAG_SHADER_VISIBLE);
        ASSERT_TRUE(ide.gpu.appIcon.texture);
        const UINT increment = device.device->GetDescriptorHandleIncrementSize(D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV);
        // The icon takes the heap's last slot, index 127 of 128. Its id is the heap's GPU start
        // plus 127 increments; with a 32-byte increment, for example, that is 4064 bytes past the
        // start.
        EXPECT_EQ(ide.gpu.appIcon.textureId, ide.ui.heap->GetGPUDescriptorHandleForHeapStart().ptr + 127u * increment);
        const auto info = headless::InspectResource(ide.gpu.appIcon.texture.Get());
        ASSERT_TRUE(info);
        EXPECT_EQ(info->requestedDesc.Width, 32u);
        EXPECT_TRUE(ide.gpu.compiler != nullptr);
        // ShutdownUi releases the heap and the icon texture, and the checks below show both
        // handles are empty afterwards.
        ide.ShutdownUi();
        EXPECT_FALSE(ide.ui.heap);
        EXPECT_FALSE(ide.gpu.appIcon.texture);
    }
    // The graphics objects are shut down in the reverse order of their creation, after ide's scope
    // has ended, so NothingAlive can confirm that no headless object is left.
    swapChain.Shutdown();
    context.Shutdown();
    device.Shutdown();
    EXPECT_TRUE(NothingAlive());
}

}  // namespace
