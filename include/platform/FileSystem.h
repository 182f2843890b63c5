// FileSystem.h: the OS file services the core needs beyond std::filesystem.
//
// Paths are std::filesystem::path values; build them from UTF-8 text with
// PathFromUtf8 (core/PathText.h), never from ANSI text.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The user's temporary folder (Windows: GetTempPathW; POSIX: TMPDIR, else
// /tmp). nullopt when the OS gives none or only an over-long one.
std::optional<std::filesystem::path> TempFolder();

// The full path of the running program's own file; empty when unknown.
std::filesystem::path ExecutablePath();

// The platform's file name for a program: "QuorvalinPlayer" gives
// "QuorvalinPlayer.exe" on Windows and stays "QuorvalinPlayer" on POSIX hosts.
std::string ProgramFileName(std::string_view baseName);

// Writes `bytes` as the whole new content of `target` without ever leaving a
// partly written file behind: the bytes go to a new file in the same folder,
// are flushed to disk, and only then renamed over `target`.
//
// Returns true on success. On failure returns false, fills `error` (when
// given) with a sentence naming the file and the OS's reason, removes the
// temporary file and leaves any existing `target` byte-identical.
// An existing target's permission bits are kept (POSIX).
bool WriteFileReplacing(const std::filesystem::path& target, std::string_view bytes,
                        std::string* error);

// The temporary file WriteFileReplacing writes `target`'s bytes to before the
// rename: "." + target's name + "." + process id + "." + number + ".tmp" in
// target's folder.
std::filesystem::path ReplacementTempFile(const std::filesystem::path& target, unsigned long processId,
                                          unsigned number);

// Removes the temporary files of `target` (as ReplacementTempFile names them)
// that a process ended mid-write left in target's folder: only regular files
// of exactly that pattern whose process is no longer running, and none in
// other folders. Errors are ignored. Returns how many were removed.
int RemoveLeftOverReplacementFiles(const std::filesystem::path& target);

}  // namespace platform
