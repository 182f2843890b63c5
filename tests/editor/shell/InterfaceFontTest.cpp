// The interface and menu typeface shipped beside the IDE (Orbitron Medium):
// the IDE loads that very file into its interface font, its default font, and
// its menu font, and the file's character map holds every character the IDE
// draws in those two fonts. What is drawn is read from the running IDE's draw
// lists: the example project open in each mode with its overlays, the windows
// of the menus, and every menu of the menu bar.
#include "IdeTestSupport.h"

#include "editor/shell/IconGlyphs.h"
#include "editor/shell/MainMenu.h"
#include "platform/ImGuiCompat.h"

#include <imgui_internal.h>
#include <stb/stb_truetype.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace ide_testing;
using Quorvalin::QuorvalinApp;

const fs::path kShippedFont =
    fs::path(QUORVALIN_IDE_PROGRAM_DIR) / "editor_assets" / "fonts" / "OrbitronMedium-Bz9B.ttf";

std::string Bytes(const fs::path& file) { return testing_support::ReadFile(file); }

// The bytes a font of the atlas was loaded from.
std::string LoadedBytes(const ImFont* font) {
    const ImFontConfig& own = font->ConfigData[0];
    return {static_cast<const char*>(own.FontData), static_cast<std::size_t>(own.FontDataSize)};
}

// Who drew what in the two fonts, read from the draw lists' glyph quads. Each
// glyph of the two fonts is known by the atlas corner its quad starts at.
// Characters a font has no glyph for are given stand-in glyphs whose texture
// corner encodes the character (ImGui would otherwise draw its fallback glyph
// for them, which cannot be told from a real '?'); characters from U+3000 on
// share one stand-in.
class DrawnText {
public:
    static constexpr unsigned kNamedUpTo = 0x3000;

    void Watch(ImFont* font) {
        const float tag = static_cast<float>(++watched_);
        font->GrowIndex(kNamedUpTo);
        ImFontGlyph missing = *font->FallbackGlyph;
        missing.Visible = 1;
        for (unsigned c = 0x20; c <= kNamedUpTo; ++c) {
            if (c < kNamedUpTo && font->IndexLookup[c] != static_cast<ImWchar>(-1)) {
                continue;
            }
            missing.Codepoint = c;
            missing.U0 = -static_cast<float>(c);
            missing.V0 = -tag;
            missing.U1 = missing.U0 - 0.5f;
            missing.V1 = missing.V0 - 0.5f;
            font->Glyphs.push_back(missing);
            if (c < kNamedUpTo) {
                font->IndexLookup[c] = static_cast<ImWchar>(font->Glyphs.Size - 1);
                font->IndexAdvanceX[c] = missing.AdvanceX;
            }
        }
        font->FallbackGlyph = &font->Glyphs.back();  // U+3000 and beyond
        for (const ImFontGlyph& glyph : font->Glyphs) {
            if (glyph.Visible) {
                glyphs_[{glyph.U0, glyph.V0}] = {glyph.Codepoint, glyph.U0 < 0.0f};
            }
        }
    }

    // The glyph quads of this frame's draw lists, in drawing order.
    void Read() {
        const ImDrawData* data = ImGui::GetDrawData();
        for (int l = 0; data != nullptr && l < data->CmdListsCount; ++l) {
            const ImDrawList& list = *data->CmdLists[l];
            const std::string owner = list._OwnerName != nullptr ? list._OwnerName : "";
            std::string text;
            const ImVector<ImDrawVert>& v = list.VtxBuffer;
            for (int i = 0; i + 3 < v.Size; ++i) {
                const auto found = glyphs_.find({v[i].uv.x, v[i].uv.y});
                if (found == glyphs_.end()) {
                    continue;
                }
                const auto [codepoint, missing] = found->second;
                (missing ? missing_ : drawn_).emplace(codepoint, owner);
                ImTextCharToUtf8(utf8_, codepoint);
                text += utf8_;
                i += 3;
            }
            seen_[owner] += text;
        }
    }

    // Character -> the first window that drew it.
    const std::map<unsigned, std::string>& Drawn() const { return drawn_; }
    const std::map<unsigned, std::string>& Missing() const { return missing_; }
    // Everything a window drew in the two fonts so far, without spaces.
    const std::map<std::string, std::string>& Seen() const { return seen_; }

private:
    int watched_ = 0;
    std::map<std::pair<float, float>, std::pair<unsigned, bool>> glyphs_;
    std::map<unsigned, std::string> drawn_;
    std::map<unsigned, std::string> missing_;
    std::map<std::string, std::string> seen_;
    char utf8_[8] = {};
};

// "U+005E '^'"; a stand-in for every character from U+3000 on.
std::string CharacterName(unsigned codepoint) {
    if (codepoint >= DrawnText::kNamedUpTo) {
        return "a character from U+3000 on";
    }
    char text[32];
    char utf8[8] = {};
    ImTextCharToUtf8(utf8, codepoint);
    std::snprintf(text, sizeof text, "U+%04X '%s'", codepoint, utf8);
    return text;
}

class ShippedInterfaceFont : public ::testing::Test {
protected:
    void SetUp() override {
        Quorvalin::g_app = app.get();
        ASSERT_TRUE(app->Initialize(window.handle, 1920, 1080));
    }
    void TearDown() override {
        if (app->initialized) {
            app->Shutdown();
        }
        Quorvalin::g_app = nullptr;
        app.reset();
    }
    Quorvalin::QuorvalinIDE& ide() { return *app->ide; }

    // One turn of the main loop, then what it drew.
    void Frame(int count = 1) {
        for (int i = 0; i < count; ++i) {
            platform::PumpedMessage message;
            while (platform::PumpMessage(message)) {
            }
            app->UpdateFrame(1.0f / 60.0f);
            app->RenderFrame();
            drawn.Read();
            for (const ImGuiWindow* shown : ImGui::GetCurrentContext()->Windows) {
                if (shown->Active && !shown->Hidden && (shown->Flags & ImGuiWindowFlags_NoTitleBar) == 0) {
                    titles.insert(shown->Name);
                }
            }
        }
    }
    void Run(const std::vector<Quorvalin::MenuItemSpec>& items, const std::string& label) {
        for (const Quorvalin::MenuItemSpec& item : items) {
            if (item.label == label) {
                item.action();
                return;
            }
        }
        ADD_FAILURE() << "no menu item " << label;
    }

    IdeFolders folders;
    IdeWindowForTest window;
    std::unique_ptr<QuorvalinApp> app = std::make_unique<QuorvalinApp>();
    DrawnText drawn;
    std::set<std::string> titles;  // of the windows shown with a title bar
};

TEST_F(ShippedInterfaceFont, IsTheIdesInterfaceDefaultAndMenuFontWithTheIconGlyphsMerged) {
    const std::string shipped = Bytes(kShippedFont);
    ASSERT_FALSE(shipped.empty()) << kShippedFont;
    stbtt_fontinfo info;
    ASSERT_TRUE(stbtt_InitFont(&info, reinterpret_cast<const unsigned char*>(shipped.data()), 0));
    EXPECT_EQ(shipped.substr(0, 4), std::string("\0\1\0\0", 4)) << "not a TrueType file";

    const IdeFonts& fonts = ide().fonts;
    EXPECT_EQ(ImGui::GetIO().FontDefault, fonts.interfaceFont);
    for (const ImFont* font : {fonts.interfaceFont, fonts.menu}) {
        SCOPED_TRACE(font == fonts.menu ? "menu font" : "interface font");
        ASSERT_EQ(font->ConfigDataCount, 2);  // the file and the icon glyphs
        EXPECT_TRUE(LoadedBytes(font) == shipped);
        EXPECT_FLOAT_EQ(ImGuiCompat::FontOwnSize(font), 12.0f);
        EXPECT_NE(font->FindGlyphNoFallback(static_cast<ImWchar>(Quorvalin::kIconPlay)), nullptr);
    }
    EXPECT_NE(fonts.interfaceFont, fonts.menu);
}

TEST_F(ShippedInterfaceFont, ItsCharacterMapHoldsEveryCharacterTheIdeDrawsInIt) {
    drawn.Watch(ide().fonts.interfaceFont);
    drawn.Watch(ide().fonts.menu);

    // The example (a copy: the interface library writes its layout file
    // beside an opened project) in each mode; in the Scene mode with its key
    // history and statistics overlays.
    const fs::path example = folders.Path("example");
    fs::copy(QUORVALIN_EXAMPLE_DIR, example, fs::copy_options::recursive);
    platform::headless_dialogs::SetAnswers("open=" + (example / "project.json").string());
    ide().OpenProject();
    ASSERT_FALSE(ide().content.scenes.empty());
    for (const char* mode : {"Demo Mode", "Scene Mode", "Post FX Mode"}) {
        Run(Quorvalin::ViewMenuItems(ide()), mode);
        Frame(3);
    }
    Run(Quorvalin::ViewMenuItems(ide()), "Scene Mode");
    ide().console.keyHistoryOn = true;
    ide().editorState.statsOverlayShown = true;
    Frame();
    platform::headless_window::PostKeyDown('A');
    Frame(3);

    // Two windows of the menus.
    Run(Quorvalin::HelpMenuItems(ide()), "About");
    Run(Quorvalin::FileMenuItems(ide()), "Build Settings...");
    ide().tutorials.lastScanTime = -1.0;  // the menu bar looks for tutorials at most once a second
    Frame(3);

    // Every menu of the menu bar (with the tutorials' one, found by now): a
    // click on the first opens it, and while a menu is open, the pointer
    // moving along the bar opens each one it passes.
    const ImGuiWindow* host = nullptr;
    for (const ImGuiWindow* candidate : ImGui::GetCurrentContext()->Windows) {
        if ((candidate->Flags & ImGuiWindowFlags_MenuBar) != 0 && candidate->Active) {
            host = candidate;
        }
    }
    ASSERT_NE(host, nullptr);
    const ImRect bar = host->MenuBarRect();
    const int barY = static_cast<int>(bar.GetCenter().y);
    platform::headless_window::PostMouseMove(static_cast<int>(bar.Min.x) + 16, barY);
    Frame();
    platform::headless_window::PostMouseButtonDown(0);
    Frame(2);
    for (int x = static_cast<int>(bar.Min.x) + 16; x < static_cast<int>(bar.Min.x) + 400; x += 4) {
        platform::headless_window::PostMouseMove(x, barY);
        Frame(2);
    }
    platform::headless_window::PostKeyDown(0x1B);  // Escape closes the menu
    Frame(2);

    // The modal windows, one at a time: the first tutorial page, then the
    // theme editor.
    ASSERT_FALSE(ide().tutorials.folders.empty());
    ASSERT_FALSE(ide().tutorials.folders[0].pages.empty());
    ide().ChooseTutorialPage(ide().tutorials.folders[0], ide().tutorials.folders[0].pages[0]);
    Frame(3);
    ide().tutorials.windowOpen = false;
    Frame(2);
    Run(Quorvalin::ThemeMenuItems(ide()), "Edit Theme...");
    Frame(5);

    // The capture saw the menus' items and the windows' titles.
    std::string everything;
    for (const auto& [owner, text] : drawn.Seen()) {
        everything += text;
    }
    const auto withoutSpaces = [](std::string text) {
        text = text.substr(0, text.find("##"));
        std::erase(text, ' ');
        return text;
    };
    for (const auto& items : {Quorvalin::FileMenuItems(ide()), Quorvalin::ViewMenuItems(ide()),
                              Quorvalin::ThemeMenuItems(ide()), Quorvalin::HelpMenuItems(ide())}) {
        for (const Quorvalin::MenuItemSpec& item : items) {
            EXPECT_NE(everything.find(withoutSpaces(item.label + item.shortcut)), std::string::npos)
                << "menu item \"" << item.label << "\" was not seen drawn";
        }
    }
    EXPECT_GT(titles.size(), 10u);
    for (const std::string& title : titles) {
        EXPECT_NE(everything.find(withoutSpaces(title)), std::string::npos)
            << "the title \"" << title << "\" was not seen drawn";
    }

    // Every character drawn is in the file's character map and was drawn
    // with its own glyph, not the fallback one.
    const std::string shipped = Bytes(kShippedFont);
    stbtt_fontinfo info;
    ASSERT_TRUE(stbtt_InitFont(&info, reinterpret_cast<const unsigned char*>(shipped.data()), 0));
    const auto mapped = [&](unsigned codepoint) {
        return stbtt_FindGlyphIndex(&info, static_cast<int>(codepoint)) != 0;
    };
    EXPECT_GT(drawn.Drawn().size(), 60u);
    for (const auto& [codepoint, owner] : drawn.Drawn()) {
        // (The icon glyphs come from a file of their own.)
        if (codepoint < Quorvalin::kIconRangeFirst || codepoint > Quorvalin::kIconRangeLast) {
            EXPECT_TRUE(mapped(codepoint)) << CharacterName(codepoint) << " drawn by " << owner;
        }
    }
    for (const auto& [codepoint, owner] : drawn.Missing()) {
        ADD_FAILURE() << CharacterName(codepoint) << " drawn by " << owner << " as the fallback glyph"
                      << (codepoint >= DrawnText::kNamedUpTo ? ""
                          : mapped(codepoint)     ? " (the file maps it, but the font's ranges leave it out)"
                                                  : " (not in the file's character map)");
    }
}

}  // namespace
