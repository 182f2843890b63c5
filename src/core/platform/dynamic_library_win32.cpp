// dynamic_library_win32.cpp: run-time libraries on Windows. Each library is
// loaded by full path from the application folder, then from System32, with
// its dependencies resolved from its own folder and System32 only; the current
// folder and PATH are never searched.
#include "platform/DynamicLibrary.h"

#include "core/PathText.h"
#include "platform/FileSystem.h"

#include <windows.h>

#include <mutex>
#include <vector>

namespace fs = std::filesystem;

namespace platform {

namespace {

std::mutex gOverrideMutex;
fs::path gOverrideFolder;

fs::path SystemFolder() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const UINT length = GetSystemDirectoryW(buffer.data(), static_cast<UINT>(buffer.size()));
        if (length == 0) {
            return {};
        }
        if (length < buffer.size()) {
            return fs::path(std::wstring(buffer.data(), length));
        }
        buffer.resize(length);  // length includes the terminator here
    }
}

// The folders to try, in order.
std::vector<fs::path> LibraryFolders() {
    {
        std::lock_guard<std::mutex> lock(gOverrideMutex);
        if (!gOverrideFolder.empty()) {
            return {gOverrideFolder};
        }
    }
    std::vector<fs::path> folders;
    if (fs::path program = ExecutablePath().parent_path(); !program.empty()) {
        folders.push_back(std::move(program));
    }
    if (fs::path system = SystemFolder(); !system.empty()) {
        folders.push_back(std::move(system));
    }
    return folders;
}

}  // namespace

std::string LibraryFileName(std::string_view baseName) {
    return std::string(baseName) + ".dll";
}

std::vector<std::string> ShaderCompilerLibraries() {
    return {"dxcompiler", "dxil"};
}

std::vector<std::string> ShaderCompilerPrograms() {
    return {};
}

std::vector<fs::path> ProgramLibraryPaths(std::string_view baseName) {
    const fs::path name = PathFromUtf8(LibraryFileName(baseName));
    std::vector<fs::path> files;
    for (const fs::path& folder : LibraryFolders()) {
        std::error_code ec;
        fs::path file = fs::absolute(folder, ec) / name;
        if (!ec) {
            files.push_back(std::move(file));
        }
    }
    return files;
}

LibraryHandle LoadProgramLibrary(std::string_view baseName) {
    for (const fs::path& file : ProgramLibraryPaths(baseName)) {
        // LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR requires a full path and makes the
        // library's folder (not the application's current folder) the place
        // its own dependencies (dxil.dll beside dxcompiler.dll) come from.
        HMODULE module = LoadLibraryExW(file.c_str(), nullptr,
                                        LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
        if (module) {
            return module;
        }
    }
    return nullptr;
}

LibraryFunction LibrarySymbol(LibraryHandle library, const char* name) {
    if (!library || !name) {
        return nullptr;
    }
    return reinterpret_cast<LibraryFunction>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void FreeProgramLibrary(LibraryHandle library) {
    if (library) {
        FreeLibrary(static_cast<HMODULE>(library));
    }
}

void OverrideLibraryFolder(const fs::path& folder) {
    std::lock_guard<std::mutex> lock(gOverrideMutex);
    gOverrideFolder = folder;
}

}  // namespace platform
