// CodeEditorDraw.cpp: how a code editor draws itself each frame: the Render
// entry, and the text area with its line-number gutter, current line,
// selection, blinking cursor, coloured text runs, whitespace marks and the
// identifier tooltip. Everything goes into the window's draw list; only the
// lines inside the visible height are drawn, so a frame costs the same
// wherever the view is scrolled.
#include "editor/codeeditor/CodeEditor.h"

#include "platform/ImGuiCompat.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>

namespace {

// The marks are drawn in fixed colours, and they are not part of the palette that global alpha is
// applied to.
constexpr std::uint32_t kTabMarkColor = 0x90909090;
constexpr std::uint32_t kSpaceMarkColor = 0x80808080;
// The cursor is hidden while the elapsed clock time is at most 400 and shown above that. After
// 800, blinkStart_ restarts the cycle.
constexpr double kBlinkHiddenMs = 400.0;
constexpr double kBlinkPeriodMs = 800.0;

// The colour with its alpha multiplied by the style's global alpha.
std::uint32_t WithGlobalAlpha(std::uint32_t color, float globalAlpha) {
    // For example, alpha 0x80 with a global alpha of 0.5 gives 128 / 255 * 0.5 ≈ 0.251. That
    // becomes 0.251 * 255 + 0.5 ≈ 64.5, which truncates to 0x40, so the value is rounded rather
    // than cut off.
    const float alpha = static_cast<float>((color >> 24) & 0xFF) / 255.0f * globalAlpha;
    const auto alphaByte =
        static_cast<std::uint32_t>(std::clamp(alpha, 0.0f, 1.0f) * 255.0f + 0.5f);
    return (color & 0x00FFFFFF) | (alphaByte << 24);
}

}  // namespace

void SetCodeEditorFont(CodeEditor& editor, ImFont* font) {
    // A null font leaves the current comment font as it is.
    if (font != nullptr) {
        editor.SetCommentFont(font, ImGuiCompat::FontOwnSize(font));
    }
}

void CodeEditor::Render(const char* title, ImVec2 size, bool border) {
    withinRender_ = true;
    // Both flags are cleared at the start of each Render, so afterwards they report only changes
    // made during this frame.
    textChanged_ = false;
    cursorPositionChanged_ = false;

    // Each push here is popped at the end of Render, in reverse order.
    ImGui::PushStyleColor(ImGuiCol_ChildBg,
                          ImGui::ColorConvertU32ToFloat4(framePalette_[EditorColorSlot::Background]));
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0.0f, 0.0f));
    // With noChildWindow_ set, the editor draws into the current window and does not open its own
    // child window.
    if (!noChildWindow_) {
        ImGuiCompat::BeginChild(title, size, border,
                                ImGuiWindowFlags_HorizontalScrollbar |
                                    ImGuiWindowFlags_AlwaysHorizontalScrollbar |
                                    ImGuiWindowFlags_NoMove);
    }
    const bool keyboard = handleKeyboardInput_;
    if (keyboard) {
        // Input is handled before ColorizeStep, so an edit made this frame gets its comment pass
        // and first colouring chunk before it is drawn.
        HandleKeyboard();
        ImGuiCompat::PushAllowKeyboardFocus(true);
    }
    if (handleMouseInput_) {
        HandleMouse();
    }
    ColorizeStep();
    DrawText();
    if (keyboard) {
        ImGuiCompat::PopAllowKeyboardFocus();
    }
    if (!noChildWindow_) {
        ImGui::EndChild();
    }
    ImGui::PopStyleVar();
    ImGui::PopStyleColor();
    withinRender_ = false;
}

void CodeEditor::DrawText() {
    // Measure the font and derive this frame's palette.
    const char hash = '#';
    const float fontWidth = TextWidth(&hash, &hash + 1);
    // The width of '#' is used as the fixed character advance, and the line height is scaled by
    // lineSpacing_.
    characterAdvance_ = ImVec2(fontWidth, ImGui::GetTextLineHeightWithSpacing() * lineSpacing_);
    const float globalAlpha = ImGui::GetStyle().Alpha;
    // The palette is rebuilt every frame, so a change in the style's alpha takes effect at once.
    for (std::size_t slot = 0; slot < kEditorColorSlotCount; ++slot) {
        framePalette_.colors[slot] = WithGlobalAlpha(basePalette_.colors[slot], globalAlpha);
    }

    // The visible content area. Before any item is submitted the cursor sits
    // at the content's origin, so the available region is the visible size.
    const ImVec2 content = ImGui::GetContentRegionAvail();
    if (scrollToTop_) {
        scrollToTop_ = false;
        ImGui::SetScrollY(0.0f);
    }
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const float scrollX = ImGui::GetScrollX();
    const float scrollY = ImGui::GetScrollY();
    const float advanceY = characterAdvance_.y;
    const int lineCount = GetLineCount();
    const int firstLine = std::max(0, static_cast<int>(std::floor(scrollY / advanceY)));
    const int lastLine = std::max(
        0, std::min(lineCount - 1, static_cast<int>(std::floor((scrollY + content.y) / advanceY))));

    // Gutter: wide enough for the line count.
    char gutter[32];
    // The gutter width comes from the line count with a space on each side. For example, 1234
    // lines measure " 1234 ".
    std::snprintf(gutter, sizeof(gutter), " %d ", lineCount);
    textStart_ = ImGui::CalcTextSize(gutter).x + static_cast<float>(leftMargin_);

    const float fontSize = ImGui::GetFontSize();
    const float spaceWidth = SpaceWidth();
    const bool focused = ImGui::IsWindowFocused();
    const EditorPosition cursor = GetCursorPosition();
    const EditorPosition selectionStart = state_.selectionStart;
    const EditorPosition selectionEnd = state_.selectionEnd;
    float longest = textStart_;

    for (int lineNo = firstLine; lineNo <= lastLine && !IsEmptyText(); ++lineNo) {
        const EditorLine& line = lines_[lineNo];
        const float top = origin.y + static_cast<float>(lineNo) * advanceY;
        const float textX = origin.x + textStart_;
        const int maxColumn = LineMaxColumn(lineNo);
        const EditorPosition lineStart{lineNo, 0};
        const EditorPosition lineEnd{lineNo, maxColumn};

        // Only the drawn lines are measured, so the horizontal scroll range follows the lines in
        // view.
        longest = std::max(longest, textStart_ + TextDistanceToLineStart(lineEnd));

        // Selection on this line.
        float from = -1.0f;
        float to = -1.0f;
        // `from` is 0 when the selection started on an earlier line. `to` stops at the line end,
        // and it grows by one advance when the selection goes on to a later line, which marks the
        // line break as selected. A -1 means the selection does not touch this line.
        if (selectionStart <= lineEnd) {
            from = selectionStart > lineStart ? TextDistanceToLineStart(selectionStart) : 0.0f;
        }
        if (selectionEnd > lineStart) {
            to = TextDistanceToLineStart(selectionEnd < lineEnd ? selectionEnd : lineEnd);
            if (selectionEnd.line > lineNo) {
                to += characterAdvance_.x;
            }
        }
        if (from != -1.0f && to != -1.0f && from < to) {
            drawList->AddRectFilled(ImVec2(textX + from, top), ImVec2(textX + to, top + advanceY),
                                    framePalette_[EditorColorSlot::Selection]);
        }

        // Line number, right-aligned against the text.
        char number[32];
        // The number is drawn with two trailing spaces, and its right edge sits at textX, which
        // keeps it clear of the text.
        std::snprintf(number, sizeof(number), "%d  ", lineNo + 1);
        const float numberWidth = ImGui::CalcTextSize(number).x;
        drawList->AddText(ImVec2(textX - numberWidth, top), framePalette_[EditorColorSlot::LineNumber],
                          number);

        // Current line and cursor.
        if (cursor.line == lineNo) {
            // The current line is only filled when nothing is selected. The fill starts at scrollX
            // and spans the visible width, so it covers the view however far it is scrolled.
            if (!HasSelection()) {
                const ImVec2 fillStart(origin.x + scrollX, top);
                const ImVec2 fillEnd(fillStart.x + content.x, top + advanceY);
                drawList->AddRectFilled(fillStart, fillEnd,
                                        framePalette_[focused ? EditorColorSlot::CurrentLineFill
                                                              : EditorColorSlot::CurrentLineFillInactive]);
                drawList->AddRect(fillStart, fillEnd, framePalette_[EditorColorSlot::CurrentLineEdge],
                                  1.0f, 0, 1.0f);
            }
            if (focused) {
                const double now = clock_();
                const double elapsed = now - blinkStart_;
                if (elapsed > kBlinkHiddenMs) {
                    float width = 1.0f;
                    const int index = IndexOfPosition(cursor);
                    const float cursorX = TextDistanceToLineStart(cursor);
                    // In overwrite mode the cursor is as wide as the character under it: for a tab
                    // it reaches to the next tab stop, and otherwise it is the width of the
                    // character's bytes.
                    if (overwrite_ && index < static_cast<int>(line.size())) {
                        const std::uint8_t c = line[index].character;
                        if (c == '\t') {
                            width = TabEnd(cursorX) - cursorX;
                        } else {
                            char sequence[6];
                            // The length is capped at 6 so the copy never writes past the end of
                            // `sequence`.
                            const int length = std::min({Utf8SequenceLength(c), 6,
                                                         static_cast<int>(line.size()) - index});
                            for (int k = 0; k < length; ++k) {
                                sequence[k] = static_cast<char>(line[index + k].character);
                            }
                            width = TextWidth(sequence, sequence + length);
                        }
                    }
                    drawList->AddRectFilled(ImVec2(textX + cursorX, top),
                                            ImVec2(textX + cursorX + width, top + advanceY),
                                            framePalette_[EditorColorSlot::Cursor]);
                    if (elapsed > kBlinkPeriodMs) {
                        blinkStart_ = now;
                    }
                }
            }
        }

        // Text in runs of one colour; tabs and spaces end a run.
        std::uint32_t runColor = line.empty() ? framePalette_[EditorColorSlot::Default]
                                              : GlyphColor(line.front());
        bool runIsComment = !line.empty() && (line.front().comment || line.front().multiLineComment);
        float offset = 0.0f;
        runBuffer_.clear();
        // Comment runs use commentFont_ and its size when one is set. The offset grows by the
        // width measured in the font actually drawn, so the glyphs after a comment run start where
        // it really ended.
        const auto flushRun = [&]() {
            ImFont* font = ImGui::GetFont();
            float size = fontSize;
            if (runIsComment && commentFont_ != nullptr) {
                font = commentFont_;
                size = commentFontSize_ > 0.0f ? commentFontSize_ : fontSize;
            }
            const char* begin = runBuffer_.data();
            const char* end = begin + runBuffer_.size();
            drawList->AddText(font, size, ImVec2(textX + offset, top), runColor, begin, end);
            offset += font->CalcTextSizeA(size, FLT_MAX, -1.0f, begin, end).x;
            runBuffer_.clear();
        };
        const int size = static_cast<int>(line.size());
        for (int i = 0; i < size;) {
            const EditorGlyph& glyph = line[i];
            const std::uint32_t color = GlyphColor(glyph);
            const bool isComment = glyph.comment || glyph.multiLineComment;
            const std::uint8_t c = glyph.character;
            // A run ends when the colour or the comment status changes, and before every tab or
            // space. Blanks are never put into a run; they only move the offset.
            if (!runBuffer_.empty() &&
                (color != runColor || c == '\t' || c == ' ' || isComment != runIsComment)) {
                flushRun();
            }
            runColor = color;
            runIsComment = isComment;
            if (c == '\t') {
                const float tabStart = offset;
                // A tab advances to the next tab stop, so its width depends on where it starts.
                offset = TabEnd(offset);
                if (showWhitespace_) {
                    const float y = top + fontSize * 0.5f;
                    const ImVec2 lineFrom(textX + tabStart + 1.0f, y);
                    const ImVec2 lineTo(textX + offset - 1.0f, y);
                    const float head = fontSize * 0.2f;
                    drawList->AddLine(lineFrom, lineTo, kTabMarkColor);
                    drawList->AddLine(lineTo, ImVec2(lineTo.x - head, y - head), kTabMarkColor);
                    drawList->AddLine(lineTo, ImVec2(lineTo.x - head, y + head), kTabMarkColor);
                }
                ++i;
            } else if (c == ' ') {
                if (showWhitespace_) {
                    const float y = top + fontSize * 0.5f;
                    drawList->AddCircleFilled(ImVec2(textX + offset + spaceWidth * 0.5f, y), 1.5f,
                                              kSpaceMarkColor, 4);
                }
                offset += spaceWidth;
                ++i;
            } else {
                // The whole UTF-8 sequence goes into the run together, so a character is never
                // split across two runs. The sequence is clipped at the end of the line.
                const int length = std::min(Utf8SequenceLength(c), size - i);
                for (int k = 0; k < length; ++k) {
                    runBuffer_ += static_cast<char>(line[i + k].character);
                }
                i += length;
            }
        }
        if (!runBuffer_.empty()) {
            flushRun();
        }
    }

    // Tooltip for a known identifier under the mouse.
    if (ImGui::IsWindowHovered() && ImGui::IsMousePosValid()) {
        const std::string word = WordAt(ScreenToPosition(ImGui::GetIO().MousePos));
        if (!word.empty()) {
            // Known identifiers are looked up before preprocessor identifiers, and the first
            // match's declaration is shown as the tooltip.
            const auto known = syntax_.identifiers.find(word);
            const auto preprocessor = syntax_.preprocessorIdentifiers.find(word);
            const SyntaxIdentifier* identifier =
                known != syntax_.identifiers.end() ? &known->second
                : preprocessor != syntax_.preprocessorIdentifiers.end() ? &preprocessor->second
                                                                        : nullptr;
            if (identifier != nullptr) {
                ImGui::BeginTooltip();
                ImGui::TextUnformatted(identifier->declaration.c_str());
                ImGui::EndTooltip();
            }
        }
    }

    // Reserve the scroll area of the whole text.
    ImGui::Dummy(ImVec2(longest + 2.0f, static_cast<float>(lineCount) * advanceY));

    // Scrolling to the cursor is a one-time request: it runs after the content size is reserved,
    // and it also focuses the window.
    if (scrollToCursor_) {
        EnsureCursorVisible();
        ImGui::SetWindowFocus();
        scrollToCursor_ = false;
    }
}
