// IdeFonts.h: loading the IDE's fonts into the current interface context's
// atlas: which file each role uses, at what size, where the icon glyphs come
// from, and what a role gets when its file is missing.
#pragma once

#include "editor/shell/IdeShellState.h"

#include <filesystem>
#include <optional>
#include <string>

namespace Quorvalin {

// "OpenFontIcons.ttf" in the first of: <root>/third_party/OpenFontIcons,
// <root>/editor_assets/fonts, <root>/../third_party/OpenFontIcons, in
// lexically normal form; nullopt when none exists.
std::optional<std::filesystem::path> FindIconGlyphFile(const std::string& applicationRoot);

// Loads every role at its size times `dpiScale` from
// <root>/editor_assets/fonts. A file that is missing or not a font gives its
// role the library's default font (the italic code font: the code font); the
// interface and menu fonts, loaded or default, carry the icon glyphs of
// FindIconGlyphFile. The caller builds the atlas afterwards.
IdeFonts LoadIdeFonts(const std::string& applicationRoot, float dpiScale);

}  // namespace Quorvalin
