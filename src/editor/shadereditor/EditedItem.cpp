// EditedItem.cpp: choosing the edited item and writing text back to it.
#include "editor/shadereditor/EditedItem.h"

namespace {

// Null for -1 or any other index out of range, so callers can pass selection indices without
// checking them.
template <typename T>
T* At(std::vector<T>& items, int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= items.size()) {
        return nullptr;
    }
    return &items[static_cast<std::size_t>(index)];
}

}  // namespace

EditedItem FindEditedItem(const EditorSelection& selection, std::vector<Scene>& scenes,
                          std::vector<PostFxPass>& passes, std::vector<ComputeEffect>& computes) {
    if (selection.mode != EditorSelection::kSceneMode) {
        return FindSizedItem(selection, scenes, passes, computes);
    }
    EditedItem item;
    // In Scene mode there is an item only while the edited scene is also the selected one;
    // otherwise the item is empty.
    if (selection.editedScene == selection.selectedScene) {
        item.scene = At(scenes, selection.editedScene);
    }
    return item;
}

EditedItem FindSizedItem(const EditorSelection& selection, std::vector<Scene>& scenes,
                         std::vector<PostFxPass>& passes, std::vector<ComputeEffect>& computes) {
    EditedItem item;
    // The pass is tried first and the compute copy only when no pass is valid, so at most one
    // pointer is set.
    if (selection.mode == EditorSelection::kPostFxMode) {
        item.pass = At(passes, selection.selectedPass);
        if (item.pass == nullptr) {
            item.compute = At(computes, selection.selectedCompute);
        }
    } else {
        // Demo and Scene mode both size the edited scene, whichever scene is selected.
        item.scene = At(scenes, selection.editedScene);
    }
    return item;
}

bool WriteBackToEditedItem(const EditedItem& item, const std::string& text) {
    // Code the user changed is the record's own from then on, whatever became
    // of the file it could not be read from.
    if (item.scene != nullptr) {
        // Computed before `code` is overwritten: the unread mark stays only if it was set and the
        // text equals the current code.
        item.scene->codeUnread = item.scene->codeUnread && item.scene->code == text;
        item.scene->code = text;
        item.scene->needsCompile = true;
    } else if (item.pass != nullptr) {
        item.pass->codeUnread = item.pass->codeUnread && item.pass->code == text;
        item.pass->code = text;
        item.pass->needsCompile = true;
    } else if (item.compute != nullptr) {
        // Compute copies have no unread mark; only their code and compile flag change.
        item.compute->code = text;
        item.compute->needsCompile = true;
    } else {
        return false;
    }
    return true;
}

std::uint64_t CompiledSizeOf(const EditedItem& item) {
    // Checked in the same order as the choice functions; at most one pointer is set anyway.
    if (item.scene != nullptr) return item.scene->compiledSize;
    if (item.pass != nullptr) return item.pass->compiledSize;
    if (item.compute != nullptr) return item.compute->compiledSize;
    return 0;
}
