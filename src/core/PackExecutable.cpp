// PackExecutable.cpp: building a pack in memory and writing the executable
// that carries it.
#include "core/PackExecutable.h"

#include "core/FileBytes.h"
#include "core/PathText.h"
#include "core/ProjectJson.h"
#include "core/Serializer.h"
#include "core/Slz1.h"
#include "platform/FileSystem.h"

#include <sstream>

namespace fs = std::filesystem;

namespace {

// Adds the prefix and always returns false, so a caller can fail with a single `return Fail(...)`.
// A null `error` pointer just drops the text.
bool Fail(std::string* error, const std::string& text) {
    if (error) {
        *error = "PackExecutable: " + text;
    }
    return false;
}

// The project as its file stores it, without the loader's after-load passes,
// so its paths are the texts the player will look entries up by.
bool ParseStoredProject(const std::string& text, Project& project) {
    try {
        std::istringstream stream(text);
        nlohmann::json document;
        stream >> document;  // the first JSON value, as the project loader reads it
        // Any parse error or missing required key throws, and the catch turns it into false.
        // `project` is assigned only after the whole conversion has succeeded, so a failure leaves
        // it untouched.
        project = document.get<Project>();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// The non-empty file paths a project refers to, in packing order: audio
// clips; then per scene its file-bound channels, its blob and its passes' blobs.
std::vector<std::string> ReferencedPaths(const Project& project) {
    // Duplicates are kept: two scenes naming the same file yield it twice here, and AddFile later
    // skips the second one by its entry name.
    std::vector<std::string> paths;
    auto add = [&](const std::string& path) {
        if (!path.empty()) {
            paths.push_back(path);
        }
    };
    for (const AudioClip& clip : project.audio) {
        add(clip.path);
    }
    for (const Scene& scene : project.scenes) {
        for (const ChannelBinding& binding : scene.bindings) {
            // Only File bindings are packed; a binding of any other type is left out even when its
            // path is set.
            if (binding.bindType == ChannelBindType::File) {
                add(binding.path);
            }
        }
        add(scene.precompiled);
        for (const PostFxPass& pass : scene.postfx) {
            add(pass.precompiled);
        }
    }
    return paths;
}

// Bytes the sources add up to (a hint only: files that are missing or
// unreadable count as nothing).
std::uint64_t SourceBytes(const std::vector<fs::path>& sources) {
    std::uint64_t total = 0;
    for (const fs::path& source : sources) {
        std::error_code ec;
        // A missing or unreadable source sets `ec` and adds zero, so the total can fall short. A
        // source listed twice is counted twice, so the total can also exceed what is packed.
        const std::uintmax_t size = fs::file_size(source, ec);
        total += ec ? 0 : size;
    }
    return total;
}

}  // namespace

// [SECTION] PackBuilder ------------------------------------------------------------------

void PackBuilder::AddEntry(const std::string& name, ByteSpan bytes) {
    ByteVector form;
    // The compressed form is used only when `compress` is set and CompressSlz1 reports success;
    // otherwise the raw bytes are stored. The entry's offset is the data size before appending, so
    // entries lie back to back in the order they were added.
    const ByteSpan stored = compress && CompressSlz1(bytes, form) ? ByteSpan(form) : bytes;
    entries.push_back(PackEntry{name, data.size(), stored.size()});
    names.insert(name);
    PutBytes(data, stored);
}

bool PackBuilder::AddFile(const fs::path& source, const std::string& rawName, std::string* error) {
    // Backslashes become slashes first, so "a\\b.png" and "a/b.png" name one entry. A second
    // request for an existing name succeeds without reading anything.
    const std::string name = PackEntryName(rawName);
    if (names.contains(name)) {
        return true;
    }
    std::error_code ec;
    const bool exists = fs::exists(source, ec);
    if (ec) {
        return Fail(error, "cannot test whether '" + PathToUtf8(source) + "' exists: " + ec.message());
    }
    // A source that does not exist is skipped and still counts as success, leaving no entry. Only
    // a failed existence test is an error.
    if (!exists) {
        return true;
    }
    const std::size_t offset = data.size();
    // Appending straight into `data` avoids holding a second copy of the file. The stored size is
    // how far `data` grew past `offset`.
    if (!compress) {
        // Stored as it is: read straight into the entry data.
        if (!AppendFileBytes(source, data)) {
            return Fail(error, "cannot read '" + PathToUtf8(source) + "' for the entry '" + name + "'");
        }
        entries.push_back(PackEntry{name, offset, data.size() - offset});
        names.insert(name);
        return true;
    }
    std::string bytes;
    if (!ReadFileBytes(source, bytes)) {
        return Fail(error, "cannot read '" + PathToUtf8(source) + "' for the entry '" + name + "'");
    }
    AddEntry(name, AsBytes(bytes));
    return true;
}

void PackBuilder::AddProjectJson(ByteSpan projectFileBytes) {
    // This bypasses AddFile's duplicate check, but the name still goes into `names`, so a later
    // file also named project.json is skipped.
    AddEntry("project.json", projectFileBytes);
}

bool PackBuilder::AddProjectReferencedFiles(const Project& project, const fs::path& projectFolder,
                                            std::string* error) {
    // Each stored path is resolved against the project folder and the workspace root, but the
    // entry is named by the stored text. The player therefore looks it up by the same string the
    // project holds. The first file that fails stops the loop.
    const fs::path root = ResolveWorkspaceRoot(projectFolder);
    for (const std::string& stored : ReferencedPaths(project)) {
        if (!AddFile(ResolveProjectPath(stored, projectFolder, root), stored, error)) {
            return false;
        }
    }
    return true;
}

ByteVector PackBuilder::BuildIndex(const std::vector<PackEntry>& entries, std::uint64_t base) {
    // The layout is: a u32 count, then for each entry a u32 name length, the name bytes, a u64
    // offset and a u64 stored size. `base` turns data offsets into file positions: with a
    // 1000-byte executable, an entry at data offset 40 is recorded at 1040.
    ByteVector index;
    PutU32(index, static_cast<std::uint32_t>(entries.size()));
    for (const PackEntry& entry : entries) {
        PutU32(index, static_cast<std::uint32_t>(entry.name.size()));
        PutBytes(index, AsBytes(entry.name));
        PutU64(index, base + entry.offset);
        PutU64(index, entry.storedSize);
    }
    return index;
}

// [SECTION] PackExecutable -------------------------------------------------------------

bool PackExecutable(const std::string& runtimeExePath, const std::string& outputPath,
                    const std::string& projectPath,
                    const std::vector<std::pair<std::string, std::string>>& extras, bool full,
                    std::string* error) {
    std::string executable;
    if (!ReadFileBytes(PathFromUtf8(runtimeExePath), executable)) {
        return Fail(error, "cannot read the runtime executable '" + runtimeExePath + "'");
    }

    PackBuilder builder;
    // A full pack is stored uncompressed and carries the project. Otherwise entries are compressed
    // and `withProject` is false, so only the extras are packed even when a project path is given.
    builder.compress = !full;
    const bool withProject = full && !projectPath.empty();
    const fs::path projectFile = PathFromUtf8(projectPath);
    const fs::path projectFolder = projectFile.parent_path();
    std::string text;
    Project stored;
    if (withProject) {
        Project loaded;
        std::vector<std::string> messages;  // the caller hears of a failure through `error` only
        // LoadProject, with its usual passes, serves as the validity check, and its last message
        // supplies the error detail. The pack itself uses the raw file text and its stored-form
        // parse.
        if (!Serializer::LoadProject(projectPath, loaded, &messages, false) || !ReadFileBytes(projectFile, text) ||
            !ParseStoredProject(text, stored)) {
            return Fail(error, "cannot load the project '" + projectPath + "'" +
                                   (messages.empty() ? std::string() : ": " + messages.back()));
        }
    }
    if (!builder.compress) {
        // A full pack's entry data is allocated once, from the sources' sizes.
        std::vector<fs::path> sources;
        if (withProject) {
            const fs::path root = ResolveWorkspaceRoot(projectFolder);
            for (const std::string& path : ReferencedPaths(stored)) {
                sources.push_back(ResolveProjectPath(path, projectFolder, root));
            }
        }
        for (const auto& extra : extras) {
            sources.push_back(PathFromUtf8(extra.first));
        }
        builder.data.reserve(text.size() + SourceBytes(sources));
    }
    if (withProject) {
        builder.AddProjectJson(AsBytes(text));
        if (!builder.AddProjectReferencedFiles(stored, projectFolder, error)) {
            return false;
        }
    }
    for (const auto& [source, name] : extras) {
        if (!builder.AddFile(PathFromUtf8(source), name, error)) {
            return false;
        }
    }

    // The output is: executable, entry data, index, the u64 index offset, then the magic. With a
    // 1000-byte executable and 300 bytes of data, the index starts at 1300 and the trailer records
    // 1300.
    const std::uint64_t base = executable.size();
    const std::uint64_t indexOffset = base + builder.data.size();
    const ByteVector index = PackBuilder::BuildIndex(builder.entries, base);
    ByteVector output;
    output.reserve(executable.size() + builder.data.size() + index.size() + kPackTrailerSize);
    PutBytes(output, AsBytes(executable));
    // Releasing each source buffer as soon as it is copied keeps the peak memory close to one copy
    // of the output.
    executable = {};
    PutBytes(output, builder.data);
    builder.data = {};
    PutBytes(output, index);
    PutU64(output, indexOffset);
    PutBytes(output, AsBytes(kPackMagic));

    const fs::path target = PathFromUtf8(outputPath);
    // A bare file name has no parent, so it is written relative to the current folder and no
    // folder is created.
    if (target.has_parent_path()) {
        std::error_code ec;
        fs::create_directories(target.parent_path(), ec);
        if (ec) {
            return Fail(error, "cannot create the folder '" + PathToUtf8(target.parent_path()) +
                                   "': " + ec.message());
        }
    }
    std::string why;
    // The platform's message goes through Fail, so it gets the same prefix as the other errors.
    if (!platform::WriteFileReplacing(target, AsText(output), &why)) {
        return Fail(error, why);
    }
    return true;
}
