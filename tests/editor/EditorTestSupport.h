// EditorTestSupport.h: small helpers the code editor tests share: building an
// editor with a text, reading colour runs and comment bits back, and a
// fixed clock for the cursor blink.
#pragma once

#include "editor/codeeditor/CodeEditor.h"

#include <string>
#include <utility>
#include <vector>

namespace editor_testing {

inline CodeEditor EditorWithText(std::string_view text) {
    CodeEditor editor;
    editor.SetText(text);
    return editor;
}

// Colours a whole text at once: the comment pass and every line.
inline void ColorizeAll(CodeEditor& editor) {
    editor.RequestColorize(0, -1);
    editor.ColorizeStep();  // runs the comment pass the request scheduled
    editor.ColorizeLines(0, editor.GetLineCount());
}

// The runs of equal colour slot on a line, spaces left out: {"lerp", 8}, ...
inline std::vector<std::pair<std::string, int>> SlotRuns(const CodeEditor& editor, int lineNo) {
    std::vector<std::pair<std::string, int>> runs;
    const EditorLine& line = editor.GetLines()[static_cast<std::size_t>(lineNo)];
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = static_cast<char>(line[i].character);
        const int slot = static_cast<int>(line[i].colorSlot);
        if (c == ' ' || c == '\t') {
            continue;
        }
        if (i > 0 && !runs.empty() && line[i - 1].character != ' ' && line[i - 1].character != '\t' &&
            static_cast<int>(line[i - 1].colorSlot) == slot) {
            runs.back().first += c;
        } else {
            runs.emplace_back(std::string(1, c), slot);
        }
    }
    return runs;
}

// One character per glyph of a line: which comment-pass bit is set.
// 'c' comment, 'm' multi-line comment, 'p' preprocessor, '.' none; the first
// set bit in that order wins.
inline std::string CommentBits(const CodeEditor& editor, int lineNo) {
    std::string bits;
    for (const EditorGlyph& glyph : editor.GetLines()[static_cast<std::size_t>(lineNo)]) {
        bits += glyph.comment ? 'c' : glyph.multiLineComment ? 'm' : glyph.preprocessor ? 'p' : '.';
    }
    return bits;
}

// A blink clock that stands still in the visible half of the period.
inline double g_fixedMilliseconds = 0.0;
inline double FixedClock() { return g_fixedMilliseconds; }

}  // namespace editor_testing
