// FxDrafts.h: working copies of a scene's effects for the Post FX mode. A
// draft shares the scene's compiled pipeline state but none of its history
// textures, so a draft's chain never writes the scene's own histories.
#pragma once

#include "core/Project.h"

#include <vector>

std::vector<PostFxPass> PostFxDraftCopies(const std::vector<PostFxPass>& passes);
std::vector<ComputeEffect> ComputeDraftCopies(const std::vector<ComputeEffect>& effects);
