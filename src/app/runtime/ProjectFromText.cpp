// ProjectFromText.cpp: a Project from packed project.json text.
#include "runtime/ProjectFromText.h"

#include "core/ProjectText.h"

bool LoadProjectFromJsonText(std::string_view text, Project& project) {
    try {
        Project loaded = ProjectFromJsonText(text);
        project = std::move(loaded);
        return true;
    } catch (...) {
        return false;
    }
}
