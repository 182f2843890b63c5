// EditorPalette.h: the 21 colour slots of a code editor and the built-in
// palettes.
//
// A palette holds one packed colour per slot in Dear ImGui's ImU32 layout
// (alpha in the top byte, then blue, green, red). Slots 0 to 11 colour text
// (the colorizer assigns them), 12 to 20 are the editor's own drawing colours.
// The IDE picks a palette per UI theme and changes the background's alpha;
// nothing here knows about themes beyond their names.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

enum class EditorColorSlot : std::uint8_t {
    Default = 0,
    Keyword = 1,
    Number = 2,
    String = 3,
    CharLiteral = 4,
    Punctuation = 5,
    Preprocessor = 6,
    Identifier = 7,
    KnownIdentifier = 8,
    PreprocessorIdentifier = 9,
    Comment = 10,
    MultiLineComment = 11,
    Background = 12,
    Cursor = 13,
    Selection = 14,
    ErrorMarker = 15,
    Breakpoint = 16,
    LineNumber = 17,
    CurrentLineFill = 18,
    CurrentLineFillInactive = 19,
    CurrentLineEdge = 20,
};
inline constexpr std::size_t kEditorColorSlotCount = 21;

struct EditorPalette {
    std::array<std::uint32_t, kEditorColorSlotCount> colors{};

    constexpr std::uint32_t& operator[](EditorColorSlot slot) {
        return colors[static_cast<std::size_t>(slot)];
    }
    constexpr std::uint32_t operator[](EditorColorSlot slot) const {
        return colors[static_cast<std::size_t>(slot)];
    }
    friend bool operator==(const EditorPalette&, const EditorPalette&) = default;
};

EditorPalette DarkEditorPalette();
EditorPalette LightEditorPalette();
EditorPalette RetroBlueEditorPalette();
// The Dark palette with softer text colours (the default UI theme's).
EditorPalette EnhancedDarkEditorPalette();
// A copy of the Dark palette, for every theme other than the default one.
EditorPalette PlainDarkEditorPalette();

// Dark (Enhanced) for the default UI theme "Voltwave" (exact spelling and
// case), the Dark palette for any other name.
EditorPalette EditorPaletteForTheme(std::string_view themeName);
