// AutoIndent.h: the Shader Editor's HLSL re-indenter and the line splitter it
// uses.
//
// Plain text in, plain text out; nothing here touches the editor. The
// indenter counts braces outside strings, character literals and line
// comments; block comments are not recognised, so braces inside /* */ count.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Splits at "\n", dropping every "\r"; the piece after the last "\n" is
// always added, so "" gives one empty line and "a\n" gives "a" and "".
std::vector<std::string> SplitCodeLines(std::string_view text);

// Re-indents `text`: each line's leading whitespace is replaced by depth x
// width spaces (width below 1 counts as 1), none for a line starting with
// '#'; a line starting with '}' closes a level first; whitespace-only lines
// become empty. Lines are joined with "\n" (carriage returns are dropped).
// Bytes of multi-byte UTF-8 sequences are kept as they are.
std::string AutoIndentHlsl(std::string_view text, int width);
