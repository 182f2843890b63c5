// AdapterSwitch.h: what the IDE carries across a move to another GPU
// adapter: the project's content and the editor's state, without any GPU
// object, and the conversions of the preview aspect on the way.
#pragma once

#include "core/Project.h"
#include "editor/shadereditor/ShaderEditorState.h"

#include <cstdint>

struct ProjectStateSnapshot {
    Project project;
    std::int32_t editorMode = 0;
    EditorState editorState;
    std::int32_t selectedScene = 0;
};

namespace Quorvalin {

// The IDE's aspect order (16:9, 16:10, 4:3, 1:1) to the project's (16:9,
// 1:1, 16:10, 4:3) and back; any other value becomes 16:9.
std::uint8_t ProjectAspectFromIde(int ideAspect);
int IdeAspectFromProject(int projectAspect);

// Releases every GPU object the scene and its effects hold and clears what
// depended on them; post and compute effects must compile again.
void DropSceneGpuObjects(Scene& scene);

}  // namespace Quorvalin
