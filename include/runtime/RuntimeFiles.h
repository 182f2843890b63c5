// RuntimeFiles.h: where the player looks for a project's files on disk (and,
// for music, in its pack): the search orders of shader blobs and other
// project files, and of audio clips.
//
// Used by the player's loading (runtime/DemoPlayer.h). Nothing here reports
// an error: a file that is missing, unreadable or empty is a false result.
// The candidate lists are exposed so that the orders can be checked apart
// from the file system.
#pragma once

#include "core/ByteIo.h"

#include <string>
#include <string_view>
#include <vector>

// Reads the whole file at `path` (UTF-8) into `bytes`. True only when the
// file opened and is not empty; `bytes` is empty otherwise. An empty path
// gives false.
bool ReadFileBytes(const std::string& path, ByteVector& bytes);

// The places LoadRuntimeFile tries, in order: `relativePath` as given
// (current folder, or absolute); below the project file's folder; below
// `executableFolder`. A candidate whose folder is empty is left out.
std::vector<std::string> RuntimeFileCandidates(const std::string& relativePath,
                                               const std::string& projectFilePath,
                                               const std::string& executableFolder);

// Reads the first of RuntimeFileCandidates (with the running executable's
// folder) that ReadFileBytes accepts. On success `resolvedPath` (when given)
// names it. On failure `bytes` is empty. An empty relative path gives false.
bool LoadRuntimeFile(const std::string& relativePath, const std::string& projectFilePath, ByteVector& bytes,
                     std::string* resolvedPath = nullptr);

// Pack entry names to try for an audio clip stored as `storedPath`: the
// stored text; its '/' form when different; with a file name N (the last
// component by the platform's path rules), "assets/audio/N" and "audio/N".
std::vector<std::string> AudioClipPackCandidates(const std::string& storedPath);

// Files to try for the clip on disk: the stored path; its '/' form when
// different; with the project file's folder F: F joined with the stored path
// (an absolute stored path stays as it is), and with a file name N also
// F/assets/audio/N and F/audio/N, joined by the platform's rules.
std::vector<std::string> AudioClipDiskCandidates(const std::string& storedPath,
                                                 const std::string& projectFilePath);
