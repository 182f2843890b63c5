// SyntaxDefinition.h: the description of a language that a code editor
// colours, and the built-in HLSL description.
//
// A definition is plain data: word lists, comment markers and the token
// patterns (ECMAScript regular expressions, tried in order, each with the
// colour slot it gives). CodeEditor turns the patterns into matchers when it
// receives a definition. Nothing here parses or compiles shader code.
#pragma once

#include "editor/codeeditor/EditorPalette.h"
#include "editor/codeeditor/EditorPosition.h"

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

// A named word the editor knows: where it is declared ((0, 0) for built-ins)
// and the text its hover tooltip shows.
struct SyntaxIdentifier {
    EditorPosition location;
    std::string declaration;
};

// Hash for string keys that also accepts string_view lookups, so the
// colorizer looks words up without building a string per token.
struct SyntaxWordHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept {
        return std::hash<std::string_view>{}(text);
    }
};
using SyntaxWordSet = std::unordered_set<std::string, SyntaxWordHash, std::equal_to<>>;
using SyntaxIdentifierMap =
    std::unordered_map<std::string, SyntaxIdentifier, SyntaxWordHash, std::equal_to<>>;

// Optional custom token reader, consulted at every scan position before the
// patterns: given the rest of the line [begin, end) it returns true with a
// token [tokenBegin, tokenEnd) inside that range and its slot.
using SyntaxTokenizer = std::function<bool(const char* begin, const char* end,
                                           const char*& tokenBegin, const char*& tokenEnd,
                                           EditorColorSlot& slot)>;

struct SyntaxTokenPattern {
    std::string pattern;  // ECMAScript regular expression, matched anchored
    EditorColorSlot slot = EditorColorSlot::Default;
};

struct SyntaxDefinition {
    std::string name;
    SyntaxWordSet keywords;                       // coloured as keywords
    SyntaxIdentifierMap identifiers;              // known identifiers (with hover text)
    SyntaxIdentifierMap preprocessorIdentifiers;  // coloured as preprocessor identifiers
    std::string commentStart;                     // block comment opener
    std::string commentEnd;                       // block comment closer
    std::string singleLineComment;                // line comment opener
    char preprocessorCharacter = '#';             // starts a preprocessor line
    bool autoIndent = true;                       // a line break copies the leading blanks
    SyntaxTokenizer tokenizer;                    // consulted before the patterns when set
    std::vector<SyntaxTokenPattern> tokenPatterns;
    bool caseSensitive = true;  // when false, words are upper-cased before lookup
};

// The shared HLSL definition, built on first use.
const SyntaxDefinition& HlslSyntaxDefinition();
