// IconGlyphs.h: the code points of the icon font's pictograms, one name per
// picture, and the list of every one the interface draws. The icon font
// (editor_assets/fonts/OpenFontIcons.ttf) is drawn by
// scripts/make-icon-font.py, which reads its code points from this file: a
// new pictogram is added here, drawn there, and the font made again.
#pragma once

#include <cstdint>

namespace Quorvalin {

// The private-use range the icon font is merged from.
inline constexpr std::uint32_t kIconRangeFirst = 0xE000;
inline constexpr std::uint32_t kIconRangeLast = 0xE0FF;

inline constexpr std::uint32_t kIconApply = 0xE02D;         // check mark
inline constexpr std::uint32_t kIconDown = 0xE02E;          // arrow down; also the title bar's minimise
inline constexpr std::uint32_t kIconUp = 0xE031;            // arrow up
inline constexpr std::uint32_t kIconView = 0xE03F;          // eye
inline constexpr std::uint32_t kIconCopy = 0xE042;          // two sheets
inline constexpr std::uint32_t kIconAddFile = 0xE05F;       // sheet with a plus: add empty, add file
inline constexpr std::uint32_t kIconBrowse = 0xE067;        // folder
inline constexpr std::uint32_t kIconLock = 0xE080;          // closed padlock
inline constexpr std::uint32_t kIconInsert = 0xE081;        // arrow into a text caret
inline constexpr std::uint32_t kIconDecrease = 0xE091;      // minus: decrease, pause
inline constexpr std::uint32_t kIconPlay = 0xE0A9;          // play triangle: start, compile, build
inline constexpr std::uint32_t kIconAdd = 0xE0AC;           // plus: add, increase
inline constexpr std::uint32_t kIconRefresh = 0xE0B1;       // circular arrow: rename, replace, revert, refresh
inline constexpr std::uint32_t kIconSave = 0xE0B7;          // floppy disk: save, export
inline constexpr std::uint32_t kIconFind = 0xE0B9;          // magnifier
inline constexpr std::uint32_t kIconStop = 0xE0CD;          // square
inline constexpr std::uint32_t kIconDelete = 0xE0DA;        // bin: delete, clear, remove
inline constexpr std::uint32_t kIconDeleteFile = 0xE0DB;    // sheet with a minus: delete preset
inline constexpr std::uint32_t kIconUnlock = 0xE0E4;        // open padlock
inline constexpr std::uint32_t kIconCloseCircled = 0xE0F8;  // cross cut out of a disc
inline constexpr std::uint32_t kIconClose = 0xE0FA;         // cross: close, cancel (the title bar draws it as lines)

struct IconGlyph {
    const char* name;
    std::uint32_t codepoint;
};

// Every pictogram above, in code-point order.
inline constexpr IconGlyph kIconGlyphs[] = {
    {"apply", kIconApply},
    {"down", kIconDown},
    {"up", kIconUp},
    {"view", kIconView},
    {"copy", kIconCopy},
    {"add file", kIconAddFile},
    {"browse", kIconBrowse},
    {"lock", kIconLock},
    {"insert", kIconInsert},
    {"decrease", kIconDecrease},
    {"play", kIconPlay},
    {"add", kIconAdd},
    {"refresh", kIconRefresh},
    {"save", kIconSave},
    {"find", kIconFind},
    {"stop", kIconStop},
    {"delete", kIconDelete},
    {"delete file", kIconDeleteFile},
    {"unlock", kIconUnlock},
    {"close circled", kIconCloseCircled},
    {"close", kIconClose},
};

}  // namespace Quorvalin
