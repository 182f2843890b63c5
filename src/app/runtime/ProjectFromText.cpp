// ProjectFromText.cpp: a Project from packed project.json text.
#include "runtime/ProjectFromText.h"

#include "core/ProjectJson.h"

bool LoadProjectFromJsonText(std::string_view text, Project& project) {
    try {
        const nlohmann::json document = nlohmann::json::parse(text.begin(), text.end());
        Project loaded = document.get<Project>();
        project = std::move(loaded);
        return true;
    } catch (...) {
        return false;
    }
}
