// HlslText.h: character-level tools over HLSL source for the micro build:
// the function scanner, the minifier and white-space trimming.
//
// The scanner finds function definitions (used to find helpers defined in
// several modules and to cut duplicate copies); the minifier strips
// comments and collapses white space (each module becomes one short line,
// plus one line per preprocessor directive). Neither parses HLSL: string
// literals and preprocessor lines are scanned like code.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// One function definition found by ScanHlslFunctions.
struct HlslFunctionInfo {
    // Return type word, one space, name, "(", the parameter text exactly as
    // written (spacing and line breaks kept), ")".
    std::string signature;
    std::string declaration;  // the qualifiers, if any, then the signature
    std::string name;
    std::size_t start = 0;      // offset of the first qualifier, else of the return type word
    std::size_t bodyOpen = 0;   // offset of the body's '{'
    std::size_t bodyClose = 0;  // offset of the '}' that closes the body
};

// The definitions "<word> <name>(<params>) {<body>}" in text order. Words
// are identifiers; control keywords (if, while, for, switch, return, else)
// are never a name. The return type is the word right before the name,
// whatever precedes it (a directive line, a literal's suffix). The function
// qualifiers static, inline, precise and export written right before the
// type belong to the definition: `start` is at the first of them and
// `declaration` begins with them (one space after each), while `signature`
// leaves them out, so a static and a plain copy of one helper match.
// Bodies are not searched, so nested definitions are not reported; a
// semantic after the parameters hides a definition. An unbalanced '(' or
// '{' ends the scan with what was found before it. Linear in the text length.
std::vector<HlslFunctionInfo> ScanHlslFunctions(std::string_view text);

// Comments removed (each block comment leaves one space, so the tokens on
// either side stay apart; an unclosed one drops the rest of the text; a
// line comment ending in a backslash goes on over the next line, as it does
// for the compiler) and
// every run of white space collapsed to one space, except that a
// preprocessor directive keeps its own line: the line breaks before and
// after a line whose first non-blank character is '#' (and after each
// backslash-continued line of it) stay, as one line feed. The result is
// trimmed. "//" or "/*" inside a string literal still starts a comment.
std::string MinifyHlsl(std::string_view text);

// `text` without leading and trailing space, tab, carriage return and line
// feed (vertical tab and form feed stay).
std::string TrimWhitespace(std::string_view text);
