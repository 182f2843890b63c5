// UiSettingsFile.h: the per-user settings folder, "ui_settings.json" and the
// one rule by which every writer updates it (re-read, replace only its own
// top-level member, write the whole document back with an indent of 2), and
// the JSON reading and writing every settings file of the IDE shares.
#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace Quorvalin {

// APPDATA joined with "Quorvalin" when APPDATA is set and not empty, else the
// application root joined with ".quorvalin". Creates nothing.
std::filesystem::path GetUserSettingsFolder(const std::string& applicationRoot);
std::filesystem::path UiSettingsPath(const std::string& applicationRoot);

// One JSON value parsed from the start of the file (what follows it is
// ignored); nullopt when the file does not open or does not parse.
std::optional<nlohmann::json> ReadJsonFile(const std::filesystem::path& file);

// The document as the IDE writes JSON: indent 2, keys in byte order, no
// final line break; text that is not UTF-8 is written with U+FFFD.
std::string SerializeSettingsJson(const nlohmann::json& document);

// The shared writer rule for "ui_settings.json": `member` replaces the
// document's `key`, every other top-level member stays as read. A file that
// does not parse or is not a JSON object is kept first as
// "ui_settings.json.bak" (its content would otherwise be lost) and then
// replaced by a document holding only `key`. The file is rewritten through
// platform::WriteFileReplacing; false when it could not be written.
bool WriteUiSettingsMember(const std::string& applicationRoot, std::string_view key,
                           const nlohmann::json& member);

}  // namespace Quorvalin
