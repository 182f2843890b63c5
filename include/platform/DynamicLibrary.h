// DynamicLibrary.h: loading a shared library that ships beside the program.
//
// Used for libraries the product loads at run time rather than links (the
// shader compiler). A library is only ever loaded by its full path from the
// program's own folder (Windows also accepts the system folder), never through
// the OS's default search order, which includes the current folder: the IDE
// changes its current folder to each opened project, and a project must not be
// able to plant a library that then runs inside the IDE.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Opaque handle of a loaded library; null means "not loaded".
using LibraryHandle = void*;

// Generic function pointer for a looked-up export; cast it to the export's
// real type with reinterpret_cast.
using LibraryFunction = void (*)();

// The platform's file name for a library: "dxcompiler" gives "dxcompiler.dll"
// on Windows and "libdxcompiler.so" on POSIX hosts.
std::string LibraryFileName(std::string_view baseName);

// The full paths LoadProgramLibrary tries for `baseName`, in its order: the
// program's folder and, on Windows, the system folder (or only the test
// folder of OverrideLibraryFolder). Lets a caller ask whether the library is
// where it would be loaded from without loading it.
std::vector<std::filesystem::path> ProgramLibraryPaths(std::string_view baseName);

// The base names (see LibraryFileName) of the shader compiler's libraries
// that ship beside a program, main library first: "dxcompiler" and "dxil" (the
// validator it loads) on Windows; "dxcompiler" alone on POSIX hosts, whose
// stand-in has no companion.
std::vector<std::string> ShaderCompilerLibraries();

// The file names of programs the shader compiler's libraries start, which
// ship beside them: none on Windows; "dxcompiler_worker", the process the
// stand-in compiles in, on POSIX hosts.
std::vector<std::string> ShaderCompilerPrograms();

// Loads the library `baseName` (see LibraryFileName) by full path from the
// program's folder; on Windows, when it is not there, from the system folder.
// The library's own dependencies are resolved from its folder and the system
// folder only (Windows). Returns null when no such file loads; never throws.
// Any thread may call it.
LibraryHandle LoadProgramLibrary(std::string_view baseName);

// The address of the export `name`, or null when the library has none (or the
// handle is null).
LibraryFunction LibrarySymbol(LibraryHandle library, const char* name);

// Releases one load of the library. A null handle is ignored.
void FreeProgramLibrary(LibraryHandle library);

// Test hook: from now on LoadProgramLibrary looks only in `folder` (no system
// folder fallback); an empty path restores the normal places. Tests use it to
// point the loader at a folder without the library, or with a broken one.
void OverrideLibraryFolder(const std::filesystem::path& folder);

}  // namespace platform
