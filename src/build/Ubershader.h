// Ubershader.h: the two outputs made from a micro module table: the shader
// pack "ubershader.bin" (one compiled blob per module, format in
// core/UbershaderPack.h) and the ubershader source text the IDE's viewer
// shows ("U:" + body length + line feed + one module text per line).
//
// Used by the micro shader step and the ubershader viewer. Compiling the
// blobs and choosing shared helpers happen elsewhere.
#pragma once

#include "core/MicroModuleTable.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// Writes `blobs` (one per module, in module-id order) as the pack at `path`,
// creating missing parent folders. The file is replaced only once the whole
// pack is on disk. Returns false with `error` set, and the old file intact,
// when the blobs do not fit the format (more than 65535, or past 4 GiB) or
// the file cannot be written ("Failed to write: " + the path as given).
bool WriteUbershaderPack(const std::vector<std::vector<std::uint8_t>>& blobs, const std::filesystem::path& path,
                         std::string& error);

// "U:", the decimal byte length of the body, a line feed, then the body: each
// module text of `table.sources`, in module order, followed by a line feed.
std::string JoinModuleSources(const MicroModuleTable& table);

// The source text of the saved project at `projectPath` (UTF-8): its module
// table as built for the compact track (helpers not renamed, no copy cut).
// A project without modules gives "U:0\n" and true. Both outputs are cleared
// first; on false `error` is "Project path is empty.", "Failed to load
// project: " + the path, or why the module table could not be built.
bool GenerateUbershaderSource(const std::string& projectPath, std::string& source, std::string& error);
