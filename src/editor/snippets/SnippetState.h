// SnippetState.h: the snippet library's field group of the IDE object.
#pragma once

#include <string>
#include <vector>

struct SnippetEntry {
    std::string name;
    std::string path;
    std::string code;
};

struct SnippetFolder {
    std::string name;
    std::string path;
    std::vector<SnippetEntry> snippets;
};

struct SnippetLibraryState {
    std::vector<SnippetFolder> folders;
    int selectedFolder = -1;
    int selectedSnippet = -1;
    std::string editorName;
    bool editorDirty = false;
};
