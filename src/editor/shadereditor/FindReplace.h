// FindReplace.h: the plain-substring search and replace behind the Shader
// Editor's find bar.
//
// Byte offsets into UTF-8 text; case-sensitive; no patterns. The bar itself
// (turning offsets into editor positions) lives with the panel.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The offset of the next `find` after the cursor: searched from
// cursorOffset + 1 when that plus find's length still fits the text, then,
// when nothing was found there, from 0 (wrapping). npos when `find` is empty
// or does not occur.
std::size_t FindNextMatch(std::string_view text, std::string_view find, std::size_t cursorOffset);

// Replaces every occurrence of `find` in `text`, left to right, in one pass
// that never searches the inserted replacement again; returns the count.
// An empty `find` replaces nothing. Linear in the text's length.
int ReplaceAllMatches(std::string& text, std::string_view find, std::string_view replacement);
