// EditorPalette.cpp: the built-in palettes as one table, a row per slot and a
// column per palette.
#include "editor/codeeditor/EditorPalette.h"

namespace {

enum PaletteColumn : std::size_t { kDark, kLight, kRetroBlue, kEnhancedDark, kPaletteCount };

// clang-format off
constexpr std::uint32_t kBuiltInPalettes[kEditorColorSlotCount][kPaletteCount] = {
    //  Dark        Light       Retro Blue  Dark (Enhanced)
    {0xFF7F7F7F, 0xFF7F7F7F, 0xFF00FFFF, 0xFF7F7F7F},  // default
    {0xFFD69C56, 0xFFFF0C06, 0xFFFFFF00, 0xFFD69C56},  // keyword
    {0xFF00FF00, 0xFF008000, 0xFF00FF00, 0xFFA8CEB5},  // number
    {0xFF7070E0, 0xFF2020A0, 0xFF808000, 0xFF7891CE},  // string
    {0xFF70A0E0, 0xFF304070, 0xFF808000, 0xFF70A0E0},  // char literal
    {0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF, 0xFFDCDCDC},  // punctuation
    {0xFF408080, 0xFF406060, 0xFF008000, 0xFF9B9B9B},  // preprocessor
    {0xFFAAAAAA, 0xFF404040, 0xFF00FFFF, 0xFFDCDCDC},  // identifier
    {0xFF9BC64D, 0xFF606010, 0xFFFFFFFF, 0xFFB0C94E},  // known identifier
    {0xFFC040A0, 0xFFC040A0, 0xFFFF00FF, 0xFFC040A0},  // preprocessor identifier
    {0xFF206020, 0xFF205020, 0xFF808080, 0xFF55996A},  // comment
    {0xFF406020, 0xFF405020, 0xFF404040, 0xFF55996A},  // multi-line comment
    {0xFF101010, 0xFFFFFFFF, 0xFF800000, 0xFF101010},  // background
    {0xFFE0E0E0, 0xFF000000, 0xFF0080FF, 0xFFE0E0E0},  // cursor
    {0x80A06020, 0x80600000, 0x80FFFF00, 0x80A06020},  // selection
    {0x800020FF, 0xA00010FF, 0xA00000FF, 0x800020FF},  // error marker
    {0x40F08000, 0x80F08000, 0x80FF8000, 0x40F08000},  // breakpoint
    {0xFF707000, 0xFF505000, 0xFF808000, 0xFF707000},  // line number
    {0x40000000, 0x40000000, 0x40000000, 0x40000000},  // current-line fill
    {0x40808080, 0x40808080, 0x40808080, 0x40808080},  // current-line fill (unfocused)
    {0x40A0A0A0, 0x40000000, 0x40000000, 0x40A0A0A0},  // current-line edge
};
// clang-format on

EditorPalette PaletteFromColumn(PaletteColumn column) {
    EditorPalette palette;
    for (std::size_t slot = 0; slot < kEditorColorSlotCount; ++slot) {
        palette.colors[slot] = kBuiltInPalettes[slot][column];
    }
    return palette;
}

}  // namespace

EditorPalette DarkEditorPalette() { return PaletteFromColumn(kDark); }
EditorPalette LightEditorPalette() { return PaletteFromColumn(kLight); }
EditorPalette RetroBlueEditorPalette() { return PaletteFromColumn(kRetroBlue); }
EditorPalette EnhancedDarkEditorPalette() { return PaletteFromColumn(kEnhancedDark); }
EditorPalette PlainDarkEditorPalette() { return DarkEditorPalette(); }

EditorPalette EditorPaletteForTheme(std::string_view themeName) {
    return themeName == "Voltwave" ? EnhancedDarkEditorPalette() : PlainDarkEditorPalette();
}
