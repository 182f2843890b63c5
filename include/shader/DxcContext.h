// DxcContext.h: one loaded instance of the DirectX Shader Compiler.
//
// A context loads the compiler library at run time (dxcompiler.dll on Windows,
// the project's stand-in library on Linux), creates the compiler's utility,
// compiler and default include-handler objects, and compiles complete HLSL
// text to bytecode, turning the compiler's error text into ShaderDiagnostic
// records. It knows nothing of scenes or wrappers (see ShaderSource.h).
// Several independent contexts exist, one per owner; they share nothing.
#pragma once

#include "platform/DynamicLibrary.h"
#include "shader/DxcApi.h"
#include "shader/ShaderTypes.h"

#include <string>
#include <string_view>
#include <vector>

// Thread safety: a context is used by one thread at a time. Different contexts
// may compile on different threads at once.
class DxcContext {
public:
    DxcContext() = default;
    // Releases the include handler, the compiler and the utility object. Does
    // not free the library: owners call Unload first.
    ~DxcContext();
    DxcContext(const DxcContext&) = delete;
    DxcContext& operator=(const DxcContext&) = delete;

    // Loads the library and creates the three compiler objects, starting from
    // scratch on every call. False when the library or its entry point is
    // missing or an object cannot be created; after a failed object creation
    // the library stays loaded until Unload or the next Load.
    bool Load();

    // Releases the three objects, forgets the entry point and frees the library.
    void Unload();

    // Compiles `source` for `entry` and `profile` ("ps_6_0", "vs_6_0",
    // "cs_6_0"...). Never throws; every failure comes back in the result:
    //   - not loaded: one error "Shader compiler is not initialized" whose file
    //     is `sourceName` (which serves no other purpose);
    //   - "Failed to create source blob" / "Shader compilation failed" when the
    //     compiler itself fails;
    //   - shader errors and warnings as parsed by ParseDxcDiagnostics.
    // A compile with only warnings succeeds and keeps its warnings.
    CompileResult Compile(const std::string& source, const std::string& entry, const std::string& profile,
                          const std::wstring& sourceName, bool optimize);

private:
    IDxcUtils* utils_ = nullptr;
    IDxcCompiler3* compiler_ = nullptr;
    IDxcIncludeHandler* includeHandler_ = nullptr;
    platform::LibraryHandle library_ = nullptr;
    DxcCreateInstanceProc createInstance_ = nullptr;

    void ReleaseObjects();
};

// The compiler arguments for one compile: "-E", "main", "-T", "ps_6_0", "-HV",
// "2021", then "-O3", "-Qstrip_debug", "-Qstrip_reflect", "-Qstrip_priv" with
// `optimize`, or "-Od", "-Zi", "-Qembed_debug" without. Compile replaces the
// entry (index 1) and profile (index 3).
std::vector<std::wstring> BuildDxcArguments(bool optimize);

// Appends one diagnostic per line of a compiler's error text (lines end at a
// line feed; an empty remainder after the last line feed adds nothing). A line
// of the form "file:line:col:..." gives its file, line and column; failing
// that, one holding "file(line,col):" gives them. isError is set when the line
// contains "error".
void ParseDxcDiagnostics(std::string_view errorText, std::vector<ShaderDiagnostic>& diagnostics);

// UTF-16 (or, where wchar_t is 32 bits wide, UTF-32) text as UTF-8; an empty
// input gives an empty text. Unpaired surrogates become U+FFFD, as with the
// Windows conversion.
std::string WideToUtf8(std::wstring_view text);
