// SnippetLibrary.cpp: loading, saving and changing the snippet library (see
// SnippetLibrary.h). Paths are UTF-8 text in the library and become
// std::filesystem paths only here.
#include "editor/snippets/SnippetLibrary.h"

#include "core/FileBytes.h"
#include "core/PathText.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <system_error>

namespace fs = std::filesystem;

// It ends in a line break, so InsertCodeAtCursor adds none to it.
const char* const kDefaultSnippetCode =
    "float4 SnippetFunc(float2 uv, float t) {\n"
    "    return float4(uv, sin(t), 1.0);\n"
    "}\n";

namespace {

// [SECTION] Paths ---------------------------------------------------------------------

// A path that cannot be examined counts as absent.
bool IsRegularFile(const fs::path& path) {
    std::error_code error;
    // The error_code overload reports a failure through `error` instead of throwing, and the
    // failure reads as false.
    return fs::is_regular_file(path, error);
}

bool Exists(const fs::path& path) {
    std::error_code error;
    return fs::exists(path, error);
}

bool SamePath(const std::string& a, const std::string& b) {
    // Purely lexical: "a/./b.json" matches "a/b.json", but nothing touches the disk, so links are
    // not followed.
    return PathFromUtf8(a).lexically_normal() == PathFromUtf8(b).lexically_normal();
}

fs::path SnippetsFolder(const SnippetLibraryState& library) {
    return PathFromUtf8(library.snippetsFolderPath);  // empty: the current folder
}

// The first of base/stem.json, base/stem_2.json, ... that no file and no
// other folder of the library (`except` is the folder being moved) claims.
// `ownFile` is the moving folder's current file, which does not count.
std::string FreeFolderFile(const SnippetLibraryState& library, const std::string& stem,
                           int except, const std::string& ownFile) {
    const fs::path base = SnippetsFolder(library);
    // Stops at the first free candidate: with Shaders.json on disk and Shaders_2.json claimed by
    // another folder, stem "Shaders" gives Shaders_3.json.
    for (int n = 1;; ++n) {
        const std::string name = n == 1 ? stem + ".json" : stem + "_" + std::to_string(n) + ".json";
        const std::string candidate = PathToUtf8(base / PathFromUtf8(name));
        // A file on disk blocks the name unless it is the moving folder's own file, so a rename
        // that keeps the stem keeps the file.
        bool taken = Exists(PathFromUtf8(candidate)) &&
                     (ownFile.empty() || !SamePath(candidate, ownFile));
        for (int i = 0; !taken && i < static_cast<int>(library.snippetFolders.size()); ++i) {
            const SnippetFolder& other = library.snippetFolders[static_cast<std::size_t>(i)];
            // Another folder claims its path, or its name-derived file when it has none, even if
            // never written; `except` keeps the moving folder from blocking itself.
            taken = i != except && SamePath(SnippetFolderTarget(library, other), candidate);
        }
        if (!taken) {
            return candidate;
        }
    }
}

std::optional<std::string> ReadWholeFile(const fs::path& path) {
    std::string bytes;
    if (!ReadFileBytes(path, bytes)) {
        return std::nullopt;
    }
    return bytes;
}

// Copies the shipped snippet files that the snippets folder lacks. A copy
// that fails is skipped; the others are still copied.
void SeedSnippets(const fs::path& seedFolder, const fs::path& target) {
    std::error_code error;
    // Through the error_code overloads, an unreadable folder or a failed step ends the loop
    // instead of throwing, so nothing more is copied.
    fs::directory_iterator it(seedFolder, error);
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        const fs::path& source = it->path();
        if (source.extension() != ".json" || !IsRegularFile(source)) {
            continue;
        }
        const fs::path destination = target / source.filename();
        std::error_code exists;
        if (fs::exists(destination, exists) || exists) {
            continue;  // never overwrite, and never guess over a path we cannot examine
        }
        std::error_code copy;
        // copy_options::none fails rather than overwrite a file created since the check; the error
        // is dropped so the remaining files are still copied.
        fs::copy_file(source, destination, fs::copy_options::none, copy);
    }
}

std::vector<fs::path> FolderFiles(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code error;
    fs::directory_iterator it(folder, error);
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        if (it->path().extension() == ".json" && IsRegularFile(it->path())) {
            files.push_back(it->path());
        }
    }
    // Sorted by path, so folders load, and appear, in file name order.
    std::sort(files.begin(), files.end());
    return files;
}

// Writes every folder; the UTF-8 targets that could not be written go to
// `failed`.
void WriteFolders(SnippetLibraryState& library, std::vector<std::string>& failed) {
    // A writer set on the library replaces platform::WriteFileReplacing.
    const SnippetFileWriter write =
        library.writeFile != nullptr ? library.writeFile : &platform::WriteFileReplacing;
    for (const SnippetFolder& folder : library.snippetFolders) {
        const std::string target = SnippetFolderTarget(library, folder);
        // Later folders are written even after a failure, so `failed` lists every failed target in
        // folder order.
        if (!write(PathFromUtf8(target), SnippetFolderToJson(folder), nullptr)) {
            failed.push_back(target);
        }
    }
    // Only the first failure is kept, and a fully successful save clears an earlier one.
    library.saveFailure = failed.empty() ? std::string() : failed.front();
}

bool Save(SnippetLibraryState& library, std::vector<std::string>& failed) {
    // After LoadSnippetLibrary this is never empty, since the chosen folder always ends in
    // "snippets".
    if (library.snippetsFolderPath.empty()) {
        return true;
    }
    std::error_code error;
    // Recreated on each save in case it was removed since loading; its error is ignored and only
    // the writes are judged.
    fs::create_directories(SnippetsFolder(library), error);
    WriteFolders(library, failed);
    return failed.empty();
}

}  // namespace

// [SECTION] Loading and saving ------------------------------------------------------

std::string SnippetFolderTarget(const SnippetLibraryState& library, const SnippetFolder& folder) {
    // A loaded or placed folder keeps its file; only one without a path is saved under its name,
    // e.g. "My shaders!" goes to <snippets>/My_shaders_.json.
    if (!folder.path.empty()) {
        return folder.path;
    }
    return PathToUtf8(SnippetsFolder(library) / PathFromUtf8(SnippetFileStem(folder.name) + ".json"));
}

void LoadSnippetFolder(SnippetLibraryState& library, const std::string& path,
                       std::string_view defaultName) {
    const std::optional<std::string> text = ReadWholeFile(PathFromUtf8(path));
    if (!text) {
        return;
    }
    std::optional<SnippetFolder> folder = ParseSnippetFolder(*text, defaultName);
    if (!folder) {
        return;
    }
    // Set here because ParseSnippetFolder leaves the path empty; the folder is later saved back to
    // this same file.
    folder->path = path;
    const int count = static_cast<int>(folder->snippets.size());
    if (count > 0) {
        // Only raises the counter: folders of 3 and 5 snippets leave it at 6, so new names start
        // past the largest folder's count.
        library.nextSnippetNumber = std::max(library.nextSnippetNumber, count + 1);
    }
    library.snippetFolders.push_back(std::move(*folder));
}

void LoadSnippetLibrary(SnippetLibraryState& library, const SnippetLibraryRoots& roots) {
    // The old indices could point past the new folder list, so every one is reset before the
    // folders are replaced.
    library.snippetFolders.clear();
    library.selectedSnippetFolder = -1;
    library.selectedSnippet = -1;
    library.nextSnippetNumber = 1;
    library.snippetEditFolder = -1;
    library.snippetEditIndex = -1;
    library.folderNameFieldFolder = -1;
    library.saveFailure.clear();

    const fs::path userFolder = PathFromUtf8(roots.userSettingsFolder);
    const fs::path folder = roots.workspaceFolder.empty()
                                ? userFolder / "snippets"
                                : PathFromUtf8(roots.workspaceFolder) / "snippets";
    library.snippetsFolderPath = PathToUtf8(folder);
    std::error_code error;
    // A creation error is ignored; the is_directory test below then finds no folder and loading
    // falls through to the older file or the default.
    fs::create_directories(folder, error);

    const fs::path seed = PathFromUtf8(roots.applicationRoot) / "editor_assets" / "presets" / "snippets";
    std::error_code seedError;
    // Seeding before loading lets the shipped files load in this same pass; a shipped file the
    // user deleted is copied again on each load.
    if (fs::is_directory(seed, seedError)) {
        SeedSnippets(seed, folder);
    }

    std::error_code folderError;
    if (fs::is_directory(folder, folderError)) {
        for (const fs::path& file : FolderFiles(folder)) {
            // The file's stem names the folder when it holds no "folder" string.
            LoadSnippetFolder(library, PathToUtf8(file), PathToUtf8(file.stem()));
        }
    }
    if (library.snippetFolders.empty()) {
        const fs::path legacy = userFolder / "snippets.json";
        // The older file is read only when no folder file loaded, and without a user folder it is
        // not looked for at all; it keeps its own path, so saves go back into snippets.json.
        if (!roots.userSettingsFolder.empty() && IsRegularFile(legacy)) {
            LoadSnippetFolder(library, PathToUtf8(legacy), "General");
        }
    }
    if (library.snippetFolders.empty()) {
        AddDefaultSnippetFolder(library);
    }
    // At least one folder exists by now, so front() is valid; its first snippet, if any, starts
    // selected.
    library.selectedSnippetFolder = 0;
    library.selectedSnippet = library.snippetFolders.front().snippets.empty() ? -1 : 0;
}

bool SaveSnippetLibrary(SnippetLibraryState& library) {
    std::vector<std::string> failed;
    return Save(library, failed);
}

// [SECTION] Folders ---------------------------------------------------------------------

SnippetFolder* SelectedSnippetFolder(SnippetLibraryState& library) {
    const int index = library.selectedSnippetFolder;
    if (index < 0 || index >= static_cast<int>(library.snippetFolders.size())) {
        return nullptr;
    }
    return &library.snippetFolders[static_cast<std::size_t>(index)];
}

Snippet* SelectedSnippet(SnippetLibraryState& library) {
    SnippetFolder* folder = SelectedSnippetFolder(library);
    const int index = library.selectedSnippet;
    if (folder == nullptr || index < 0 || index >= static_cast<int>(folder->snippets.size())) {
        return nullptr;
    }
    return &folder->snippets[static_cast<std::size_t>(index)];
}

void AddDefaultSnippetFolder(SnippetLibraryState& library) {
    SnippetFolder folder;
    folder.name = "General";
    // A General.json that could not be loaded is not ours to overwrite.
    if (!library.snippetsFolderPath.empty()) {
        folder.path = FreeFolderFile(library, SnippetFileStem(folder.name), -1, std::string());
    }
    library.snippetFolders.push_back(std::move(folder));
    library.selectedSnippetFolder = static_cast<int>(library.snippetFolders.size()) - 1;
}

bool RenameSnippetFolder(SnippetLibraryState& library, int index, std::string& name) {
    if (index < 0 || index >= static_cast<int>(library.snippetFolders.size())) {
        // An out-of-range index changes nothing and counts as success.
        return true;
    }
    if (name.empty()) {
        // Numbered by position: index 2 becomes "Folder 3", written back to the caller's `name`.
        name = "Folder " + std::to_string(index + 1);
    }
    SnippetFolder& folder = library.snippetFolders[static_cast<std::size_t>(index)];
    if (name == folder.name) {
        return true;
    }
    const std::string oldName = folder.name;
    const std::string oldPath = folder.path;
    // The current target is passed as the folder's own file, so renaming "a b" to "a!b" (both stem
    // "a_b") keeps a_b.json.
    const std::string target =
        FreeFolderFile(library, SnippetFileStem(name), index, SnippetFolderTarget(library, folder));
    folder.name = name;
    folder.path = target;

    std::vector<std::string> failed;
    // The whole library is saved, so other folders' failures also land in `failed`.
    Save(library, failed);
    // Success of the rename is judged by this folder's new file alone; other failures only affect
    // the returned value.
    const bool written = std::none_of(failed.begin(), failed.end(), [&](const std::string& path) {
        return SamePath(path, target);
    });
    if (!written) {
        // The old file still holds this folder: keep using it.
        folder.name = oldName;
        folder.path = oldPath;
        // Overrides what Save recorded, so saveFailure names this folder's target.
        library.saveFailure = target;
        return false;
    }
    if (!oldPath.empty() && !SamePath(oldPath, target)) {
        std::error_code error;
        // A removal error is ignored; a leftover old file would load as a second copy of the
        // folder next time.
        fs::remove(PathFromUtf8(oldPath), error);
    }
    return failed.empty();
}

bool AddSnippetFolder(SnippetLibraryState& library, std::string name) {
    if (name.empty()) {
        // Numbered by count: with two folders an unnamed one becomes "Folder 3" even if that name
        // exists; its file still gets a free name.
        name = "Folder " + std::to_string(library.snippetFolders.size() + 1);
    }
    SnippetFolder folder;
    folder.name = std::move(name);
    // The file name is claimed before saving, so two folders of one name land on Name.json and
    // Name_2.json.
    folder.path = FreeFolderFile(library, SnippetFileStem(folder.name), -1, std::string());
    library.snippetFolders.push_back(std::move(folder));
    library.selectedSnippetFolder = static_cast<int>(library.snippetFolders.size()) - 1;
    library.selectedSnippet = -1;
    return SaveSnippetLibrary(library);
}

bool DeleteSelectedSnippetFolder(SnippetLibraryState& library) {
    const int index = library.selectedSnippetFolder;
    const int count = static_cast<int>(library.snippetFolders.size());
    // At least one folder always remains, which keeps LoadSnippetLibrary's front() selection
    // valid.
    if (count <= 1 || index < 0 || index >= count) {
        return false;
    }
    const std::string path = library.snippetFolders[static_cast<std::size_t>(index)].path;
    library.snippetFolders.erase(library.snippetFolders.begin() + index);
    // Only deleting the last folder moves the selection back: deleting index 2 of 3 selects 1,
    // while deleting index 0 leaves 0, now the old second folder.
    if (index >= count - 1) {
        library.selectedSnippetFolder = count - 2;
    }
    library.selectedSnippet = -1;
    library.snippetEditFolder = -1;
    library.folderNameFieldFolder = -1;
    if (!path.empty()) {
        std::error_code error;
        fs::remove(PathFromUtf8(path), error);
    }
    return SaveSnippetLibrary(library);
}

// [SECTION] Snippets --------------------------------------------------------------------

bool AddEmptySnippet(SnippetLibraryState& library) {
    SnippetFolder* folder = SelectedSnippetFolder(library);
    if (folder == nullptr) {
        return true;
    }
    folder->snippets.push_back(
        Snippet{"Snippet " + std::to_string(library.nextSnippetNumber++), kDefaultSnippetCode});
    library.selectedSnippet = static_cast<int>(folder->snippets.size()) - 1;
    library.snippetEditText = kDefaultSnippetCode;
    library.snippetEditFolder = library.selectedSnippetFolder;
    library.snippetEditIndex = library.selectedSnippet;
    // The edit buffer starts as the saved code and clean, so the new snippet shows no unsaved
    // changes.
    library.snippetEditDirty = false;
    return SaveSnippetLibrary(library);
}

bool RenameSelectedSnippet(SnippetLibraryState& library, std::string& name) {
    Snippet* snippet = SelectedSnippet(library);
    if (snippet == nullptr) {
        return true;
    }
    if (name.empty()) {
        // Uses up a number just as AddEmptySnippet does, so a later new snippet never reuses this
        // name.
        name = "Snippet " + std::to_string(library.nextSnippetNumber++);
    }
    if (name == snippet->name) {
        return true;
    }
    snippet->name = name;
    return SaveSnippetLibrary(library);
}

bool DeleteSelectedSnippet(SnippetLibraryState& library) {
    SnippetFolder* folder = SelectedSnippetFolder(library);
    // A null snippet covers a null folder too, so `folder` is valid past this check.
    if (SelectedSnippet(library) == nullptr) {
        return true;
    }
    folder->snippets.erase(folder->snippets.begin() + library.selectedSnippet);
    const int count = static_cast<int>(folder->snippets.size());
    // Deleting index 2 of 3 selects index 1; deleting the only snippet leaves -1, with nothing
    // selected.
    if (library.selectedSnippet >= count) {
        library.selectedSnippet = count - 1;
    }
    library.snippetEditIndex = -1;  // whatever now sits at the selection is shown afresh
    return SaveSnippetLibrary(library);
}
