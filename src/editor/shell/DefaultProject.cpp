// DefaultProject.cpp: the first scene and the track of a new project.
#include "editor/shell/QuorvalinIDE.h"

#include "editor/shadereditor/PresetLibrary.h"

namespace Quorvalin {

// Picks the first scene in three steps: the "hello_world" preset's source, else the first scene
// preset's name and source, else an empty source named "Empty Scene". Whatever is picked is added
// and also loaded into the editor text.
void QuorvalinIDE::AddDefaultScene() {
    std::string name = "Hello World";
    std::string code = ScenePresetSource("hello_world");
    if (code.empty()) {
        const std::vector<PresetEntry>& presets = ScenePresets();
        if (!presets.empty()) {
            name = presets.front().displayName;
            code = presets.front().source;
        }
    }
    if (code.empty()) {
        name = "Empty Scene";
    }
    content.scenes.emplace_back(name, code);
    editorState.editorText = code;
}

// The track gets a single row whose id and scene index are both 0, so it plays whichever scene
// sits first in the list.
void QuorvalinIDE::InitDefaultTrack() {
    content.track.name = "Main Track";
    content.track.bpm = 120.0f;
    content.track.len = 512;
    TrackEntry entry;
    entry.id = 0;
    entry.scene = 0;
    content.track.rows.push_back(entry);
}

}  // namespace Quorvalin
