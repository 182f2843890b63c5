// Process.h: starting another program and reading what it writes, and
// telling whether a process is still running.
//
// A program is always started by its full path with an argument list; no
// command interpreter stands in between and the OS search order (which on
// Windows tries the current folder first) is never used. Windows: CreateProcessW
// with the program as application name, no window, and only the output pipe
// inherited. POSIX: posix_spawn with standard input from the null device and
// every other descriptor closed. Used by the build pipeline's command runner,
// its tool locator and the IDE's video export, which finds its encoder on
// PATH with FindProgramOnPath.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct ProcessStart {
    // Full path of the program file.
    std::filesystem::path program;
    // UTF-8 arguments after the program name.
    std::vector<std::string> arguments;
    // Windows only: the whole command line (program name included), used as it
    // stands instead of one quoted from `program` and `arguments` (the command
    // interpreter's "/S /C" form has quoting rules of its own). Ignored on POSIX.
    std::optional<std::string> windowsCommandLine;
    // Standard output and standard error both go to one pipe the caller reads;
    // otherwise both are discarded.
    bool captureOutput = false;
};

// A started child. Not copyable; one thread uses it at a time.
class ChildProcess {
public:
    virtual ~ChildProcess() = default;

    // Waits up to `timeoutMs` milliseconds (negative: without limit) for the
    // child to end. True once it has ended.
    virtual bool Wait(int timeoutMs) = 0;

    // The number of output bytes that can be read now without blocking; 0 when
    // none are waiting, when output is not captured or when the pipe is closed.
    virtual size_t PeekOutput() = 0;

    // Reads at most `size` bytes of output, blocking until some arrive. Returns
    // the count; 0 at the end of the output or on a failed read.
    virtual size_t ReadOutput(char* buffer, size_t size) = 0;

    // The child's exit code once it has ended; 1 when it cannot be read (the
    // child is still running, or the OS gives none). A POSIX child ended by a
    // signal gives 128 + the signal number, as shells report it.
    virtual int ExitCode() = 0;
};

// Whether a process with the id `processId` is running now (POSIX: it exists,
// though it may belong to another user; Windows: it can be opened, or is
// refused for rights only, and has not ended).
bool ProcessIsRunning(unsigned long processId);

// Starts `start.program`. Returns null and fills `error` (when given) with a
// sentence naming the program and the OS's reason when it cannot be started.
// Destroying a child that still runs leaves it running: call Wait first.
std::unique_ptr<ChildProcess> StartProcess(const ProcessStart& start, std::string* error);

// The absolute folders of a PATH-style `list`, in order: the pieces between
// `separator`s, each trimmed of blanks and tabs; empty and relative pieces
// are skipped, so the current folder never counts. Pure text, the same on
// every host (what counts as absolute is the host's rule).
std::vector<std::filesystem::path> AbsoluteSearchFolders(std::string_view list, char separator);

// The full path of the program `baseName` (as ProgramFileName names it:
// "ffmpeg" is "ffmpeg.exe" on Windows) in the first absolute PATH folder that
// holds it as a program file (POSIX: a regular file this process may execute;
// Windows: a regular file). nullopt when PATH is unset or no folder holds it.
std::optional<std::filesystem::path> FindProgramOnPath(std::string_view baseName);

// The command line Windows programs split back into `program` and `arguments`
// (the C runtime's rules): an argument without blanks, tabs, line breaks or
// double quotes stays as it is; any other, the empty one included, is put in
// double quotes, a double quote inside is escaped with a backslash and the
// backslashes before a double quote, or before the closing quote, are doubled.
// The program name is put in double quotes when it holds a blank or a tab.
// Pure text, the same on every host.
std::string WindowsCommandLine(std::string_view program, const std::vector<std::string>& arguments);

}  // namespace platform
