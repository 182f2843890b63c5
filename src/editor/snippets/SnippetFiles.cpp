// SnippetFiles.cpp: the snippet folder file format (see SnippetFiles.h).
#include "editor/snippets/SnippetFiles.h"

#include <nlohmann/json.hpp>

using nlohmann::json;

std::string SnippetFileStem(std::string_view folderName) {
    std::string stem;
    stem.reserve(folderName.size());
    // Each byte is tested alone, so "My shaders!" gives "My_shaders_".
    for (const char c : folderName) {
        const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                          (c >= '0' && c <= '9') || c == '_' || c == '-';
        stem.push_back(kept ? c : '_');
    }
    // Only an empty name reaches the fallback, since every byte of a nonempty name yields one
    // character; "!" gives "_".
    return stem.empty() ? std::string("Folder") : stem;
}

namespace {

// A missing key and a non-string value both read as empty, which the callers' emptiness tests then
// drop.
std::string StringMember(const json& object, const char* key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

std::optional<SnippetFolder> ParseSnippetFolder(std::string_view text,
                                                std::string_view defaultName) {
    const json root = json::parse(text.begin(), text.end(), nullptr, false);
    if (!root.is_object()) {
        return std::nullopt;  // also a parse error: parse gives a discarded value
    }
    const auto list = root.find("snippets");
    if (list == root.end() || !list->is_array()) {
        return std::nullopt;
    }
    SnippetFolder folder;
    const auto name = root.find("folder");
    // A "folder" member that is not a string falls back to `defaultName` just as a missing one
    // does.
    folder.name = name != root.end() && name->is_string() ? name->get<std::string>()
                                                          : std::string(defaultName);
    // Array order is kept; a bad element is skipped without failing the whole folder.
    for (const json& element : *list) {
        if (!element.is_object()) {
            continue;
        }
        Snippet snippet{StringMember(element, "name"), StringMember(element, "code")};
        if (!snippet.name.empty() && !snippet.code.empty()) {
            folder.snippets.push_back(std::move(snippet));
        }
    }
    return folder;
}

std::string SnippetFolderToJson(const SnippetFolder& folder) {
    json snippets = json::array();
    for (const Snippet& snippet : folder.snippets) {
        // The same filter as ParseSnippetFolder, so writing and reading back yields the same
        // snippets.
        if (snippet.name.empty() || snippet.code.empty()) {
            continue;
        }
        snippets.push_back(json{{"name", snippet.name}, {"code", snippet.code}});
    }
    // nlohmann::json objects keep keys sorted, so the file reads "folder", "snippets", "version",
    // and each snippet "code" before "name", whatever order is listed here.
    const json root{{"folder", folder.name}, {"snippets", std::move(snippets)}, {"version", 1}};
    // Snippet code is whatever bytes the user typed or loaded: replace what is
    // not UTF-8 instead of letting dump throw.
    return root.dump(2, ' ', false, json::error_handler_t::replace);
}
