// dialogs_win32.cpp: the Windows question box, folder browser, common file
// dialogs and shell open, with UTF-8 texts converted at the call.
#include "platform/Dialogs.h"

#include "core/platform/win32_text.h"

#include <windows.h>
#include <commdlg.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>

namespace platform {

namespace {

// On BFFM_INITIALIZED, selects the folder whose wide string BrowseForFolder passed through lParam.
// A null or empty string leaves the dialog's default selection.
int CALLBACK BrowseCallback(HWND window, UINT message, LPARAM, LPARAM data) {
    const auto* initial = reinterpret_cast<const wchar_t*>(data);
    if (message == BFFM_INITIALIZED && initial != nullptr && initial[0] != L'\0') {
        SendMessageW(window, BFFM_SETSELECTIONW, TRUE, data);
    }
    return 0;
}

// Builds the filter list and a path buffer, runs the open or save dialog, and returns the chosen
// path as UTF-8. It returns nothing when the dialog is cancelled or fails.
std::optional<std::string> RunFileDialog(HWND owner, const FileDialog& dialog, bool save) {
    // The filter is "name\0pattern\0" pairs ended by one more "\0".
    std::wstring filter = win32::Utf8ToWide(dialog.filterName);
    filter += L'\0';
    filter += win32::Utf8ToWide(dialog.filterPattern);
    filter += L'\0';
    for (const auto& [name, pattern] : dialog.moreFilters) {
        filter += win32::Utf8ToWide(name);
        filter += L'\0';
        filter += win32::Utf8ToWide(pattern);
        filter += L'\0';
    }
    if (dialog.allFilesFilter) {
        filter += win32::Utf8ToWide(dialog.allFilesName);
        filter += L'\0';
        filter += L"*.*";
        filter += L'\0';
    }
    // This extra terminator closes the list of pairs.
    filter += L'\0';
    std::wstring file = win32::Utf8ToWide(dialog.initialName);
    // The buffer holds at least pathCapacity characters and always has room for the initial name
    // plus a terminator. With capacity 260, a 10-character name gives 260 and a 300-character name
    // gives 301.
    file.resize(std::max<std::size_t>(dialog.pathCapacity, file.size() + 1), L'\0');
    const std::wstring extension = win32::Utf8ToWide(dialog.defaultExtension);
    const std::wstring folder = win32::Utf8ToWide(dialog.initialFolder);
    OPENFILENAMEW request = {};
    request.lStructSize = sizeof request;
    request.hwndOwner = owner;
    request.lpstrFilter = filter.c_str();
    request.nFilterIndex = 1;
    request.lpstrFile = file.data();
    // nMaxFile counts the whole buffer, including the terminator, so the dialog writes the chosen
    // path into file in place.
    request.nMaxFile = static_cast<DWORD>(file.size());
    request.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    request.lpstrDefExt = extension.empty() ? nullptr : extension.c_str();
    // OFN_NOCHANGEDIR keeps the dialog from changing the process's current folder.
    request.Flags = OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST |
                    (save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);
    const BOOL chosen = save ? GetSaveFileNameW(&request) : GetOpenFileNameW(&request);
    if (!chosen) {
        return std::nullopt;
    }
    // c_str stops at the first null, dropping the unused padding of the buffer.
    return win32::WideToUtf8(file.c_str());
}

}  // namespace

bool AskYesNo(HWND owner, std::string_view caption, std::string_view text) {
    return MessageBoxW(owner, win32::Utf8ToWide(text).c_str(), win32::Utf8ToWide(caption).c_str(),
                       MB_YESNO | MB_ICONQUESTION) == IDYES;
}

// initial must stay alive while the dialog runs, because BrowseCallback reads it through lParam.
// CoUninitialize is called only when this call's CoInitializeEx succeeded.
std::optional<std::string> BrowseForFolder(HWND owner, std::string_view title, std::string_view initialFolder) {
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    const bool comStarted = SUCCEEDED(com);  // S_FALSE: already initialised on this thread
    const std::wstring caption = win32::Utf8ToWide(title);
    const std::wstring initial = win32::Utf8ToWide(initialFolder);
    wchar_t displayName[MAX_PATH] = {};
    BROWSEINFOW info = {};
    info.hwndOwner = owner;
    info.pszDisplayName = displayName;
    info.lpszTitle = caption.c_str();
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_EDITBOX;
    info.lpfn = BrowseCallback;
    info.lParam = reinterpret_cast<LPARAM>(initial.c_str());
    std::optional<std::string> result;
    if (PIDLIST_ABSOLUTE list = SHBrowseForFolderW(&info)) {
        wchar_t path[MAX_PATH] = {};
        // A chosen item that is not a file-system folder leaves result empty. The item list is
        // freed either way.
        if (SHGetPathFromIDListW(list, path)) {
            result = win32::WideToUtf8(path);
        }
        CoTaskMemFree(list);
    }
    if (comStarted) {
        CoUninitialize();
    }
    return result;
}

std::optional<std::string> OpenFileDialog(HWND owner, const FileDialog& dialog) {
    return RunFileDialog(owner, dialog, false);
}

std::optional<std::string> SaveFileDialog(HWND owner, const FileDialog& dialog) {
    return RunFileDialog(owner, dialog, true);
}

// ShellExecuteW returns a value above 32 on success and 32 or less on failure.
bool ShellOpen(std::string_view target) {
    const auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, L"open", win32::Utf8ToWide(target).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    return result > 32;
}

namespace headless_dialogs {
std::vector<Call> Calls() { return {}; }
void SetAnswers(std::string_view) {}
}  // namespace headless_dialogs

}  // namespace platform
