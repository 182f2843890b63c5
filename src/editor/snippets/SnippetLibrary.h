// SnippetLibrary.h: loading and saving the snippet library, and the changes
// the Snippets panel makes to it (folders and snippets added, renamed and
// deleted). Works on the library's field group alone, so it runs without an
// IDE object; the IDE's LoadSnippets, SaveSnippets and DrawSnippets call it.
#pragma once

#include "editor/snippets/SnippetState.h"

#include <string>
#include <string_view>

// Where the library lives: the workspace folder (may be empty), the per-user
// settings folder and the application root (which holds editor_assets), all
// UTF-8.
struct SnippetLibraryRoots {
    std::string workspaceFolder;
    std::string userSettingsFolder;
    std::string applicationRoot;
};

// Rebuilds the library: picks and creates the snippets folder, seeds it from
// editor_assets/presets/snippets (never overwriting), loads every "*.json"
// file in it sorted by path, else the older per-user "snippets.json" as
// "General", else one empty "General" folder on a free file name. Resets the
// selection and the next snippet number. Unreadable or malformed files are
// skipped; nothing is reported and nothing is written.
void LoadSnippetLibrary(SnippetLibraryState& library, const SnippetLibraryRoots& roots);

// Reads one folder file and appends its folder when the file is valid;
// raises nextSnippetNumber past the folder's snippet count.
void LoadSnippetFolder(SnippetLibraryState& library, const std::string& path,
                       std::string_view defaultName);

// Writes every folder to its file (its path, else its name's stem + ".json"
// in the snippets folder), each through the library's writer. Returns true
// when every write succeeded; else saveFailure names the first file that
// could not be written. Does nothing (and succeeds) without a snippets folder.
bool SaveSnippetLibrary(SnippetLibraryState& library);

// The path a folder is saved to (UTF-8).
std::string SnippetFolderTarget(const SnippetLibraryState& library, const SnippetFolder& folder);

// [SECTION] Changes made by the Snippets panel --------------------------------
// Each saves the library when it changed something and returns whether the
// save succeeded (true when nothing had to be written).

// A new empty folder "General" on the first free file name (General.json,
// General_2.json, ...), appended and selected; nothing is written.
void AddDefaultSnippetFolder(SnippetLibraryState& library);

// Renames the folder `index`; an empty name becomes "Folder <index + 1>"
// (returned through `name`). A name of a new stem moves the folder to the
// first free file; the old file is deleted only once the new one is written,
// else the folder keeps its old name and path.
bool RenameSnippetFolder(SnippetLibraryState& library, int index, std::string& name);

// Appends a folder named `name` ("Folder <count + 1>" when empty) on a free
// file name and selects it.
bool AddSnippetFolder(SnippetLibraryState& library, std::string name);

// Removes the selected folder and deletes its file; refused (false, nothing
// changed) while it is the only folder.
bool DeleteSelectedSnippetFolder(SnippetLibraryState& library);

// The three lines every new snippet starts with.
extern const char* const kDefaultSnippetCode;

// Appends "Snippet <nextSnippetNumber>" with the default code to the selected
// folder and selects it as the snippet being edited.
bool AddEmptySnippet(SnippetLibraryState& library);

// Renames the selected snippet; an empty name becomes "Snippet <next>"
// (returned through `name`).
bool RenameSelectedSnippet(SnippetLibraryState& library, std::string& name);

// Removes the selected snippet; the selection moves to the new last snippet
// when it was the last.
bool DeleteSelectedSnippet(SnippetLibraryState& library);

// The selected folder and snippet, or null.
SnippetFolder* SelectedSnippetFolder(SnippetLibraryState& library);
Snippet* SelectedSnippet(SnippetLibraryState& library);
