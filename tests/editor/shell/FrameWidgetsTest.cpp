// The frame's pure pieces: the compat key list, key names and chords, the
// shortcut table, icon-button and numeric-field widths, the stats overlay's
// texts and geometry, the flash colour, the dock plans and their
// rectangles, and the title bar's geometry.
#include "IdeTestSupport.h"

#include "editor/shell/DockPlan.h"
#include "editor/shell/FrameWidgets.h"
#include "editor/shell/TitleBar.h"
#include "support/ImGuiHarness.h"

#include <set>

namespace {

using ImGuiCompat::Key;
using namespace Quorvalin;
using testing_support::ImGuiHarness;

// kKeyCount is 120 and Oem102 is 119, so indices 0 to 119 cover the whole list. Every key needs a
// Win32 code from 1 to 511.
TEST(CompatKeys, TheWholeKeyboardListInOrderWithNamesAndCodesBelow512) {
    ASSERT_EQ(ImGuiCompat::kKeyCount, 120u);
    const std::pair<Key, const char*> samples[] = {
        {Key::Tab, "Tab"},           {Key::LeftSuper, "LeftSuper"}, {Key::Menu, "Menu"},
        {Key::Key0, "0"},            {Key::A, "A"},                 {Key::F24, "F24"},
        {Key::Apostrophe, "Apostrophe"}, {Key::Keypad0, "Keypad0"}, {Key::KeypadEnter, "KeypadEnter"},
        {Key::Oem102, "Oem102"},
    };
    for (const auto& [key, name] : samples) {
        EXPECT_STREQ(ImGuiCompat::KeyName(key), name);
    }
    EXPECT_EQ(static_cast<int>(Key::Oem102), 119);
    std::set<int> codes;
    for (std::size_t i = 0; i < ImGuiCompat::kKeyCount; ++i) {
        const Key key = static_cast<Key>(i);
        const int code = ImGuiCompat::detail::Win32KeyCode(key);
        EXPECT_GT(code, 0);
        EXPECT_LT(code, 512);
        // Some keys borrow another key's code, as KeypadEnter does Enter's below, so uniqueness is
        // checked only for keys with their own code.
        if (ImGuiCompat::KeyHasOwnCode(key)) {
            EXPECT_TRUE(codes.insert(code).second) << ImGuiCompat::KeyName(key);
        }
    }
    // The Super keys map to the Win32 virtual keys for the left and right Windows keys.
    EXPECT_EQ(ImGuiCompat::detail::Win32KeyCode(Key::LeftSuper), 0x5B);
    EXPECT_EQ(ImGuiCompat::detail::Win32KeyCode(Key::RightSuper), 0x5C);
}

// Pressing Oem102 and RightSuper must show exactly two pressed keys over the whole list, and the
// super modifier held.
TEST(CompatKeys, EveryKeyCanBeTestedOnThisReleaseWithoutAnAssert) {
    ImGuiHarness harness;
    harness.Press(Key::Oem102);
    harness.Press(Key::RightSuper);
    int pressed = 0;
    harness.Frame([&] {
        for (std::size_t i = 0; i < ImGuiCompat::kKeyCount; ++i) {
            pressed += ImGuiCompat::IsKeyPressed(static_cast<Key>(i), false) ? 1 : 0;
        }
        EXPECT_TRUE(ImGuiCompat::HeldModifiers().super);
    });
    EXPECT_EQ(pressed, 2);

    // Enter down and KeypadEnter up in the same frame still leave Enter down.
    ImGuiCompat::PostKey(Key::Enter, true);
    ImGuiCompat::PostKey(Key::KeypadEnter, false);  // shares Enter's code on releases without its own
    harness.Frame([] { EXPECT_TRUE(ImGuiCompat::IsKeyDown(Key::Enter)); });
}

// Left and right modifier keys display as the plain modifier name, and KeypadEnter as "Numpad
// Enter". The others shown keep their key name.
TEST(KeyText, DisplayNamesAndChords) {
    const std::pair<Key, const char*> names[] = {
        {Key::Tab, "Tab"},      {Key::Backspace, "Backspace"}, {Key::Space, "Space"},
        {Key::Enter, "Enter"},  {Key::RightCtrl, "Ctrl"},      {Key::LeftShift, "Shift"},
        {Key::RightAlt, "Alt"}, {Key::LeftSuper, "Super"},     {Key::KeypadEnter, "Numpad Enter"},
        {Key::LeftArrow, "LeftArrow"}, {Key::Keypad0, "Keypad0"}, {Key::Apostrophe, "Apostrophe"},
    };
    for (const auto& [key, text] : names) {
        EXPECT_EQ(KeyDisplayName(key), text);
    }
    const ImGuiCompat::Modifiers all{true, true, true, true};
    // Modifiers are listed as ctrl, shift, alt, super and joined in that order with '+'. A
    // modifier key alone gives just its own name, and Count gives an empty string.
    EXPECT_EQ(KeyChordText(Key::A, all), "Ctrl+Shift+Alt+Super+A");
    EXPECT_EQ(KeyChordText(Key::A, {false, true, false, false}), "Shift+A");
    EXPECT_EQ(KeyChordText(Key::LeftShift, all), "Shift");
    EXPECT_EQ(KeyChordText(Key::Count, all), "");
}

TEST(Shortcuts, TheTableDecidesByModifiers) {
    struct Case {
        Key key;
        ImGuiCompat::Modifiers held;
        std::vector<Shortcut> fired;
    };
    // The modifier set must match exactly. Ctrl+Shift+S saves; Ctrl+Alt+S and a lone Shift with K
    // fire nothing.
    const Case cases[] = {
        {Key::S, {true, true, false, false}, {Shortcut::SaveProject}},   // Ctrl+Shift+S saves
        {Key::S, {true, false, true, false}, {}},                        // Ctrl+Alt+S does not
        {Key::O, {true, true, false, false}, {Shortcut::OpenProject}},
        {Key::O, {true, false, false, true}, {}},
        {Key::F, {true, false, true, false}, {}},
        {Key::V, {true, true, true, true}, {Shortcut::ToggleVsync}},
        {Key::D, {false, false, true, false}, {Shortcut::ToggleStats}},
        {Key::K, {true, true, true, false}, {Shortcut::ToggleKeyHistory}},
        {Key::K, {false, true, false, false}, {}},
    };
    for (const Case& c : cases) {
        // The predicate stands in for the pressed-key query, reporting only the case's key as
        // pressed.
        EXPECT_EQ(TriggeredShortcuts(c.held, [&c](Key key) { return key == c.key; }), c.fired)
            << ImGuiCompat::KeyName(c.key);
    }
}

TEST(Shortcuts, StillFireWhileATextFieldHasTheKeyboard) {
    ImGuiHarness harness;
    char text[32] = "";
    // Two frames with a focus request leave the text field holding the keyboard before the chord
    // is pressed.
    harness.Frames(2, [&] {
        ImGui::SetKeyboardFocusHere();
        ImGui::InputText("##field", text, sizeof text);
    });
    harness.Press(Key::S, testing_support::kCtrlShift);
    std::vector<Shortcut> fired;
    harness.Frame([&] {
        ImGui::InputText("##field", text, sizeof text);
        EXPECT_TRUE(ImGui::GetIO().WantTextInput);
        fired = TriggeredShortcuts(ImGuiCompat::HeldModifiers(),
                                   [](Key key) { return ImGuiCompat::IsKeyPressed(key, false); });
    });
    EXPECT_EQ(fired, std::vector<Shortcut>{Shortcut::SaveProject});
}

TEST(Widgets, IconButtonAndNumericFieldWidths) {
    ide_testing::IdeFolders folders;
    ImGuiHarness harness;
    QuorvalinIDE ide;
    harness.Frame([&] {
        const ImGuiStyle& style = ImGui::GetStyle();
        const float iconWidth = ImGui::CalcTextSize("A").x;
        // The icon cell is padding, icon and padding; the button's frame padding surrounds that
        // cell. A null or empty label adds nothing.
        const float bare = 2.0f * style.FramePadding.x + (2.0f * style.FramePadding.x + iconWidth);
        EXPECT_FLOAT_EQ(PanelIconButtonContentWidth('A', nullptr), bare);
        EXPECT_FLOAT_EQ(PanelIconButtonContentWidth('A', ""), bare);
        // A label adds ItemInnerSpacing plus its text width.
        EXPECT_FLOAT_EQ(PanelIconButtonContentWidth('A', "Go"),
                        bare + style.ItemInnerSpacing.x + ImGui::CalcTextSize("Go").x);
        ImGui::SetNextItemWidth(10.0f);
        ImGui::PushItemWidth(10.0f);
        // A zero size ignores the 10 px item width and uses the content width at frame height; an
        // explicit 200x30 is used as given.
        PanelIconButton("small", 'A', "Go", nullptr, ImVec2(0, 0));
        EXPECT_FLOAT_EQ(ImGui::GetItemRectSize().x, PanelIconButtonContentWidth('A', "Go"));
        EXPECT_FLOAT_EQ(ImGui::GetItemRectSize().y, ImGui::GetFrameHeight());
        PanelIconButton("wide", 'A', nullptr, nullptr, ImVec2(200, 30));
        EXPECT_FLOAT_EQ(ImGui::GetItemRectSize().x, 200.0f);
        EXPECT_FLOAT_EQ(ImGui::GetItemRectSize().y, 30.0f);
        ImGui::PopItemWidth();

        // The field is never narrower than padding plus the width of "000.0". A larger request
        // such as 1000 is kept.
        const float minimum = 2.0f * style.FramePadding.x + ImGui::CalcTextSize("000.0").x;
        EXPECT_FLOAT_EQ(ide.NumericFieldWidth(0.0f), minimum);
        EXPECT_FLOAT_EQ(ide.NumericFieldWidth(1000.0f), 1000.0f);
        EXPECT_FLOAT_EQ(ide.NumericFieldWidth(1.0f), minimum);
    });
}

TEST(StatsOverlay, TextsRowsBarAndColours) {
    ImGuiHarness harness;
    const ThemeColors theme;
    const OverlayLayout layout = MakeOverlayLayout(1.0f, theme);
    StatsRecord stats;
    stats.modeName = "PostFX";
    stats.fps = 60.0f;
    stats.frameMilliseconds = 1000.0f / 60.0f;
    stats.previewWidth = 1280;
    stats.previewHeight = 720;
    stats.postFx = true;
    stats.activeCompute = 2;
    EXPECT_EQ(StatsOverlayLines(stats),
              (std::vector<std::string>{"FPS: 60.0", "Frame: 16.67 ms", "Preview: 1280x720", "Mode: PostFX",
                                        "Compute: 2 active", "Alt+D stats | Alt+V vsync"}));
    EXPECT_EQ(StatsOverlayBarLabel(stats), "VRAM 0.0%  (0.00 / 0.00 GB)");
    // 69.9% is still ok, 85% is warn, and 95% is critical.
    EXPECT_EQ(VramBarColor(layout, 69.9), layout.vramOk);
    EXPECT_EQ(VramBarColor(layout, 85.0), layout.vramWarn);
    EXPECT_EQ(VramBarColor(layout, 95.0), layout.vramCritical);

    for (const bool postFx : {false, true}) {
        stats.postFx = postFx;
        stats.usedPercent = 85.0;
        ImDrawList* list = nullptr;
        float lineStep = 0.0f;
        harness.Frame([&] {
            list = ImGui::GetWindowDrawList();
            lineStep = ImGui::GetTextLineHeight() + ImGui::GetStyle().ItemSpacing.y;
            DrawStatsOverlay(list, ImVec2(10, 10), stats, layout, IM_COL32_WHITE);
        });
        const ImDrawList* drawn = ImGuiHarness::DrawListOf("Harness");
        ASSERT_NE(drawn, nullptr);
        // The drawn panel has one more row with PostFX on than with it off.
        const float rows = postFx ? 7.0f : 6.0f;
        const auto panel = ImGuiHarness::BoundsOfColor(*drawn, layout.background);
        // Filled shapes keep half a pixel inside their edges for the anti-aliased fringe.
        EXPECT_NEAR(panel.max.y - panel.min.y, rows * lineStep + 12.0f + 14.0f + 6.0f - 1.0f, 0.01f);
        EXPECT_NEAR(panel.max.x - panel.min.x, 319.0f, 0.01f);
        const auto filled = ImGuiHarness::BoundsOfColor(*drawn, layout.vramWarn);
        // An 85% bar across 320 - 16 = 304 px fills 258.4 px, which measures 257.4 after the
        // insets. Its bottom sits 6 px above the panel's.
        EXPECT_NEAR(filled.max.x - filled.min.x, 0.85f * (320.0f - 16.0f) - 1.0f, 0.01f);
        EXPECT_NEAR(filled.max.y, panel.max.y - 6.0f, 0.01f);
    }
    stats.usedPercent = 0.0;
    harness.Frame([&] { DrawStatsOverlay(ImGui::GetWindowDrawList(), ImVec2(10, 10), stats, layout, 0); });
    // At 0% nothing is drawn in the ok colour.
    EXPECT_EQ(ImGuiHarness::BoundsOfColor(*ImGuiHarness::DrawListOf("Harness"), layout.vramOk).count, 0);
}

TEST(ModeFlash, ColourPerModeAndAlphaFromTheTimeLeft) {
    const auto flash = [](int mode, float left) { return ImGui::ColorConvertU32ToFloat4(ModeFlashColor(mode, left)); };
    EXPECT_NEAR(flash(0, 0.25f).x, 0.2f, 0.01f);
    EXPECT_NEAR(flash(1, 0.25f).y, 0.75f, 0.01f);
    EXPECT_NEAR(flash(2, 0.25f).x, 1.0f, 0.01f);
    EXPECT_NEAR(flash(7, 0.25f).z, 0.75f, 0.01f);
    // Alpha is 1.4 times the time left: 0.25 gives 0.35 and 0.1 gives 0.14.
    EXPECT_NEAR(flash(0, 0.25f).w, 0.35f, 0.01f);
    EXPECT_NEAR(flash(0, 0.1f).w, 0.14f, 0.01f);
}

TEST(DockPlans, EachModesSplitsAndTabsAsData) {
    const DockPlan& scene = DockPlanForMode(1);
    // Mode 9 returns the very same plan object as mode 1.
    EXPECT_EQ(&DockPlanForMode(9), &scene);
    ASSERT_EQ(scene.splits.size(), 5u);
    EXPECT_EQ(scene.splits[0].direction, DockDirection::Up);
    EXPECT_FLOAT_EQ(scene.splits[0].ratio, 0.08f);
    EXPECT_EQ(scene.splits[2].direction, DockDirection::Right);
    EXPECT_FLOAT_EQ(scene.splits[2].ratio, 0.27f);
    std::vector<std::vector<std::string>> tabs;
    for (const DockPlanNode& node : scene.docked) {
        // Only nodes holding more than one title are tab groups.
        if (node.titles.size() > 1) tabs.push_back(node.titles);
    }
    EXPECT_EQ(tabs, (std::vector<std::vector<std::string>>{
                        {"Diagnostics", "Scene: Textures & Channels"},
                        {"Scene: Snippets", "Scene: Post Stack", "Palette Generator"}}));
    EXPECT_EQ(DockPlanForMode(0).splits.size(), 6u);
    EXPECT_EQ(DockPlanForMode(2).docked.size(), 7u);
}

TEST(DockPlans, NodeRectanglesRoundTheSideDownAndLeaveNoGap) {
    const DockRect region{4, 60, 1912, 960};
    const std::vector<PlacedWindow> demo = PlaceDockPlan(DockPlanForMode(0), region);
    auto find = [&demo](const char* title) {
        for (const PlacedWindow& w : demo) {
            if (w.title == title) return w.rect;
        }
        ADD_FAILURE() << title;
        return DockRect{};
    };
    // The top band takes floor(0.08 x 960) = 76 of 76.8. That leaves 884 from y 136, and the left
    // column takes 0.25 of 1912 = 478.
    EXPECT_EQ(find("Transport"), (DockRect{4, 60, 1912, 76}));           // floor(0.08 x 960)
    EXPECT_EQ(find("Demo: Playlist"), (DockRect{482, 136, 1434, 442}));  // left 0.25: 478; up 0.5 of 884
    EXPECT_EQ(find("Preview"), (DockRect{482, 578, 1434, 442}));
    // The heights 119 + 178 + 296 + 291 add up to exactly 884, so the left column has no gap.
    EXPECT_EQ(find("Demo: Runtime Log"), (DockRect{4, 136 + 593, 478, 291}));  // down floor(0.33 x 884)
    EXPECT_EQ(find("Audio Library"), (DockRect{4, 433, 478, 296}));
    EXPECT_EQ(find("Demo: Metadata"), (DockRect{4, 255, 478, 178}));
    EXPECT_EQ(find("Demo: Scene Library"), (DockRect{4, 136, 478, 119}));

    std::vector<std::pair<std::string, DockRect>> lower;
    for (const PlacedWindow& w : PlaceDockPlan(DockPlanForMode(1), DockRect{0, 0, 100, 100})) {
        // The left column below the 8 px band (floor of 0.08 x 100) in mode 1. Its heights 36 + 18
        // + 19 + 19 fill the remaining 92.
        if (w.rect.x == 0 && w.rect.y >= 8) {
            lower.emplace_back(w.title, w.rect);
        }
    }
    EXPECT_EQ(lower, (std::vector<std::pair<std::string, DockRect>>{
                         {"Scene: Library", {0, 8, 24, 36}},
                         {"Scene: Snippets", {0, 44, 24, 18}},
                         {"Scene: Post Stack", {0, 62, 24, 19}},
                         {"Palette Generator", {0, 81, 24, 19}}}));
}

TEST(TitleBar, GeometryAtTwoDpiScales) {
    const TitleBarGeometry one = ComputeTitleBarGeometry(ImVec2(0, 0), ImVec2(1920, 1080), 1.0f, 12.0f);
    // At scale 1 with a 12 px font the band is 22. The button side is the band less 8 x scale, and
    // buttonTop is (22 - 14) / 2.
    EXPECT_FLOAT_EQ(one.bandHeight, 22.0f);
    EXPECT_FLOAT_EQ(one.buttonSide, 14.0f);
    EXPECT_FLOAT_EQ(one.buttonTop, 4.0f);
    EXPECT_FLOAT_EQ(one.closeLeft, 1920.0f - 3.0f - 14.0f);
    // Close sits 3 x scale from the right edge, and minimise a 4 px gap and one button further
    // left.
    EXPECT_FLOAT_EQ(one.minimiseLeft, 1920.0f - 3.0f - 14.0f - 4.0f - 14.0f);
    EXPECT_FLOAT_EQ(one.iconSide, 16.0f);
    EXPECT_FLOAT_EQ(one.iconPosition.y, 3.0f);
    const TitleBarGeometry big = ComputeTitleBarGeometry(ImVec2(0, 0), ImVec2(1920, 1080), 1.5f, 18.0f);
    // At 1.5 with an 18 px font, the band is 33 and the side 33 - 12 = 21; the icon's left edge is
    // 3 x 1.5.
    EXPECT_FLOAT_EQ(big.bandHeight, 33.0f);
    EXPECT_FLOAT_EQ(big.buttonSide, 21.0f);
    EXPECT_FLOAT_EQ(big.closeLeft, 1920.0f - 4.5f - 21.0f);
    EXPECT_FLOAT_EQ(big.iconPosition.x, 4.5f);
    // A 2 px font still gives a 14 px band, not 2 + 10.
    EXPECT_FLOAT_EQ(ComputeTitleBarGeometry(ImVec2(0, 0), ImVec2(100, 100), 1.0f, 2.0f).bandHeight, 14.0f);
    const ImVec2 title = TitleTextPosition(ImVec2(0, 0), ImVec2(1920, 1080), 22.0f, ImVec2(101, 13));
    // (1920 - 101) / 2 = 909.5 lands on 909; (22 - 13) / 2 = 4.5 lands on 5.
    EXPECT_FLOAT_EQ(title.x, 909.0f);
    EXPECT_FLOAT_EQ(title.y, 5.0f);
}

// One code point for each UTF-8 length from one to four bytes.
TEST(Utf8, CodePointsOfEachLength) {
    EXPECT_EQ(CodepointToUtf8('A'), "A");
    EXPECT_EQ(CodepointToUtf8(0xE9), "\xC3\xA9");
    EXPECT_EQ(CodepointToUtf8(0xE0FA), "\xEE\x83\xBA");
    EXPECT_EQ(CodepointToUtf8(0x1F600), "\xF0\x9F\x98\x80");
}

}  // namespace

namespace {

TEST(TitleBar, CloseCrossButtonColoursAndTheTitleFallsBackToTheProjectName) {
    ide_testing::IdeFolders folders;
    ImGuiHarness harness;
    QuorvalinIDE ide;
    const ThemeColors& colors = ide.theme.active;
    harness.Frame([&] {
        const TitleBarContext context{ide, ImGui::GetWindowDrawList()};
        // The same close glyph is drawn twice: plain at x 100 and in its active state at x 200.
        DrawTitleBarButton(context, 100, 100, 20, kCloseGlyph, false);
        DrawTitleBarButton(context, 200, 100, 20, kCloseGlyph, true);
    });
    const ImDrawList& list = *ImGuiHarness::DrawListOf("Harness");
    // The cross runs from the first button's inset (100 + 5.6) to the second button's far inset
    // (200 + 20 - 5.6).
    const auto cross = ImGuiHarness::BoundsOfColor(list, PackedColor(colors.ButtonIconColor), 0, 150);
    // Inset max(0.28 x 20, 3) = 5.6, stroke 1.6 wide.
    EXPECT_NEAR(cross.min.x, 105.6f, 0.8f);  // the stroke's solid core
    EXPECT_NEAR(cross.max.x, 214.4f, 0.8f);
    EXPECT_GT(ImGuiHarness::BoundsOfColor(list, PackedColor(colors.ButtonBackgroundColor)).count, 0);
    // Only the active button, the one at x 200, fills with the active panel background.
    EXPECT_GT(ImGuiHarness::BoundsOfColor(list, PackedColor(colors.ActivePanelBackground)).min.x, 199.0f);

    // An empty demo title falls back to "untitled", which is 8 glyph quads; "AB" gives 2.
    for (const auto& [title, glyphs] : {std::pair<std::string, std::size_t>{"", 8}, {"AB", 2}}) {
        ide.identity.demoTitle = title;
        float width = 0.0f;
        harness.Frame([&] {
            ide.DrawTitleBar();
            width = ImGui::CalcTextSize(title.empty() ? "untitled" : title.c_str()).x;
        });
        const auto quads = ImGuiHarness::QuadsOfColor(*ImGuiHarness::DrawListOf("Harness"),
                                                      PackedColor(colors.PanelTitleFontColor));
        ASSERT_EQ(quads.size(), glyphs) << title;
        // The title is centred on the display width, starting at the floored half of the free
        // space.
        EXPECT_GE(quads.front().min.x, std::floor((ImGuiHarness::kDisplayWidth - width) / 2.0f));
        EXPECT_LE(quads.back().max.x, std::floor((ImGuiHarness::kDisplayWidth - width) / 2.0f) + width);
    }
}

}  // namespace
