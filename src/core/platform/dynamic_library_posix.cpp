// dynamic_library_posix.cpp: run-time libraries on POSIX hosts (dlopen by
// full path from the program's folder; the current folder is never searched).
#include "platform/DynamicLibrary.h"

#include "platform/FileSystem.h"

#include <dlfcn.h>

#include <mutex>

namespace fs = std::filesystem;

namespace platform {

namespace {

std::mutex gOverrideMutex;
fs::path gOverrideFolder;

fs::path LibraryFolder() {
    {
        std::lock_guard<std::mutex> lock(gOverrideMutex);
        if (!gOverrideFolder.empty()) {
            return gOverrideFolder;
        }
    }
    return ExecutablePath().parent_path();
}

}  // namespace

std::string LibraryFileName(std::string_view baseName) {
    return "lib" + std::string(baseName) + ".so";
}

std::vector<std::string> ShaderCompilerLibraries() {
    return {"dxcompiler"};
}

std::vector<std::string> ShaderCompilerPrograms() {
    return {"dxcompiler_worker"};
}

std::vector<fs::path> ProgramLibraryPaths(std::string_view baseName) {
    const fs::path folder = LibraryFolder();
    if (folder.empty()) {
        return {};
    }
    std::error_code ec;
    fs::path file = fs::absolute(folder, ec) / LibraryFileName(baseName);
    if (ec) {
        return {};
    }
    return {std::move(file)};
}

LibraryHandle LoadProgramLibrary(std::string_view baseName) {
    for (const fs::path& file : ProgramLibraryPaths(baseName)) {
        // A path with a slash makes dlopen open exactly this file.
        if (LibraryHandle library = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL)) {
            return library;
        }
    }
    return nullptr;
}

LibraryFunction LibrarySymbol(LibraryHandle library, const char* name) {
    if (!library || !name) {
        return nullptr;
    }
    void* address = ::dlsym(library, name);
    // POSIX guarantees that a data pointer from dlsym converts to a function pointer.
    return reinterpret_cast<LibraryFunction>(address);
}

void FreeProgramLibrary(LibraryHandle library) {
    if (library) {
        ::dlclose(library);
    }
}

void OverrideLibraryFolder(const fs::path& folder) {
    std::lock_guard<std::mutex> lock(gOverrideMutex);
    gOverrideFolder = folder;
}

}  // namespace platform
