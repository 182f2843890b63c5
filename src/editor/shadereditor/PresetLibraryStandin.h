// PresetLibraryStandin.h: the test side of the preset library's stand-in
// (PresetLibraryStandin.cpp), until the library itself lands: the "scenes"
// entries a test sets, and a record of the calls.
#pragma once

#include "editor/shadereditor/PresetLibrary.h"

namespace preset_standin {

struct Record {
    std::vector<std::pair<std::string, std::string>> roots;  // SetPresetRoots calls
    int refreshes = 0;
};

void SetScenePresets(std::vector<ScenePresetEntry> entries);
Record& Calls();

}  // namespace preset_standin
