// ThemeList.cpp: the IDE's theme list, active theme and their "theme"
// object in "ui_settings.json".
#include "editor/shell/QuorvalinIDE.h"

#include "editor/shell/UiSettingsFile.h"

namespace Quorvalin {

// The first entry whose name matches byte for byte gets the colours; otherwise the theme is
// appended. Names therefore stay unique and the list keeps first-insertion order. An empty name
// changes nothing and returns false.
bool QuorvalinIDE::UpsertTheme(const std::string& name, const ThemeColors& colors) {
    if (name.empty()) {
        return false;
    }
    for (UiTheme& entry : theme.themes) {
        if (entry.name == name) {
            entry.colors = colors;
            return true;
        }
    }
    theme.themes.push_back(UiTheme{name, colors});
    return true;
}

// State is reset to the built-in list before the file is read. With no file, the active colours
// are plain ThemeColors{} rather than Voltwave's entry, which differs in its two opacities.
void QuorvalinIDE::LoadThemes() {
    using Json = nlohmann::json;
    theme.active = ThemeColors{};
    theme.themes.clear();
    for (const UiTheme& builtIn : BuiltInThemes()) {
        UpsertTheme(builtIn.name, builtIn.colors);
    }
    theme.activeName = "Voltwave";
    theme.editorNameBuffer.fill('\0');

    const std::optional<Json> document = ReadJsonFile(UiSettingsPath(identity.applicationRoot));
    if (!document) {
        return;
    }
    // When the document is not an object or has no "theme" object, this empty object stands in, so
    // every lookup below finds nothing and the defaults hold.
    const Json empty = Json::object();
    const Json* themeObject = &empty;
    if (document->is_object()) {
        if (const auto it = document->find("theme"); it != document->end() && it->is_object()) {
            themeObject = &*it;
        }
    }
    const auto active = themeObject->find("active");
    theme.activeName = active != themeObject->end() && active->is_string() ? active->get<std::string>() : "Voltwave";
    if (const auto it = themeObject->find("activeColors"); it != themeObject->end()) {
        ReadThemeColors(theme.active, *it);
    }
    if (const auto list = themeObject->find("themes"); list != themeObject->end() && list->is_array()) {
        for (const Json& element : *list) {
            if (!element.is_object()) {
                continue;
            }
            const auto name = element.find("name");
            if (name == element.end() || !name->is_string() || name->get<std::string>().empty()) {
                continue;
            }
            const std::string themeName = name->get<std::string>();
            // A stored theme named like a built-in one starts from that theme's colours, so only
            // the keys present in the file override it. A new name starts from the defaults.
            ThemeColors colors;
            for (const UiTheme& entry : theme.themes) {
                if (entry.name == themeName) {
                    colors = entry.colors;
                    break;
                }
            }
            if (const auto it = element.find("colors"); it != element.end()) {
                ReadThemeColors(colors, *it);
            }
            UpsertTheme(themeName, colors);
        }
    }
    for (const UiTheme& entry : theme.themes) {
        if (entry.name == theme.activeName) {
            theme.active = entry.colors;
            return;
        }
    }
    // An active name that matches no entry falls back to the front entry, which is "Voltwave"
    // because the built-in themes are inserted first and upserting keeps that order.
    theme.activeName = "Voltwave";
    theme.active = theme.themes.front().colors;
}

// Writes the active name, the active colours and the whole list, built-in themes included, as the
// "theme" member of the settings file.
void QuorvalinIDE::SaveThemes() {
    using Json = nlohmann::json;
    Json object = Json::object();
    object["active"] = theme.activeName;
    object["activeColors"] = WriteThemeColors(theme.active);
    Json list = Json::array();
    for (const UiTheme& entry : theme.themes) {
        Json item = Json::object();
        item["name"] = entry.name;
        item["colors"] = WriteThemeColors(entry.colors);
        list.push_back(std::move(item));
    }
    object["themes"] = std::move(list);
    WriteUiSettingsMember(identity.applicationRoot, "theme", object);
}

}  // namespace Quorvalin
