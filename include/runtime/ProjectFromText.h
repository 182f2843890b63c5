// ProjectFromText.h: reading the player's project from the text of a packed
// "project.json".
//
// Unlike the loader of project files on disk (core/Serializer.h), nothing is
// resolved afterwards: paths stay as stored (relative to the project, the
// names of pack entries) and "@file:" code references stay as text.
#pragma once

#include "core/Project.h"

#include <string_view>

// Parses `text` as exactly one JSON value (white space may follow, nothing
// else; no comments) and reads a fresh Project from it into `project`.
// Returns false, with no message and `project` unchanged, on any error.
bool LoadProjectFromJsonText(std::string_view text, Project& project);
