// Tests of choosing the Shader Editor's edited item over modes and
// selections, and of writing text back to it.
#include "editor/shadereditor/EditedItem.h"

#include <gtest/gtest.h>

namespace {

struct Items {
    std::vector<Scene> scenes{Scene("s0", "a"), Scene("s1", "b")};
    std::vector<PostFxPass> passes{PostFxPass("p0", "c")};
    std::vector<ComputeEffect> computes{ComputeEffect()};
};

TEST(EditedItemTest, Table) {
    enum Which { kNone, kScene0, kScene1, kPass0, kCompute0 };
    const struct {
        const char* name;
        EditorSelection selection;  // mode, edited, selected scene, pass, compute
        Which edited;
        Which sized;
    } cases[] = {
        {"Scene: edited is selected", {1, 1, 1, -1, -1}, kScene1, kScene1},
        {"Scene: edited is not selected", {1, 0, 1, -1, -1}, kNone, kScene0},
        {"Scene: none", {1, -1, -1, -1, -1}, kNone, kNone},
        {"Scene: past the end", {1, 2, 2, -1, -1}, kNone, kNone},
        {"Demo: the edited scene", {0, 0, 1, -1, -1}, kScene0, kScene0},
        {"Post FX: the pass wins", {2, 0, 0, 0, 0}, kPass0, kPass0},
        {"Post FX: compute without a pass", {2, 0, 0, 5, 0}, kCompute0, kCompute0},
        {"Post FX: nothing", {2, 0, 0, -1, 1}, kNone, kNone},
    };
    for (const auto& c : cases) {
        Items items;
        auto which = [&](const EditedItem& item) {
            if (item.scene == &items.scenes[0]) return kScene0;
            if (item.scene == &items.scenes[1]) return kScene1;
            if (item.pass == &items.passes[0]) return kPass0;
            if (item.compute == &items.computes[0]) return kCompute0;
            EXPECT_FALSE(item.Exists()) << c.name;
            return kNone;
        };
        EXPECT_EQ(which(FindEditedItem(c.selection, items.scenes, items.passes, items.computes)), c.edited)
            << c.name;
        EXPECT_EQ(which(FindSizedItem(c.selection, items.scenes, items.passes, items.computes)), c.sized)
            << c.name;
    }
}

TEST(EditedItemTest, WriteBackSetsCodeAndNeedsCompile) {
    Items items;
    items.passes[0].needsCompile = false;
    EXPECT_TRUE(WriteBackToEditedItem(EditedItem{nullptr, &items.passes[0], nullptr}, "new"));
    EXPECT_EQ(items.passes[0].code, "new");
    EXPECT_TRUE(items.passes[0].needsCompile);
    EXPECT_FALSE(WriteBackToEditedItem(EditedItem{}, "lost"));
}

// A record whose code file could not be read stays so while its code is
// written back unchanged, and becomes an ordinary one once the text differs.
TEST(EditedItemTest, ChangedCodeIsNoLongerUnread) {
    Items items;
    items.scenes[0].codeUnread = true;
    items.passes[0].codeUnread = true;
    const EditedItem scene{&items.scenes[0], nullptr, nullptr};
    const EditedItem pass{nullptr, &items.passes[0], nullptr};
    WriteBackToEditedItem(scene, "a");
    WriteBackToEditedItem(pass, "c");
    EXPECT_TRUE(items.scenes[0].codeUnread);
    EXPECT_TRUE(items.passes[0].codeUnread);
    WriteBackToEditedItem(scene, "a edited");
    WriteBackToEditedItem(pass, "");
    EXPECT_FALSE(items.scenes[0].codeUnread);
    EXPECT_FALSE(items.passes[0].codeUnread);
    WriteBackToEditedItem(scene, "a");  // back to the old text: still the user's code
    EXPECT_FALSE(items.scenes[0].codeUnread);
}

}  // namespace
