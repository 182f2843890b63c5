// SnippetState.h: the snippet library's field group of the IDE object: the
// loaded folders, the selection, the next generated snippet number, the
// Snippets panel's editing state and text fields, and the file writer the
// library saves through (a seam tests use to make a write fail).
#pragma once

#include "editor/snippets/SnippetFiles.h"

#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// Writes a whole file; platform::WriteFileReplacing unless a test replaces it.
using SnippetFileWriter = bool (*)(const std::filesystem::path& target, std::string_view bytes,
                                   std::string* error);

struct SnippetLibraryState {
    std::vector<SnippetFolder> snippetFolders;  // in load order
    int selectedSnippetFolder = -1;
    int selectedSnippet = -1;
    std::string snippetsFolderPath;  // UTF-8; the folder holding the JSON files
    int nextSnippetNumber = 1;       // for the next "Snippet <n>"

    // Panel editing state: the working text of the snippet code editor and
    // which snippet it belongs to.
    bool snippetEditorLocked = true;
    bool snippetEditDirty = false;
    int snippetEditFolder = -1;
    int snippetEditIndex = -1;
    std::string snippetEditText;

    // The panel's text fields, and the folder the name field was filled
    // from (-1: refill it). A deletion resets this and snippetEditFolder, so
    // whatever moves into the selected position is shown afresh.
    int folderNameFieldFolder = -1;
    std::array<char, 128> folderNameField{};
    std::array<char, 64> newFolderField{};
    std::array<char, 128> snippetNameField{};

    // The last file the library could not write (empty when the last save
    // wrote everything), shown by the panel.
    std::string saveFailure;

    SnippetFileWriter writeFile = nullptr;  // null: platform::WriteFileReplacing
};
