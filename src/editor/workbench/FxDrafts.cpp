// FxDrafts.cpp: copies of effects without their history textures.
#include "editor/workbench/FxDrafts.h"

std::vector<PostFxPass> PostFxDraftCopies(const std::vector<PostFxPass>& passes) {
    std::vector<PostFxPass> drafts = passes;
    for (PostFxPass& draft : drafts) {
        draft.history.clear();
        draft.historyIndex = 0;
        draft.historyReady = false;
    }
    return drafts;
}

std::vector<ComputeEffect> ComputeDraftCopies(const std::vector<ComputeEffect>& effects) {
    std::vector<ComputeEffect> drafts = effects;
    for (ComputeEffect& draft : drafts) {
        draft.history.clear();
        draft.historyIndex = 0;
        draft.historyReady = false;
    }
    return drafts;
}
