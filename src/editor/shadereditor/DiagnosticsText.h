// DiagnosticsText.h: the text work of the Diagnostics window: the clipboard
// form of the messages, and where a click on a message puts the cursor.
//
// Messages are the IDE's EditorDiagnostic records (line and column 1-based,
// 0 when the message has no position). Pure functions.
#pragma once

#include "editor/codeeditor/EditorPosition.h"
#include "editor/shadereditor/ShaderEditorState.h"

#include <string>
#include <string_view>
#include <vector>

// The characters strictly between the first and second `quote` in `text`;
// empty when there are fewer than two or they are adjacent.
std::string QuotedSubstring(std::string_view text, char quote);

// The 0-based line of the first plain-substring occurrence, in `source`, of
// the name `message` quotes (single quotes first, else double quotes); -1
// when either text is empty, nothing is quoted or the name does not occur.
int FindQuotedIdentifierLine(std::string_view message, std::string_view source);

// "Line L, Col C: text" for each message, joined by "\n" (none after the last).
std::string DiagnosticsClipboardText(const std::vector<EditorDiagnostic>& messages);

// Where a click on `message` puts the cursor of a code view showing `source`
// in `lineCount` lines: its line - 1, or the line naming its quoted
// identifier (else 0) when it has no line; clamped to the last line; column
// max(0, column - 1) as an editor column.
EditorPosition DiagnosticTargetPosition(const EditorDiagnostic& message, std::string_view source,
                                        int lineCount);
