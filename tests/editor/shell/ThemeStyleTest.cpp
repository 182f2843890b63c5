// The active theme on the interface style: every row of the colour table
// (with the release's own names for renamed slots), the colours the theme
// leaves alone, opacity clamping, the IDE's metrics with DPI scaling, and the
// code editors' background alpha.
#include "IdeTestSupport.h"

#include "editor/codeeditor/CodeEditor.h"
#include "editor/shell/ThemeStyle.h"
#include "platform/ImGuiCompat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace {

using Quorvalin::ApplyThemeColorsToStyle;

// Every colour gets its own components, so a row reading the wrong field shows.
ThemeColors DistinctTheme() {
    ThemeColors theme;
    // The theme starts default-constructed, and every colour listed here is then overwritten, so
    // no row can pass by matching a default.
    ThemeColor* colors[] = {
        &theme.LinesAccentColorDim, &theme.ControlBackground, &theme.ControlFontColor, &theme.IconColor,
        &theme.ButtonIconColor, &theme.ButtonLabelColor, &theme.ButtonBackgroundColor, &theme.PanelBackground,
        &theme.WindowBackground, &theme.TrackerHeadingBackground, &theme.TrackerHeadingFontColor,
        &theme.TrackerAccentBeatBackground, &theme.TrackerAccentBeatFontColor, &theme.TrackerBeatBackground,
        &theme.TrackerBeatFontColor, &theme.LabelFontColor, &theme.PanelTitleFontColor,
        &theme.PanelTitleBackground, &theme.ActiveTabFontColor, &theme.ActiveTabBackground,
        &theme.PassiveTabFontColor, &theme.PassiveTabBackground, &theme.ActivePanelTitleColor,
        &theme.ActivePanelBackground, &theme.PassivePanelTitleColor, &theme.PassivePanelBackground,
        &theme.LogoFontColor, &theme.ConsoleFontColor, &theme.ConsoleBackground, &theme.StatusFontColor,
        &theme.PerfOverlayFontColor, &theme.PerfOverlayBackground, &theme.PerfOverlayBorder,
        &theme.PerfOverlayBarBackground, &theme.PerfOverlayBarBorder, &theme.PerfOverlayBarText,
        &theme.PerfOverlayVramOk, &theme.PerfOverlayVramWarn, &theme.PerfOverlayVramCritical,
    };
    float value = 0.01f;
    // A colour's components span only 0.006 while the start steps by 0.02, so no two colours share
    // a component; the first colour is {0.01, 0.012, 0.014, 0.016} and the second starts at 0.03.
    for (ThemeColor* color : colors) {
        *color = {value, value + 0.002f, value + 0.004f, value + 0.006f};
        value += 0.02f;
    }
    // The three opacities differ from each other, so a row that takes the wrong opacity fails even
    // when its colour is right.
    theme.ControlOpacity = 0.31f;
    theme.PanelOpacity = 0.52f;
    theme.PanelHeadingOpacity = 0.73f;
    return theme;
}

// With replaces the theme colour's alpha by an opacity, while Own keeps all four theme components;
// the table uses these to state which slots are opacity-driven.
ImVec4 With(const ThemeColor& c, float alpha) { return ImVec4(c[0], c[1], c[2], alpha); }
ImVec4 Own(const ThemeColor& c) { return ImVec4(c[0], c[1], c[2], c[3]); }

// Red, green and blue are compared exactly because they are copied straight from the theme. Alpha
// is compared with a tolerance because some rows derive it, such as 0.9 times the heading opacity.
// Each failure is labelled with the library's name for the slot.
void ExpectColor(const ImVec4& actual, const ImVec4& expected, int slot) {
    EXPECT_EQ(actual.x, expected.x) << ImGui::GetStyleColorName(slot);
    EXPECT_EQ(actual.y, expected.y) << ImGui::GetStyleColorName(slot);
    EXPECT_EQ(actual.z, expected.z) << ImGui::GetStyleColorName(slot);
    EXPECT_FLOAT_EQ(actual.w, expected.w) << ImGui::GetStyleColorName(slot);
}

TEST(ThemeStyle, EveryTableRowReachesItsSlotsAndOtherSlotsKeepTheirDefaults) {
    const ThemeColors t = DistinctTheme();
    // These must match the opacities set in DistinctTheme; if one side changes alone, every
    // opacity-driven row fails.
    const float c = 0.31f, p = 0.52f, h = 0.73f;
    struct Row {
        int slot;
        ImVec4 value;
    };
    // Written with this release's names: TabActive, TabUnfocused,
    // TabUnfocusedActive and NavHighlight are the renamed slots.
    const Row rows[] = {
        {ImGuiCol_Text, Own(t.LabelFontColor)},
        {ImGuiCol_TextDisabled, Own(t.StatusFontColor)},
        {ImGuiCol_WindowBg, With(t.WindowBackground, p)},
        {ImGuiCol_ChildBg, With(t.PanelBackground, p)},
        {ImGuiCol_TableRowBgAlt, With(t.PanelBackground, p)},
        {ImGuiCol_PopupBg, With(t.ControlBackground, c)},
        {ImGuiCol_FrameBg, With(t.ControlBackground, c)},
        {ImGuiCol_Border, Own(t.LinesAccentColorDim)},
        {ImGuiCol_ScrollbarGrab, Own(t.LinesAccentColorDim)},
        {ImGuiCol_Separator, Own(t.LinesAccentColorDim)},
        {ImGuiCol_ResizeGrip, Own(t.LinesAccentColorDim)},
        {ImGuiCol_TableBorderStrong, Own(t.LinesAccentColorDim)},
        {ImGuiCol_TableBorderLight, Own(t.LinesAccentColorDim)},
        {ImGuiCol_BorderShadow, ImVec4(0, 0, 0, 0)},
        {ImGuiCol_FrameBgHovered, With(t.ActivePanelBackground, c)},
        {ImGuiCol_FrameBgActive, With(t.ActivePanelTitleColor, c)},
        {ImGuiCol_TitleBg, With(t.PassivePanelTitleColor, h)},
        {ImGuiCol_TitleBgActive, With(t.ActivePanelTitleColor, h)},
        {ImGuiCol_ButtonActive, With(t.ActivePanelTitleColor, h)},
        {ImGuiCol_HeaderActive, With(t.ActivePanelTitleColor, h)},
        {ImGuiCol_TitleBgCollapsed, With(t.PassivePanelTitleColor, 0.9f * h)},
        {ImGuiCol_MenuBarBg, With(t.PanelTitleBackground, h)},
        {ImGuiCol_Header, With(t.PanelTitleBackground, h)},
        {ImGuiCol_ScrollbarBg, Own(t.PanelBackground)},
        {ImGuiCol_ScrollbarGrabHovered, Own(t.ActivePanelTitleColor)},
        {ImGuiCol_SeparatorHovered, Own(t.ActivePanelTitleColor)},
        {ImGuiCol_ResizeGripHovered, Own(t.ActivePanelTitleColor)},
        {ImGuiCol_NavHighlight, Own(t.ActivePanelTitleColor)},
        {ImGuiCol_ScrollbarGrabActive, Own(t.ActiveTabBackground)},
        {ImGuiCol_SeparatorActive, Own(t.ActiveTabBackground)},
        {ImGuiCol_ResizeGripActive, Own(t.ActiveTabBackground)},
        {ImGuiCol_TextSelectedBg, Own(t.ActiveTabBackground)},
        {ImGuiCol_CheckMark, Own(t.ButtonIconColor)},
        {ImGuiCol_SliderGrabActive, Own(t.ButtonIconColor)},
        {ImGuiCol_PlotLinesHovered, Own(t.ButtonIconColor)},
        {ImGuiCol_PlotHistogramHovered, Own(t.ButtonIconColor)},
        {ImGuiCol_SliderGrab, Own(t.IconColor)},
        {ImGuiCol_PlotLines, Own(t.IconColor)},
        {ImGuiCol_PlotHistogram, Own(t.IconColor)},
        {ImGuiCol_DragDropTarget, Own(t.IconColor)},
        {ImGuiCol_Button, With(t.ButtonBackgroundColor, p)},
        {ImGuiCol_ButtonHovered, With(t.ActivePanelBackground, p)},
        {ImGuiCol_HeaderHovered, With(t.ActivePanelBackground, p)},
        {ImGuiCol_TabHovered, With(t.ActivePanelBackground, h)},
        {ImGuiCol_Tab, With(t.PassiveTabBackground, h)},
        {ImGuiCol_TabUnfocused, With(t.PassiveTabBackground, h)},
        {ImGuiCol_TabActive, With(t.ActiveTabBackground, h)},
        {ImGuiCol_TabUnfocusedActive, With(t.ActiveTabBackground, h)},
        {ImGuiCol_TableHeaderBg, With(t.TrackerHeadingBackground, h)},
        {ImGuiCol_TableRowBg, With(t.TrackerBeatBackground, p)},
        {ImGuiCol_NavWindowingHighlight, Own(t.ControlFontColor)},
        {ImGuiCol_NavWindowingDimBg, ImVec4(0.8f, 0.8f, 0.8f, 0.2f)},
        {ImGuiCol_ModalWindowDimBg, ImVec4(0.0f, 0.0f, 0.0f, 0.6f)},
    };
    // The dark preset gives every slot a known value before the theme is applied, so the second
    // loop can tell touched slots from untouched ones.
    ImGuiStyle defaults;
    ImGui::StyleColorsDark(&defaults);
    // The theme is applied to a copy, which keeps the preset values available for comparison.
    ImGuiStyle style = defaults;
    ApplyThemeColorsToStyle(t, style);
    // The set records every slot the table checks, so the loop below checks exactly the remaining
    // slots against the preset.
    std::set<int> listed;
    for (const Row& row : rows) {
        listed.insert(row.slot);
        ExpectColor(style.Colors[row.slot], row.value, row.slot);
    }
    // StyleColorIndex gives -1 for TextLink, so no TextLink slot is expected among the slot
    // indices.
    EXPECT_EQ(ImGuiCompat::StyleColorIndex(ImGuiCompat::StyleColor::TextLink), -1);
    // Any slot missing from the table must still hold the dark preset's value, which shows the
    // theme writes no slot outside its table.
    for (int slot = 0; slot < ImGuiCol_COUNT; ++slot) {
        if (listed.count(slot) == 0) {
            ExpectColor(style.Colors[slot], defaults.Colors[slot], slot);
        }
    }
}

TEST(ThemeStyle, OpacitiesAreClampedAndTheCollapsedTitleTakesNineTenthsOfTheHeading) {
    struct Case {
        float control, panel, heading;
        float frame, window, title, collapsed;
    };
    // Each case traces through clamping. In the first, 0.9 × 0.5 gives a collapsed alpha of 0.45.
    // In the second, -0.5 clamps to 0 and 1.7 to 1, and 2.0 clamps to 1 before scaling, giving
    // 0.9. In the third, -1 clamps to 0, giving 0. So the heading opacity is clamped to [0, 1]
    // before the nine-tenths factor is applied.
    const Case cases[] = {
        {1.0f, 0.92f, 0.5f, 1.0f, 0.92f, 0.5f, 0.45f},
        {-0.5f, 1.7f, 2.0f, 0.0f, 1.0f, 1.0f, 0.9f},
        {0.0f, 0.0f, -1.0f, 0.0f, 0.0f, 0.0f, 0.0f},
    };
    for (const Case& k : cases) {
        ThemeColors t;
        t.ControlOpacity = k.control;
        t.PanelOpacity = k.panel;
        t.PanelHeadingOpacity = k.heading;
        // Only alpha is checked here, so a style without the dark preset is enough.
        ImGuiStyle style;
        ApplyThemeColorsToStyle(t, style);
        EXPECT_FLOAT_EQ(style.Colors[ImGuiCol_FrameBg].w, k.frame);
        EXPECT_FLOAT_EQ(style.Colors[ImGuiCol_WindowBg].w, k.window);
        EXPECT_FLOAT_EQ(style.Colors[ImGuiCol_TitleBg].w, k.title);
        EXPECT_FLOAT_EQ(style.Colors[ImGuiCol_TabActive].w, k.title);
        EXPECT_FLOAT_EQ(style.Colors[ImGuiCol_Header].w, k.title);
        EXPECT_FLOAT_EQ(style.Colors[ImGuiCol_TitleBgCollapsed].w, k.collapsed);
    }
}

TEST(ThemeStyle, MetricsAreTheIdesAndScaleWithTheDpi) {
    // The test runs at both 1.0 and 1.5 so it covers unscaled and scaled metrics.
    for (const float dpi : {1.0f, 1.5f}) {
        ImGuiStyle defaults;
        ImGuiStyle style;
        Quorvalin::ApplyIdeStyleMetrics(style);
        // Both styles are scaled by the same factor, so any metric the IDE leaves alone still
        // matches the scaled defaults at the end.
        if (dpi > 1.0f) {
            style.ScaleAllSizes(dpi);
            defaults.ScaleAllSizes(dpi);
        }
        // The library scales to whole pixels.
        EXPECT_EQ(style.WindowPadding.x, std::floor(8.0f * dpi));
        EXPECT_EQ(style.WindowPadding.y, std::floor(8.0f * dpi));
        // At 1.5, FramePadding.y is 3 × 1.5 = 4.5, which must come out as 4.
        EXPECT_EQ(style.FramePadding.x, std::floor(5.0f * dpi));
        EXPECT_EQ(style.FramePadding.y, std::floor(3.0f * dpi));
        EXPECT_EQ(style.ItemSpacing.x, std::floor(6.0f * dpi));
        EXPECT_EQ(style.ItemSpacing.y, std::floor(4.0f * dpi));
        // Every rounding is zero, and scaling zero leaves zero, so these checks hold at every DPI.
        for (const float rounding : {style.WindowRounding, style.ChildRounding, style.PopupRounding,
                                     style.FrameRounding, style.ScrollbarRounding, style.GrabRounding,
                                     style.TabRounding}) {
            EXPECT_EQ(rounding, 0.0f);
        }
        EXPECT_EQ(style.WindowBorderSize, 1.0f);  // border sizes are not scaled
        EXPECT_EQ(style.PopupBorderSize, 1.0f);
        EXPECT_EQ(style.FrameBorderSize, 1.0f);
        // These metrics must come only from the library defaults, scaled in the same way.
        EXPECT_EQ(style.ItemInnerSpacing.x, defaults.ItemInnerSpacing.x);
        EXPECT_EQ(style.IndentSpacing, defaults.IndentSpacing);
        EXPECT_EQ(style.ChildBorderSize, defaults.ChildBorderSize);
    }
}

TEST(ThemeStyle, EditorBackgroundAlphaIsPackedHalfUpAndTouchesOnlyTheBackground) {
    struct Case {
        float alpha;
        std::uint32_t packedAlpha;
    };
    // At 0.5, 0.5 × 255 = 127.5 packs to 128, so halves round up. At 0.2 the result is 51. Values
    // of 1.8 and -1 clamp to 255 and 0.
    const Case cases[] = {{0.5f, 128}, {1.0f, 255}, {0.0f, 0}, {0.2f, 51}, {1.8f, 255}, {-1.0f, 0}};
    for (const Case& c : cases) {
        CodeEditor editor;
        EditorPalette palette = DarkEditorPalette();
        // The background gets distinct RGB values, so the checks show the colour is kept and only
        // its alpha byte changes.
        palette[EditorColorSlot::Background] = IM_COL32(0x12, 0x34, 0x56, 0xFF);
        editor.SetPalette(palette);
        Quorvalin::SetEditorBackgroundAlpha(c.alpha, editor);
        // The whole palette is compared against a copy in which only the background alpha differs,
        // which proves every other slot is left unchanged.
        EditorPalette expected = palette;
        expected[EditorColorSlot::Background] = IM_COL32(0x12, 0x34, 0x56, c.packedAlpha);
        EXPECT_EQ(editor.GetPalette(), expected) << c.alpha;
    }
}

TEST(ThemeStyle, TheIdeSetsTheAlphaOfTheShaderAndSnippetEditorsOnly) {
    ide_testing::IdeFolders folders;
    Quorvalin::QuorvalinIDE ide;
    // All four editors start with an opaque background, so an editor whose alpha stays 0xFF shows
    // that ApplyTheme did not touch it.
    CodeEditor* all[] = {&ide.editors.shader, &ide.editors.snippet, &ide.editors.tutorial, &ide.editors.ubershader};
    for (CodeEditor* editor : all) {
        EditorPalette palette = DarkEditorPalette();
        palette[EditorColorSlot::Background] = IM_COL32(1, 2, 3, 0xFF);
        editor->SetPalette(palette);
    }
    ide.theme.active.ControlOpacity = 1.5f;  // clamped to 1
    ide.ApplyTheme();
    // The second ApplyTheme sets the alpha from the current opacity: 0.5 × 255 = 127.5 gives 128.
    ide.theme.active.ControlOpacity = 0.5f;
    ide.ApplyTheme();
    EXPECT_EQ(ide.editors.shader.GetPalette()[EditorColorSlot::Background], IM_COL32(1, 2, 3, 128));
    EXPECT_EQ(ide.editors.snippet.GetPalette()[EditorColorSlot::Background], IM_COL32(1, 2, 3, 128));
    // The tutorial and ubershader editors keep their opaque backgrounds through both ApplyTheme
    // calls.
    EXPECT_EQ(ide.editors.tutorial.GetPalette()[EditorColorSlot::Background], IM_COL32(1, 2, 3, 0xFF));
    EXPECT_EQ(ide.editors.ubershader.GetPalette()[EditorColorSlot::Background], IM_COL32(1, 2, 3, 0xFF));
    // An opacity of 7 clamps to 1. Going back from 128 to 0xFF shows that ApplyEditorOpacity on
    // its own overwrites the alpha from the opacity rather than scaling the previous alpha.
    ide.theme.active.ControlOpacity = 7.0f;
    ide.ApplyEditorOpacity();
    EXPECT_EQ(ide.editors.shader.GetPalette()[EditorColorSlot::Background], IM_COL32(1, 2, 3, 0xFF));
}

}  // namespace
