// Dialogs.h: the questions and choosers the IDE puts to its user: a Yes/No
// question, the folder browser, open and save dialogs, and opening a file or
// folder with its associated program. (One-button message boxes: MessageBox.h.)
//
// Windows: MessageBoxW, SHBrowseForFolderW, GetOpenFileNameW /
// GetSaveFileNameW and ShellExecuteW, texts converted from UTF-8. POSIX hosts
// have no desktop: each call writes one line on standard error and takes its
// answer from QUORVALIN_HEADLESS_DIALOGS, e.g. "folder=/w;save=/p/a.json;
// question=yes", answers used in order per kind (folder, open, save,
// question); without an answer a dialog is cancelled and a question says no.
// Lines: "question [<caption>] <text> -> yes|no",
// "dialog <folder|open|save> -> <path>|cancelled", "shell open <target>".
#pragma once

#include "platform/D3D12Api.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// Yes/No question with the question icon; true for Yes.
bool AskYesNo(HWND owner, std::string_view caption, std::string_view text);

// The folder browser (file-system folders only, with an edit box), opened on
// `initialFolder` when it is not empty. The chosen folder, or nullopt.
std::optional<std::string> BrowseForFolder(HWND owner, std::string_view title,
                                           std::string_view initialFolder);

struct FileDialog {
    std::string filterName;        // e.g. "Project (*.json)"
    std::string filterPattern;     // e.g. "*.json"
    std::string defaultExtension;  // without the dot; empty for none
    std::string initialName;       // the file name the dialog starts with
    std::string initialFolder;
    // Further (name, pattern) filters after the first, before the all-files one.
    std::vector<std::pair<std::string, std::string>> moreFilters = {};
    bool allFilesFilter = false;   // adds `allFilesName` "*.*" after the filters; the first stays chosen
    std::string allFilesName = "All Files";
    // Characters the dialog's path buffer holds, terminator included; a
    // longer choice fails as a cancel.
    std::size_t pathCapacity = 32768;
};

// The chosen existing file (open: the path and the file must exist) or
// target file (save: the path must exist; replacing a file asks first), or
// nullopt when cancelled.
std::optional<std::string> OpenFileDialog(HWND owner, const FileDialog& dialog);
std::optional<std::string> SaveFileDialog(HWND owner, const FileDialog& dialog);

// Opens a file or folder with its associated program; false when refused.
bool ShellOpen(std::string_view target);

// [SECTION] Linux stand-in: the record of what was asked -------------------------
namespace headless_dialogs {

struct Call {
    std::string kind;    // "question", "folder", "open", "save", "shell"
    std::string caption; // question caption, dialog title or filter name
    std::string text;    // question text, initial folder or name, shell target
    std::string answer;  // "yes" / "no", the path, or "cancelled"
    FileDialog fileDialog;  // open and save: what the dialog was given
    std::string flags;      // open and save: the dialog's flags, e.g. "OFN_PATHMUSTEXIST|OFN_FILEMUSTEXIST"
};

std::vector<Call> Calls();
// Replaces the answers (same syntax as the environment variable) and forgets the calls.
void SetAnswers(std::string_view answers);

}  // namespace headless_dialogs

}  // namespace platform
