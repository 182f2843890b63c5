// EditedItem.h: which item the Shader Editor edits, and writing its text back.
//
// The edited item is a scene, a post-effect working copy or a compute
// working copy, chosen from the IDE's mode and selections. Writing back sets
// the item's code and marks it for compiling; the code view, auto-indent,
// Replace All and snippet insertion all write back through here.
#pragma once

#include "core/Project.h"

#include <cstdint>
#include <string>
#include <vector>

// The selections the edited item depends on (indices are -1 for none).
struct EditorSelection {
    static constexpr int kSceneMode = 1;
    static constexpr int kPostFxMode = 2;

    int mode = 0;  // 0 Demo, 1 Scene, 2 Post FX
    int editedScene = -1;
    int selectedScene = -1;
    int selectedPass = -1;     // post-effect working copy
    int selectedCompute = -1;  // compute working copy

    friend bool operator==(const EditorSelection&, const EditorSelection&) = default;
};

// At most one of the three is set.
struct EditedItem {
    Scene* scene = nullptr;
    PostFxPass* pass = nullptr;
    ComputeEffect* compute = nullptr;

    bool Exists() const { return scene != nullptr || pass != nullptr || compute != nullptr; }
};

// The item edited: in Post FX mode the selected pass working copy when valid,
// else the selected compute working copy when valid; in the other modes the
// edited scene when valid and, in Scene mode, also the selected scene.
EditedItem FindEditedItem(const EditorSelection& selection, std::vector<Scene>& scenes,
                          std::vector<PostFxPass>& passes, std::vector<ComputeEffect>& computes);

// The item whose compiled size the heading shows: like FindEditedItem, but in
// Demo and Scene mode the edited scene whatever the selected one.
EditedItem FindSizedItem(const EditorSelection& selection, std::vector<Scene>& scenes,
                         std::vector<PostFxPass>& passes, std::vector<ComputeEffect>& computes);

// Sets the item's code to `text` and its needs-compile flag; a scene or pass
// whose code file could not be read (`codeUnread`) loses that mark when
// `text` differs from its code. False (and nothing changed) when there is no
// item.
bool WriteBackToEditedItem(const EditedItem& item, const std::string& text);

// The item's compiled bytecode size; 0 without an item.
std::uint64_t CompiledSizeOf(const EditedItem& item);
