// OutputArtifact.cpp: output check, PowerShell quoting, file writers and
// asset path re-anchoring.
#include "build/OutputArtifact.h"

#include "build/BuildPaths.h"
#include "build/platform/BuildPlatform.h"
#include "core/PathText.h"
#include "platform/FileSystem.h"

#include <string_view>

namespace fs = std::filesystem;

namespace {

bool WriteWholeFile(const fs::path& filePath, std::string_view bytes, std::string& error) {
    // A missing folder that cannot be made shows as a failed write below.
    std::error_code ec;
    if (const fs::path parent = filePath.parent_path(); !parent.empty()) {
        fs::create_directories(parent, ec);
    }
    if (!platform::WriteFileReplacing(filePath, bytes, nullptr)) {
        error = "Failed to write: " + PathToUtf8(filePath);
        return false;
    }
    return true;
}

}  // namespace

bool PrepareOutputArtifact(const fs::path& outputPath, std::string& error) {
    const fs::path parent = outputPath.parent_path();
    if (!parent.empty()) {
        std::error_code ec;
        fs::create_directories(parent, ec);
        if (ec) {
            error = "Failed to create output directory: " + PathToUtf8(parent);
            return false;
        }
    }
    if (!EntryExists(outputPath)) {
        return true;
    }
    const platform::OverwriteCheck check = platform::CheckExistingFileWritable(outputPath);
    switch (check.status) {
        case platform::OverwriteCheck::Status::Writable:
            return true;
        case platform::OverwriteCheck::Status::Locked:
            error = "Output artifact is in use or write-protected: " + PathToUtf8(outputPath) +
                    ". Close any running instance before rebuilding.";
            return false;
        case platform::OverwriteCheck::Status::Failed:
            break;
    }
    error = "Unable to open output artifact for overwrite: " + PathToUtf8(outputPath) + " (" +
            check.errorCode + ").";
    return false;
}

std::string QuotePowerShellLiteral(const std::string& text) {
    std::string quoted;
    quoted.reserve(text.size() + 8);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\'') {
            quoted += "''";
            continue;
        }
        // PowerShell also ends a single-quoted string at the typographic
        // quotes U+2018 to U+201B (UTF-8 E2 80 98 to E2 80 9B); a doubled one
        // stands for itself.
        if (static_cast<unsigned char>(c) == 0xE2 && i + 2 < text.size() &&
            static_cast<unsigned char>(text[i + 1]) == 0x80 &&
            static_cast<unsigned char>(text[i + 2]) >= 0x98 &&
            static_cast<unsigned char>(text[i + 2]) <= 0x9B) {
            const std::string_view mark(text.data() + i, 3);
            quoted += mark;
            quoted += mark;
            i += 2;
            continue;
        }
        quoted += c;
    }
    return quoted;
}

bool WriteBinaryFile(const fs::path& filePath, const std::vector<std::uint8_t>& bytes,
                     std::string& error) {
    const std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return WriteWholeFile(filePath, view, error);
}

bool WriteTextFile(const fs::path& filePath, const std::string& text, std::string& error) {
    return WriteWholeFile(filePath, text, error);
}

void ResolveProjectAssetPaths(const fs::path& projectFolder, std::string& assetPath) {
    if (assetPath.empty()) {
        return;
    }
    const fs::path asset = PathFromUtf8(assetPath);
    // Windows: a drive with a separator or a share; a bare "C:x" or "\x" is
    // relative. POSIX: a leading '/'.
    if (asset.is_absolute() || EntryExists(asset)) {
        return;
    }
    const fs::path joined = projectFolder / asset;
    if (EntryExists(joined)) {
        assetPath = PathToUtf8(joined);
    }
}
