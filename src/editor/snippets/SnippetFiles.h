// SnippetFiles.h: the snippet library's records and its folder file format.
//
// One folder of snippets is one JSON file: {"folder": name, "snippets":
// [{"code", "name"}...], "version": 1}, indented by two blanks. These are pure
// text functions; reading and writing the files is SnippetLibrary's job.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct Snippet {
    std::string name;
    std::string code;  // HLSL text, kept as bytes

    friend bool operator==(const Snippet&, const Snippet&) = default;
};

struct SnippetFolder {
    std::string name;  // shown in the panel
    std::string path;  // UTF-8 path of the folder's file; may be empty
    std::vector<Snippet> snippets;

    friend bool operator==(const SnippetFolder&, const SnippetFolder&) = default;
};

// The file stem for a folder name: ASCII letters, digits, '_' and '-' stay,
// every other byte becomes '_' (a two-byte character gives "__"); an empty
// name gives "Folder".
std::string SnippetFileStem(std::string_view folderName);

// Reads one folder file's text. Nothing when the text is not JSON or not an
// object whose "snippets" member is an array. The name is the "folder"
// string, else `defaultName`; elements that are not objects, or whose "name"
// or "code" is missing, not a string or empty, are left out. The path stays
// empty. Never throws.
std::optional<SnippetFolder> ParseSnippetFolder(std::string_view text,
                                                std::string_view defaultName);

// The folder file's text (no line break after the closing brace). Snippets
// with an empty name or code are left out. Bytes that are not valid UTF-8
// are written as U+FFFD; never throws.
std::string SnippetFolderToJson(const SnippetFolder& folder);
