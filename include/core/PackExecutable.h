// PackExecutable.h: writing a self-contained executable, the runtime
// executable's bytes followed by a pack of named files (core/PackFormat.h).
//
// The build pipeline calls PackExecutable as a build's last step: a full pack
// (project file, the files it refers to, the extras; all stored as they are)
// for the ordinary player, a size-budgeted pack (the extras only, each in
// SLZ1 form where that is smaller) for the micro player. Reading a pack is
// runtime/AssetPack.h's job.
#pragma once

#include "core/ByteIo.h"
#include "core/PackFormat.h"
#include "core/Project.h"

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

// The pack being built in memory.
struct PackBuilder {
    bool compress = false;             // store each entry in SLZ1 form where that pays
    ByteVector data;                   // the entry data, as it will follow the executable
    std::vector<PackEntry> entries;    // in the order added; offsets relative to `data`
    std::set<std::string> names;       // names added so far

    // Appends an entry under `name` as given (no duplicate check): the SLZ1
    // form when `compress` is set and CompressSlz1 succeeds, else the bytes.
    void AddEntry(const std::string& name, ByteSpan bytes);

    // Adds the file at `source` under `name` ('\' turned into '/'). A name
    // already added and a file that does not exist are skipped (true).
    // Returns false, with `error` naming the file, when its existence cannot
    // be tested or it exists but cannot be read; nothing is added then.
    bool AddFile(const std::filesystem::path& source, const std::string& name, std::string* error);

    // Adds the project file's bytes as "project.json".
    void AddProjectJson(ByteSpan projectFileBytes);

    // Adds every file `project` refers to, in this order: audio clips; then
    // per scene its file-bound channels, its blob and its post passes' blobs.
    // `project` holds the paths as stored in its file: each entry is named by
    // that text (the name the player asks for) and read from where the
    // project loader resolves it against `projectFolder`. Fails as AddFile.
    bool AddProjectReferencedFiles(const Project& project, const std::filesystem::path& projectFolder,
                                   std::string* error);

    // The index: u32 count, then per entry its name, base + offset and size.
    static ByteVector BuildIndex(const std::vector<PackEntry>& entries, std::uint64_t base);
};

// Writes `outputPath` (UTF-8; missing parent folders are created): the
// runtime executable's bytes, then a pack. With `full`: "project.json" from
// `projectPath` (when not empty), the files the project refers to and the
// extras, raw. Without: the extras only, compressed where that pays. Each
// extra is (source file path, entry name); a later entry of a name already
// added is skipped, and an extra that does not exist is left out.
//
// Returns true once the whole file is on disk. Returns false, with `error`
// (when given) saying why, when the runtime executable cannot be read, the
// project does not load (full), a file to pack exists but cannot be read,
// the output folder cannot be created or the output cannot be written. The
// output is replaced only after it was written completely: a failure leaves
// any earlier file at `outputPath` as it was.
bool PackExecutable(const std::string& runtimeExePath, const std::string& outputPath,
                    const std::string& projectPath,
                    const std::vector<std::pair<std::string, std::string>>& extras, bool full,
                    std::string* error = nullptr);
