// UiSettingsFile.cpp: the settings folder and the shared rewrite rule of
// "ui_settings.json".
#include "editor/shell/UiSettingsFile.h"

#include "core/PathText.h"
#include "platform/Environment.h"
#include "platform/FileSystem.h"

#include <fstream>
#include <iterator>

namespace Quorvalin {

// An APPDATA that is set but empty is treated like an unset one.
std::filesystem::path GetUserSettingsFolder(const std::string& applicationRoot) {
    const auto appData = platform::EnvironmentValue("APPDATA");
    if (appData && !appData->empty()) {
        return PathFromUtf8(*appData) / "Quorvalin";
    }
    return PathFromUtf8(applicationRoot) / ".quorvalin";
}

std::filesystem::path UiSettingsPath(const std::string& applicationRoot) {
    return GetUserSettingsFolder(applicationRoot) / "ui_settings.json";
}

std::optional<nlohmann::json> ReadJsonFile(const std::filesystem::path& file) {
    std::ifstream stream(file, std::ios::binary);
    if (!stream) {
        return std::nullopt;
    }
    try {
        nlohmann::json document;
        stream >> document;  // one value; whatever follows it is not read
        return document;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::string SerializeSettingsJson(const nlohmann::json& document) {
    return document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

bool WriteUiSettingsMember(const std::string& applicationRoot, std::string_view key, const nlohmann::json& member) {
    const std::filesystem::path folder = GetUserSettingsFolder(applicationRoot);
    std::error_code error;
    // A failure here is not checked; it shows up when the final write fails and the function
    // returns false.
    std::filesystem::create_directories(folder, error);
    const std::filesystem::path file = folder / "ui_settings.json";

    nlohmann::json document = nlohmann::json::object();
    // If the existence check itself fails, the file is treated as absent and the document starts
    // as an empty object.
    if (std::filesystem::exists(file, error)) {
        std::optional<nlohmann::json> current = ReadJsonFile(file);
        // A file that parses to an array, number or string is backed up just like one that does
        // not parse.
        if (current && current->is_object()) {
            document = std::move(*current);
        } else {
            // Keep what the user had before it is replaced.
            std::ifstream stream(file, std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
            // The file is replaced only after its old bytes are saved. If reading it or writing
            // the backup fails, nothing is written.
            if (!stream.is_open() || stream.bad() ||
                !platform::WriteFileReplacing(folder / "ui_settings.json.bak", bytes, nullptr)) {
                return false;  // no backup, no overwrite
            }
        }
    }
    // The member is added or overwritten; its value is taken whole, not merged with what was
    // there.
    document[std::string(key)] = member;
    return platform::WriteFileReplacing(file, SerializeSettingsJson(document), nullptr);
}

}  // namespace Quorvalin
