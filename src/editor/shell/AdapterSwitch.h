// AdapterSwitch.h: what the IDE carries across a move to another GPU
// adapter: the project's content and the editor's state, without any GPU
// object, and the conversions of the preview aspect on the way.
#pragma once

#include "core/Project.h"
#include "editor/shadereditor/ShaderEditorState.h"
#include "editor/shell/ProjectFileRules.h"  // the aspect conversions

#include <cstdint>

struct ProjectStateSnapshot {
    Project project;
    std::int32_t editorMode = 0;
    EditorState editorState;
    std::int32_t selectedScene = 0;
};

namespace Quorvalin {

// Releases every GPU object the scene and its effects hold and clears what
// depended on them; post and compute effects must compile again.
void DropSceneGpuObjects(Scene& scene);

}  // namespace Quorvalin
