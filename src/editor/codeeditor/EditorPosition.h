// EditorPosition.h: a place in a code editor's text.
//
// `line` is a 0-based line index; `column` is a display column, not a byte
// index: a tab advances to the next multiple of the tab size and every other
// UTF-8 sequence counts as one column. Positions order by line, then column.
#pragma once

#include <compare>

struct EditorPosition {
    int line = 0;
    int column = 0;

    friend auto operator<=>(const EditorPosition&, const EditorPosition&) = default;
};
