// CodeEditorColorize.cpp: colouring of a code editor: the token pass that sets
// each glyph's colour slot from the syntax description, the comment pass that
// sets the comment and preprocessor bits (walking again only from the lines
// an edit changed until the state at a line's start is the one it was
// coloured with), the incremental per-frame schedule, and the glyph-to-colour
// rule the drawing uses.
#include "editor/codeeditor/CodeEditor.h"

#include <algorithm>
#include <regex>

using namespace text_bytes;

namespace {

constexpr int kLinesPerFrame = 500;
constexpr int kLinesPerFrameWithTokenizer = 10000;

// Byte-wise (a + b) / 2 of each of the four channels of two packed colours.
std::uint32_t AverageColors(std::uint32_t a, std::uint32_t b) {
    std::uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const std::uint32_t mixed = (((a >> shift) & 0xFF) + ((b >> shift) & 0xFF)) / 2;
        result |= mixed << shift;
    }
    return result;
}

bool TextAt(const EditorLine& line, std::size_t index, std::string_view text) {
    if (index + text.size() > line.size()) {
        return false;
    }
    for (std::size_t k = 0; k < text.size(); ++k) {
        if (line[index + k].character != static_cast<std::uint8_t>(text[k])) {
            return false;
        }
    }
    return true;
}

// True when `text` ends with the byte at `index`.
bool TextEndsAt(const EditorLine& line, std::size_t index, std::string_view text) {
    return index + 1 >= text.size() && TextAt(line, index + 1 - text.size(), text);
}

}  // namespace

// [SECTION] Syntax description ------------------------------------------------------

struct CodeEditor::FallbackRegex {
    std::regex regex;
};

void CodeEditor::SetSyntaxDefinition(const SyntaxDefinition& definition) {
    syntax_ = definition;
    patterns_.clear();
    for (const SyntaxTokenPattern& pattern : syntax_.tokenPatterns) {
        CompiledPattern compiled;
        compiled.slot = pattern.slot;
        compiled.rule = TokenRuleForPattern(pattern.pattern);
        for (int byte = 0; byte < 256; ++byte) {
            compiled.canStartWith[static_cast<std::size_t>(byte)] =
                !compiled.rule || TokenRuleCanStartWith(*compiled.rule, static_cast<std::uint8_t>(byte));
        }
        if (!compiled.rule) {
            try {
                compiled.regex = std::make_shared<const FallbackRegex>(FallbackRegex{std::regex(
                    pattern.pattern, std::regex_constants::ECMAScript | std::regex_constants::optimize)});
            } catch (const std::regex_error&) {
                continue;
            }
        }
        patterns_.push_back(std::move(compiled));
    }
    colorRange_.Add(0, GetLineCount());
    commentLines_.Add(0, GetLineCount());
}

// [SECTION] Schedule ---------------------------------------------------------------------

void CodeEditor::PendingLines::Add(int from, int to) {
    first = std::min(first, std::max(from, 0));
    end = std::max(end, to);
}

void CodeEditor::PendingLines::LinesInserted(int at, int count) {
    if (Empty()) {
        return;
    }
    if (first >= at) {
        first += count;
    }
    if (end > at) {
        end += count;
    }
}

void CodeEditor::PendingLines::LinesRemoved(int from, int to) {
    if (Empty()) {
        return;
    }
    const auto moved = [&](int line) { return line >= to ? line - (to - from) : std::min(line, from); };
    first = moved(first);
    end = moved(end);
}

void CodeEditor::OnLinesInserted(int at, int count) {
    // The inserted lines are walked before anything compares with their
    // states.
    lineCommentStates_.insert(lineCommentStates_.begin() + at, static_cast<std::size_t>(count), CommentState{});
    colorRange_.LinesInserted(at, count);
    commentLines_.LinesInserted(at, count);
    commentLines_.Add(at, at + count);
}

void CodeEditor::OnLinesRemoved(int from, int to) {
    lineCommentStates_.erase(lineCommentStates_.begin() + from, lineCommentStates_.begin() + to);
    colorRange_.LinesRemoved(from, to);
    commentLines_.LinesRemoved(from, to);
    commentLines_.Add(from, from + 1);  // the line now at `from` follows another one
}

void CodeEditor::RequestColorize(int firstLine, int count) {
    const int lineCount = GetLineCount();
    const int to = count == -1 ? lineCount
                               : static_cast<int>(std::min<long long>(
                                     lineCount, static_cast<long long>(firstLine) + count));
    colorRange_.Add(firstLine, to);
    commentLines_.Add(firstLine, std::max(to, firstLine + 1));
}

void CodeEditor::ColorizeStep() {
    if (IsEmptyText() || !colorizerEnabled_) {
        return;
    }
    if (!commentLines_.Empty()) {
        RunCommentPass();
        commentLines_ = PendingLines();
    }
    if (!colorRange_.Empty()) {
        const int budget = syntax_.tokenizer ? kLinesPerFrameWithTokenizer : kLinesPerFrame;
        const int to = std::min(colorRange_.first + budget, colorRange_.end);
        ColorizeLines(colorRange_.first, to);
        colorRange_.first = to;
        if (colorRange_.Empty()) {
            colorRange_ = PendingLines();
        }
    }
}

// [SECTION] Token pass --------------------------------------------------------------------

std::size_t CodeEditor::MatchPattern(const CompiledPattern& pattern, std::size_t pos) {
    if (pattern.rule) {
        return scanner_.Match(*pattern.rule, pos);
    }
    std::cmatch match;
    const char* begin = lineBuffer_.data();
    const char* end = begin + lineBuffer_.size();
    if (std::regex_search(begin + pos, end, match, pattern.regex->regex,
                          std::regex_constants::match_continuous) &&
        match.length(0) > 0) {
        return pos + static_cast<std::size_t>(match.length(0));
    }
    return TokenLineScanner::npos;
}

void CodeEditor::ColorizeLines(int first, int end) {
    if (IsEmptyText() || first >= end) {
        return;
    }
    first = std::max(first, 0);
    end = std::clamp(end, 0, GetLineCount());
    for (int lineNo = first; lineNo < end; ++lineNo) {
        EditorLine& line = lines_[lineNo];
        if (line.empty()) {
            continue;
        }
        lineBuffer_.clear();
        for (EditorGlyph& glyph : line) {
            lineBuffer_ += static_cast<char>(glyph.character);
            glyph.colorSlot = EditorColorSlot::Default;
        }
        scanner_.Reset(lineBuffer_);

        const std::size_t size = lineBuffer_.size();
        std::size_t pos = 0;
        while (pos < size) {
            std::size_t tokenBegin = pos;
            std::size_t tokenEnd = TokenLineScanner::npos;
            EditorColorSlot slot = EditorColorSlot::Default;

            if (syntax_.tokenizer) {
                const char* begin = lineBuffer_.data() + pos;
                const char* lineEnd = lineBuffer_.data() + size;
                const char* customBegin = nullptr;
                const char* customEnd = nullptr;
                EditorColorSlot customSlot = EditorColorSlot::Default;
                // A token outside the rest of the line, or an empty one, would
                // stall the scan; it counts as no token.
                if (syntax_.tokenizer(begin, lineEnd, customBegin, customEnd, customSlot) &&
                    customBegin >= begin && customBegin < customEnd && customEnd <= lineEnd) {
                    tokenBegin = static_cast<std::size_t>(customBegin - lineBuffer_.data());
                    tokenEnd = static_cast<std::size_t>(customEnd - lineBuffer_.data());
                    slot = customSlot;
                }
            }
            if (tokenEnd == TokenLineScanner::npos) {
                const auto byte = static_cast<std::uint8_t>(lineBuffer_[pos]);
                for (const CompiledPattern& pattern : patterns_) {
                    if (!pattern.canStartWith[byte]) {
                        continue;
                    }
                    const std::size_t matchEnd = MatchPattern(pattern, pos);
                    if (matchEnd != TokenLineScanner::npos) {
                        tokenEnd = matchEnd;
                        slot = pattern.slot;
                        break;
                    }
                }
            }
            if (tokenEnd == TokenLineScanner::npos) {
                ++pos;
                continue;
            }

            if (slot == EditorColorSlot::Identifier) {
                std::string_view id(lineBuffer_.data() + tokenBegin, tokenEnd - tokenBegin);
                if (!syntax_.caseSensitive) {
                    wordBuffer_.assign(id);
                    for (char& c : wordBuffer_) {
                        c = ToUpper(c);
                    }
                    id = wordBuffer_;
                }
                if (line[tokenBegin].preprocessor && syntax_.preprocessorIdentifiers.contains(id)) {
                    slot = EditorColorSlot::PreprocessorIdentifier;
                } else if (syntax_.keywords.contains(id)) {
                    slot = EditorColorSlot::Keyword;
                } else if (syntax_.identifiers.contains(id)) {
                    slot = EditorColorSlot::KnownIdentifier;
                } else if (syntax_.preprocessorIdentifiers.contains(id)) {
                    slot = EditorColorSlot::PreprocessorIdentifier;
                }
            }
            for (std::size_t k = tokenBegin; k < tokenEnd; ++k) {
                line[k].colorSlot = slot;
            }
            pos = tokenEnd;
        }
    }
}

// [SECTION] Comment pass ------------------------------------------------------------------

// Walks the lines an edit changed, from the line before the first of them,
// and on past the last of them until a line starts in the state its bits
// were set with: from there on nothing differs from the previous walk.
void CodeEditor::RunCommentPass() {
    const int lineCount = GetLineCount();
    int line = std::clamp(commentLines_.first - 1, 0, lineCount - 1);
    CommentState state = line == 0 ? CommentState{} : lineCommentStates_[static_cast<std::size_t>(line)];
    for (; line < lineCount; ++line) {
        CommentState& stored = lineCommentStates_[static_cast<std::size_t>(line)];
        if (line >= commentLines_.end && state == stored) {
            break;
        }
        stored = state;
        bool preprocessorChanged = false;
        state = ScanCommentLine(lines_[static_cast<std::size_t>(line)], state, preprocessorChanged);
        if (preprocessorChanged) {
            colorRange_.Add(line, line + 1);  // its preprocessor identifiers change colour
        }
    }
}

// Sets all three bits of every glyph of the line, so no glyph keeps a bit
// from an earlier text. Strings are recognised everywhere, also inside
// comments, and do not end at a line end: an unmatched double quote suspends
// comment detection until the next double quote.
CodeEditor::CommentState CodeEditor::ScanCommentLine(EditorLine& line, CommentState state,
                                                     bool& preprocessorChanged) const {
    const std::string_view blockStart = syntax_.commentStart;
    const std::string_view blockEnd = syntax_.commentEnd;
    const std::string_view lineComment = syntax_.singleLineComment;
    const auto preprocessorChar = static_cast<std::uint8_t>(syntax_.preprocessorCharacter);
    // First (or last) bytes of the markers, -1 for an empty marker, so most
    // glyphs are ruled out by one comparison.
    const auto firstByte = [](std::string_view text) {
        return text.empty() ? -1 : static_cast<int>(static_cast<std::uint8_t>(text.front()));
    };
    const int lineCommentFirst = firstByte(lineComment);
    const int blockStartFirst = firstByte(blockStart);
    const int blockEndLast =
        blockEnd.empty() ? -1 : static_cast<int>(static_cast<std::uint8_t>(blockEnd.back()));

    // A block comment opens at the current glyph or an earlier one, so "the
    // opening lies at or before here" is simply "a block comment is open".
    bool continued = false;
    const std::size_t size = line.size();
    std::size_t index = 0;
    while (index < size) {
        const std::uint8_t c = line[index].character;
        if (c != preprocessorChar && !IsSpace(c)) {
            state.firstNonBlank = false;
        }
        if (index == size - 1 && c == '\\') {
            continued = true;
        }
        bool inComment = state.blockOpen;

        // The glyphs this step covers: the character's whole sequence,
        // or the byte a string escape or doubled quote skips.
        std::size_t stepEnd = std::min(size, index + Utf8SequenceLength(c));
        bool mayCloseBlock = false;
        if (state.inString) {
            if (c == '"') {
                if (index + 1 < size && line[index + 1].character == '"') {
                    stepEnd = index + 2;
                } else {
                    state.inString = false;
                }
            } else if (c == '\\') {
                stepEnd = std::min(size, index + 2);
            }
        } else {
            if (state.firstNonBlank && c == preprocessorChar) {
                state.inPreprocessor = true;
            }
            if (c == '"') {
                state.inString = true;
            } else {
                if (c == lineCommentFirst && TextAt(line, index, lineComment)) {
                    state.inLineComment = true;
                } else if (!state.inLineComment && c == blockStartFirst && TextAt(line, index, blockStart)) {
                    state.blockOpen = true;
                }
                inComment = state.blockOpen;
                mayCloseBlock = true;
            }
        }
        for (std::size_t k = index; k < stepEnd; ++k) {
            EditorGlyph& glyph = line[k];
            preprocessorChanged |= glyph.preprocessor != state.inPreprocessor;
            glyph.multiLineComment = inComment;
            glyph.comment = state.inLineComment;
            glyph.preprocessor = state.inPreprocessor;
        }
        if (mayCloseBlock && c == blockEndLast && TextEndsAt(line, index, blockEnd)) {
            state.blockOpen = false;
        }
        index = stepEnd;
    }
    // Only a line that ends in a backslash carries its line comment and
    // preprocessor state on.
    if (!continued) {
        state.inLineComment = false;
        state.inPreprocessor = false;
        state.firstNonBlank = true;
    }
    return state;
}

// [SECTION] Glyph colour -----------------------------------------------------------------

std::uint32_t CodeEditor::GlyphColor(const EditorGlyph& glyph) const {
    if (!colorizerEnabled_) {
        return framePalette_[EditorColorSlot::Default];
    }
    if (glyph.comment) {
        return framePalette_[EditorColorSlot::Comment];
    }
    if (glyph.multiLineComment) {
        return framePalette_[EditorColorSlot::MultiLineComment];
    }
    const std::uint32_t color = framePalette_[glyph.colorSlot];
    if (glyph.preprocessor) {
        return AverageColors(color, framePalette_[EditorColorSlot::Preprocessor]);
    }
    return color;
}
