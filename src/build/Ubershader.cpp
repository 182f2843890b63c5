// Ubershader.cpp: writing the shader pack and joining module texts.
#include "build/Ubershader.h"

#include "build/MicroModules.h"
#include "core/PathText.h"
#include "core/Serializer.h"
#include "core/UbershaderPack.h"
#include "platform/FileSystem.h"

#include <system_error>

bool WriteUbershaderPack(const std::vector<std::vector<std::uint8_t>>& blobs, const std::filesystem::path& path,
                         std::string& error) {
    // Encoding comes first, so a blob list the format rejects returns before any folder is made or
    // the old file is touched.
    ByteVector pack;
    if (!EncodeUbershaderPack(blobs, pack, error)) {
        return false;
    }
    // A folder that cannot be made shows up as a failed write.
    std::error_code ignored;
    // A bare file name has no parent path, so nothing is created and the file lands relative to
    // the current folder.
    if (path.has_parent_path()) {
        std::filesystem::create_directories(path.parent_path(), ignored);
    }
    if (!platform::WriteFileReplacing(path, AsText(pack), nullptr)) {
        error = "Failed to write: " + PathToUtf8(path);
        return false;
    }
    return true;
}

std::string JoinModuleSources(const MicroModuleTable& table) {
    // Each text counts its size plus one for its trailing line feed: texts "ab" and "c" give 3 + 2
    // = 5, so the result is "U:5\nab\nc\n".
    std::size_t bodySize = 0;
    for (const std::string& text : table.sources) {
        bodySize += text.size() + 1;
    }
    std::string joined = "U:" + std::to_string(bodySize) + "\n";
    joined.reserve(joined.size() + bodySize);
    for (const std::string& text : table.sources) {
        joined.append(text).append("\n");
    }
    return joined;
}

bool GenerateUbershaderSource(const std::string& projectPath, std::string& source, std::string& error) {
    source.clear();
    error.clear();
    if (projectPath.empty()) {
        error = "Project path is empty.";
        return false;
    }
    Project project;
    if (!Serializer::LoadProject(projectPath, project)) {
        error = "Failed to load project: " + projectPath;
        return false;
    }
    MicroModuleTable table;
    // ApplyKeepEntrypoints is not called here, so every duplicate helper definition stays in the
    // joined text.
    if (!BuildMicroModuleTable(project, false, table, error)) {
        return false;
    }
    source = JoinModuleSources(table);
    return true;
}
