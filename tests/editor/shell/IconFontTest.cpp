// The icon font shipped beside the IDE, loaded through the IDE's font set-up
// at two DPI scales: every pictogram of the icon table is merged into the
// interface and menu fonts and nothing else is; each rasterises to a picture
// of its own; an icon button keeps its glyph inside the button and clear of
// its label. Writes a contact sheet of every glyph as the atlas draws it to
// <build>/artifacts/icon-glyphs.png.
#include "core/PathText.h"
#include "editor/shell/FrameWidgets.h"
#include "editor/shell/IconGlyphs.h"
#include "editor/shell/IdeFonts.h"
#include "platform/ImGuiCompat.h"
#include "support/ImGuiHarness.h"

#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Quorvalin::IconGlyph;
using ::IdeFonts;
using Quorvalin::kIconGlyphs;

constexpr float kScales[] = {1.0f, 1.5f};

// One glyph as the screen shows it: coverage 0-255, row by row.
struct GlyphBitmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> coverage;
    std::uint8_t At(int x, int y) const {
        return x < 0 || y < 0 || x >= width || y >= height ? 0 : coverage[static_cast<std::size_t>(y * width + x)];
    }
    int Inked() const {
        return static_cast<int>(std::count_if(coverage.begin(), coverage.end(), [](std::uint8_t c) { return c >= 128; }));
    }
};

// The glyph's quad sampled from the atlas at screen pixels, the way the
// renderer's bilinear filter does (the atlas holds glyphs oversampled across).
GlyphBitmap Rasterise(const ImFontGlyph& glyph, const unsigned char* atlas, int atlasWidth, int atlasHeight) {
    GlyphBitmap bitmap;
    bitmap.width = static_cast<int>(std::ceil(glyph.X1 - glyph.X0));
    bitmap.height = static_cast<int>(std::ceil(glyph.Y1 - glyph.Y0));
    bitmap.coverage.resize(static_cast<std::size_t>(bitmap.width * bitmap.height));
    // Texels outside the glyph's own rectangle read as empty, as the atlas's
    // padding does.
    const int left = static_cast<int>(std::lround(glyph.U0 * atlasWidth));
    const int right = static_cast<int>(std::lround(glyph.U1 * atlasWidth));
    const int top = static_cast<int>(std::lround(glyph.V0 * atlasHeight));
    const int bottom = static_cast<int>(std::lround(glyph.V1 * atlasHeight));
    const auto texel = [&](int x, int y) -> float {
        return x < left || x >= right || y < top || y >= bottom ? 0.0f : atlas[y * atlasWidth + x];
    };
    for (int y = 0; y < bitmap.height; ++y) {
        for (int x = 0; x < bitmap.width; ++x) {
            const float u = (glyph.U0 + (glyph.U1 - glyph.U0) * (x + 0.5f) / (glyph.X1 - glyph.X0)) * atlasWidth - 0.5f;
            const float v = (glyph.V0 + (glyph.V1 - glyph.V0) * (y + 0.5f) / (glyph.Y1 - glyph.Y0)) * atlasHeight - 0.5f;
            const int u0 = static_cast<int>(std::floor(u));
            const int v0 = static_cast<int>(std::floor(v));
            const float fu = u - u0;
            const float fv = v - v0;
            const float upper = texel(u0, v0) * (1 - fu) + texel(u0 + 1, v0) * fu;
            const float lower = texel(u0, v0 + 1) * (1 - fu) + texel(u0 + 1, v0 + 1) * fu;
            bitmap.coverage[static_cast<std::size_t>(y * bitmap.width + x)] =
                static_cast<std::uint8_t>(std::lround(upper * (1 - fv) + lower * fv));
        }
    }
    return bitmap;
}

// Pixels whose coverage differs by more than half when the two bitmaps are
// centred on each other, as an icon button centres its glyph.
int PixelsApart(const GlyphBitmap& a, const GlyphBitmap& b) {
    const int width = std::max(a.width, b.width);
    const int height = std::max(a.height, b.height);
    const int ax = (width - a.width) / 2, ay = (height - a.height) / 2;
    const int bx = (width - b.width) / 2, by = (height - b.height) / 2;
    int apart = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            apart += std::abs(a.At(x - ax, y - ay) - b.At(x - bx, y - by)) > 128 ? 1 : 0;
        }
    }
    return apart;
}

// The shipped program's fonts in a context of their own.
class ShippedIconFont : public ::testing::Test {
protected:
    ShippedIconFont() { ImGui::SetCurrentContext(context_); }
    ~ShippedIconFont() override { ImGui::DestroyContext(context_); }

    static std::string ProgramRoot() { return QUORVALIN_IDE_PROGRAM_DIR; }
    IdeFonts Load(float scale) {
        ImGui::GetIO().Fonts->Clear();
        const IdeFonts fonts = Quorvalin::LoadIdeFonts(ProgramRoot(), scale);
        EXPECT_TRUE(ImGui::GetIO().Fonts->Build());
        return fonts;
    }

    ImGuiContext* context_ = ImGui::CreateContext();
};

TEST_F(ShippedIconFont, EveryPictogramIsMergedIntoTheInterfaceAndMenuFontsAndNothingElse) {
    const auto file = Quorvalin::FindIconGlyphFile(ProgramRoot());
    ASSERT_TRUE(file) << "no OpenFontIcons.ttf beside " << ProgramRoot();
    EXPECT_EQ(*file, (fs::path(ProgramRoot()) / "editor_assets" / "fonts" / "OpenFontIcons.ttf").lexically_normal());
    for (float scale : kScales) {
        const IdeFonts fonts = Load(scale);
        for (ImFont* font : {fonts.interfaceFont, fonts.menu}) {
            SCOPED_TRACE(font == fonts.menu ? "menu font" : "interface font");
            ASSERT_EQ(font->ConfigDataCount, 2);
            const ImFontConfig& merged = font->ConfigData[1];
            EXPECT_TRUE(merged.MergeMode);
            EXPECT_TRUE(merged.PixelSnapH);
            EXPECT_FLOAT_EQ(merged.GlyphOffset.x, 0.0f);
            EXPECT_FLOAT_EQ(merged.GlyphOffset.y, 1.0f);
            EXPECT_FLOAT_EQ(merged.SizePixels, 14.64f * scale);
            for (const IconGlyph& icon : kIconGlyphs) {
                const ImFontGlyph* glyph = font->FindGlyphNoFallback(static_cast<ImWchar>(icon.codepoint));
                ASSERT_NE(glyph, nullptr) << icon.name << " at scale " << scale;
                EXPECT_TRUE(glyph->Visible) << icon.name;
                // The drawing fits its advance, so an icon button's cell
                // keeps the frame padding on both sides of it.
                EXPECT_LE(glyph->X1 - glyph->X0, glyph->AdvanceX) << icon.name;
            }
            // The base font's own glyphs end at U+00FF; anything above came
            // from the icon font and lies in its range.
            for (const ImFontGlyph& glyph : font->Glyphs) {
                const unsigned codepoint = glyph.Codepoint;
                EXPECT_TRUE(codepoint <= 0xFF ||
                            (codepoint >= Quorvalin::kIconRangeFirst && codepoint <= Quorvalin::kIconRangeLast))
                    << std::hex << codepoint;
            }
        }
    }
}

TEST_F(ShippedIconFont, EachGlyphRasterisesToAPictureOfItsOwnAndTheContactSheetShowsThemAll) {
    constexpr int kColumns = 7;
    constexpr int kCell = 28;  // pixels per glyph cell, before magnifying
    constexpr int kZoom = 4;
    constexpr int kCount = static_cast<int>(std::size(kIconGlyphs));
    constexpr int kRowsPerScale = (kCount + kColumns - 1) / kColumns;
    const int sheetWidth = kColumns * kCell * kZoom;
    const int sheetHeight = static_cast<int>(std::size(kScales)) * kRowsPerScale * kCell * kZoom;
    std::vector<std::uint8_t> sheet(static_cast<std::size_t>(sheetWidth * sheetHeight), 24);

    for (std::size_t s = 0; s < std::size(kScales); ++s) {
        const float scale = kScales[s];
        const IdeFonts fonts = Load(scale);
        unsigned char* atlas = nullptr;
        int atlasWidth = 0, atlasHeight = 0;
        ImGui::GetIO().Fonts->GetTexDataAsAlpha8(&atlas, &atlasWidth, &atlasHeight);
        std::vector<GlyphBitmap> bitmaps;
        for (const IconGlyph& icon : kIconGlyphs) {
            const ImFontGlyph* glyph = fonts.interfaceFont->FindGlyphNoFallback(static_cast<ImWchar>(icon.codepoint));
            ASSERT_NE(glyph, nullptr) << icon.name;
            bitmaps.push_back(Rasterise(*glyph, atlas, atlasWidth, atlasHeight));
            const GlyphBitmap& bitmap = bitmaps.back();
            // Pictograms span most of the 14.64 px em: at least 9 px at scale 1.
            EXPECT_GE(std::max(bitmap.width, bitmap.height), static_cast<int>(9 * scale)) << icon.name;
            EXPECT_GE(bitmap.Inked(), static_cast<int>(16 * scale * scale)) << icon.name << " at scale " << scale;
        }
        for (std::size_t i = 0; i < bitmaps.size(); ++i) {
            for (std::size_t j = i + 1; j < bitmaps.size(); ++j) {
                EXPECT_GE(PixelsApart(bitmaps[i], bitmaps[j]), 6)
                    << kIconGlyphs[i].name << " and " << kIconGlyphs[j].name << " look alike at scale " << scale;
            }
        }
        // Contact sheet: one block of rows per scale, every glyph centred in
        // its cell, magnified so its pixels can be judged.
        for (std::size_t i = 0; i < bitmaps.size(); ++i) {
            const GlyphBitmap& bitmap = bitmaps[i];
            const int cellX = static_cast<int>(i % kColumns) * kCell;
            const int cellY = (static_cast<int>(s) * kRowsPerScale + static_cast<int>(i / kColumns)) * kCell;
            for (int y = 0; y < kCell * kZoom; ++y) {
                for (int x = 0; x < kCell * kZoom; ++x) {
                    const int gx = x / kZoom - (kCell - bitmap.width) / 2;
                    const int gy = y / kZoom - (kCell - bitmap.height) / 2;
                    const bool border = x == 0 || y == 0;
                    sheet[static_cast<std::size_t>((cellY * kZoom + y) * sheetWidth + cellX * kZoom + x)] =
                        border ? 64 : static_cast<std::uint8_t>(std::max<int>(24, bitmap.At(gx, gy)));
                }
            }
        }
    }
    const fs::path artifacts = QUORVALIN_ARTIFACT_DIR;
    fs::create_directories(artifacts);
    const std::string file = PathToUtf8(artifacts / "icon-glyphs.png");
    EXPECT_NE(stbi_write_png(file.c_str(), sheetWidth, sheetHeight, 1, sheet.data(), sheetWidth), 0) << file;
}

TEST(IconButtonLayout, TheGlyphSitsInsideTheButtonCentredAndClearOfItsLabel) {
    testing_support::ImGuiHarness harness;
    for (float scale : kScales) {
        SCOPED_TRACE(scale);
        ImGui::GetIO().Fonts->Clear();
        const IdeFonts fonts = Quorvalin::LoadIdeFonts(QUORVALIN_IDE_PROGRAM_DIR, scale);
        ImGuiCompat::ConfigureHeadlessContext(ImGui::GetIO());
        ImGui::GetIO().FontDefault = fonts.interfaceFont;
        ImGui::GetStyle() = ImGuiStyle();
        ImGui::GetStyle().ScaleAllSizes(scale);  // as the IDE scales its style
        const ImU32 iconColor = IM_COL32(255, 0, 255, 255);
        for (const IconGlyph& icon : kIconGlyphs) {
            ImVec2 min, max;
            harness.Frame([&] {
                ImGui::PushStyleColor(ImGuiCol_CheckMark, iconColor);
                Quorvalin::PanelIconButton("Probe", icon.codepoint, "Label", nullptr, ImVec2(0.0f, 0.0f));
                ImGui::PopStyleColor();
                min = ImGui::GetItemRectMin();
                max = ImGui::GetItemRectMax();
            });
            const ImDrawList* list = testing_support::ImGuiHarness::DrawListOf("Harness");
            ASSERT_NE(list, nullptr);
            const auto glyphs = testing_support::ImGuiHarness::QuadsOfColor(*list, iconColor);
            ASSERT_EQ(glyphs.size(), 1u) << icon.name;
            const testing_support::ScreenRect& glyph = glyphs[0];
            const auto labels = testing_support::ImGuiHarness::QuadsOfColor(*list, ImGuiCompat::ButtonLabelColor());
            ASSERT_FALSE(labels.empty());
            EXPECT_GE(glyph.min.x, min.x) << icon.name;
            EXPECT_LE(glyph.max.y, max.y) << icon.name;
            EXPECT_GE(glyph.min.y, min.y) << icon.name;
            EXPECT_NEAR((glyph.min.y + glyph.max.y) / 2.0f, (min.y + max.y) / 2.0f, 1.0f) << icon.name;
            EXPECT_GE(labels.front().min.x - glyph.max.x, ImGui::GetStyle().ItemInnerSpacing.x) << icon.name;
        }
    }
}

}  // namespace
