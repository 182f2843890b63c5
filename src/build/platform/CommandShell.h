// CommandShell.h: what the build pipeline needs to know about the host's
// command interpreter: which script language it reads, where it and
// PowerShell live, how script text must be encoded for it, and the two
// numbers that name a temporary script (process id, milliseconds since boot).
//
// Windows: cmd.exe and PowerShell from the system folder, batch files in the
// OEM code page. POSIX: /bin/sh reading UTF-8 shell scripts; no PowerShell.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

// The two script languages the build pipeline can write.
enum class ScriptDialect {
    WindowsBatch,  // cmd.exe batch file, CR LF line ends, paths in double quotes
    PosixShell,    // /bin/sh script, LF line ends, paths in single quotes
};

// The dialect of this host's command interpreter.
ScriptDialect HostScriptDialect();

// The id of this process.
std::uint64_t CurrentProcessId();

// Milliseconds since the system started (a 64-bit counter that never wraps
// in practice).
std::uint64_t MillisecondsSinceBoot();

// Full path of the command interpreter that runs a script file: the system
// folder's cmd.exe, or /bin/sh. Empty when the system folder is unknown.
std::filesystem::path CommandInterpreterPath();

// Full path of Windows PowerShell in the system folder; empty where there is
// none (every POSIX host).
std::filesystem::path PowerShellPath();

// Turns UTF-8 script text into the bytes the interpreter reads: Windows
// converts to the console's OEM code page, POSIX keeps UTF-8. Returns false,
// leaving `bytes` alone, when the text is not valid UTF-8 or a character has
// no form in that code page (no best-fit substitutes: a path must not change).
bool EncodeScriptText(std::string_view utf8, std::string& bytes);

}  // namespace platform
