// IdeFonts.cpp: the IDE's font roles, files and sizes, and the icon glyphs
// merged into the interface and menu fonts.
#include "editor/shell/IdeFonts.h"

#include "core/PathText.h"
#include "editor/shell/IconGlyphs.h"
#include "platform/ImGuiCompat.h"

namespace Quorvalin {

namespace {

constexpr float kIconGlyphSize = 14.64f;
constexpr ImWchar kIconGlyphRange[] = {kIconRangeFirst, kIconRangeLast, 0};
constexpr float kCodeSizes[] = {11.0f, 12.0f, 13.0f, 15.0f, 17.0f};

// The library's built-in font, added once and shared by every role that
// has no file of its own.
ImFont* DefaultFont() {
    ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    static ImFontAtlas* addedTo = nullptr;
    static ImFont* font = nullptr;
    bool present = false;
    for (ImFont* existing : atlas->Fonts) {
        present = present || existing == font;
    }
    if (addedTo != atlas || !present) {
        font = atlas->AddFontDefault();
        addedTo = atlas;
    }
    return font;
}

ImFont* LoadRole(const std::filesystem::path& folder, const char* file, float size) {
    return ImGuiCompat::AddFontFromFileChecked(folder / file, size);
}

void MergeIconGlyphs(const std::optional<std::filesystem::path>& glyphFile, float dpiScale) {
    if (!glyphFile) {
        return;
    }
    ImFontConfig config;
    config.MergeMode = true;
    config.PixelSnapH = true;
    config.GlyphOffset = ImVec2(0.0f, 1.0f);
    ImGuiCompat::AddFontFromFileChecked(*glyphFile, kIconGlyphSize * dpiScale, &config, kIconGlyphRange);
}

// Loads a role that carries the icon glyphs; they are merged right after it,
// since a merge goes into the font added last. A role whose file does not
// load gets a default font of its own, so the glyphs still have a font to go
// into.
ImFont* LoadRoleWithGlyphs(const std::filesystem::path& folder, const char* file, float size,
                           const std::optional<std::filesystem::path>& glyphFile, float dpiScale) {
    ImFont* font = LoadRole(folder, file, size);
    if (font == nullptr) {
        font = ImGui::GetIO().Fonts->AddFontDefault();
    }
    MergeIconGlyphs(glyphFile, dpiScale);
    return font;
}

}  // namespace

std::optional<std::filesystem::path> FindIconGlyphFile(const std::string& applicationRoot) {
    const std::filesystem::path root = PathFromUtf8(applicationRoot);
    const std::filesystem::path candidates[] = {
        root / "third_party" / "OpenFontIcons" / "OpenFontIcons.ttf",
        root / "editor_assets" / "fonts" / "OpenFontIcons.ttf",
        root / ".." / "third_party" / "OpenFontIcons" / "OpenFontIcons.ttf",
    };
    for (const std::filesystem::path& candidate : candidates) {
        std::error_code error;
        if (std::filesystem::exists(candidate, error)) {
            return candidate.lexically_normal();
        }
    }
    return std::nullopt;
}

IdeFonts LoadIdeFonts(const std::string& applicationRoot, float s) {
    const std::filesystem::path folder = PathFromUtf8(applicationRoot) / "editor_assets" / "fonts";
    const auto glyphs = FindIconGlyphFile(applicationRoot);
    IdeFonts fonts;
    fonts.brand = LoadRole(folder, "Hacked-KerX.ttf", 56.0f * s);
    fonts.display = LoadRole(folder, "Hacked-KerX.ttf", 22.0f * s);
    fonts.interfaceFont = LoadRoleWithGlyphs(folder, "OrbitronMedium-Bz9B.ttf", 12.0f * s, glyphs, s);
    fonts.numeric = LoadRole(folder, "ErbosDraco1StOpenNbpRegular-l5wX.ttf", 12.0f * s);
    fonts.menu = LoadRoleWithGlyphs(folder, "OrbitronMedium-Bz9B.ttf", 12.0f * s, glyphs, s);
    for (std::size_t i = 0; i < fonts.codeBySize.size(); ++i) {
        fonts.codeBySize[i] = LoadRole(folder, "Hack-Regular.ttf", kCodeSizes[i] * s);
    }
    fonts.code = fonts.codeBySize[2];
    fonts.italicCode = LoadRole(folder, "Hack-Italic.ttf", 13.0f * s);

    // Roles whose file did not load.
    for (ImFont** role : {&fonts.brand, &fonts.display, &fonts.numeric, &fonts.codeBySize[0], &fonts.codeBySize[1],
                          &fonts.codeBySize[2], &fonts.codeBySize[3], &fonts.codeBySize[4]}) {
        if (*role == nullptr) {
            *role = DefaultFont();
        }
    }
    if (fonts.code == nullptr) {
        fonts.code = fonts.codeBySize[2];
    }
    if (fonts.italicCode == nullptr) {
        fonts.italicCode = fonts.code;
    }
    return fonts;
}

}  // namespace Quorvalin
