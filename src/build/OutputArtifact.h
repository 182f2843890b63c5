// OutputArtifact.h: the small file steps around a build's outputs: checking
// that the final artifact can be written, quoting text for a PowerShell
// literal, writing bytes or text to a file, and re-anchoring a project's
// relative asset paths to its folder.
//
// Failures return false with one message in `error` (untouched on success);
// nothing here writes to the build log. No state is kept between calls.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// Creates the output's folder and, when the output exists, checks that it
// can be opened for writing (without changing it). A file a running program
// holds gives "Output artifact is in use or write-protected: ...".
bool PrepareOutputArtifact(const std::filesystem::path& outputPath, std::string& error);

// `text` ready to stand between single quotes in PowerShell: every quote
// that ends such a literal (' and the typographic U+2018 to U+201B) is
// written twice. No quotes are added around it.
std::string QuotePowerShellLiteral(const std::string& text);

// Replace the file's whole content, byte for byte (no line-end translation).
// The new content goes through a temporary file, so a failed write leaves
// the old file intact. Missing folders are created.
bool WriteBinaryFile(const std::filesystem::path& filePath, const std::vector<std::uint8_t>& bytes,
                     std::string& error);
bool WriteTextFile(const std::filesystem::path& filePath, const std::string& text,
                   std::string& error);

// A relative asset path that names nothing from the current folder but does
// name something under `projectFolder` becomes that joined path. Empty and
// absolute paths, and paths found from the current folder, stay as they are.
void ResolveProjectAssetPaths(const std::filesystem::path& projectFolder, std::string& assetPath);
