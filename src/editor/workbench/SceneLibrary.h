// SceneLibrary.h: the scene list's operations behind the scene library
// panel, without the IDE object: the code of a new scene, the copy a
// Duplicate makes, removal by moving the later scenes down, and how the
// Post FX source index follows a removal.
#pragma once

#include "core/Project.h"

#include <string>
#include <vector>

namespace Quorvalin {

// The code a scene added from the library starts with.
const std::string& DefaultSceneCode();

// A copy of `scene` named "<name> (Copy)" with every authored field and the
// compiled pipeline states with their flags. Its own GPU state starts empty
// (render target, heaps, post targets, the post and compute histories), so
// the renderer creates it for the copy and the two never write each other's.
Scene DuplicateScene(const Scene& scene);

// Empties the GPU state the renderer creates per scene (see DuplicateScene).
void ClearSceneTargets(Scene& scene);

// Drops an effect's history textures, ring position and ready flag; the
// chain creates them again on the effect's next run.
void ClearHistory(PostFxPass& pass);
void ClearHistory(ComputeEffect& effect);

// Copies of a chain whose histories start empty (pipeline states shared).
std::vector<PostFxPass> ChainCopy(const std::vector<PostFxPass>& chain);
std::vector<ComputeEffect> ChainCopy(const std::vector<ComputeEffect>& chain);

// Removes scene `index` by moving each later scene one place down and
// destroying the last. Out-of-range indices change nothing.
void RemoveScene(std::vector<Scene>& scenes, int index);

// The Post FX source after scene `removed` is gone: an index above it moves
// down with its scene, the removed scene itself becomes -1 (none), others
// stay.
int SourceAfterRemoval(int source, int removed);

}  // namespace Quorvalin
