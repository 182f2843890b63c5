// SnippetsPanelTest.cpp: the "Scene: Snippets" window on an IDE object in
// private folders, drawn in the headless Dear ImGui harness and driven by
// clicks and typing: folder rename, add and delete, Add Empty, snippet
// deletion, insertion with undo, the modal editor and a failed save.
#include "editor/shell/IdeTestSupport.h"
#include "editor/snippets/PanelItemPlaces.h"
#include "editor/snippets/SnippetLibrary.h"
#include "platform/FileSystem.h"
#include "support/ImGuiHarness.h"

#include <gtest/gtest.h>

#include <set>

namespace {

namespace fs = std::filesystem;
using Quorvalin::QuorvalinIDE;
using testing_support::ReadFile;
using testing_support::WriteFile;
using Key = ImGuiCompat::Key;

// Same helper as the library tests: snippets S1..Sn with code "code 1".."code n", in the writer's
// exact format.
std::string FolderJson(const std::string& name, int count) {
    SnippetFolder folder{name, "", {}};
    for (int i = 1; i <= count; ++i) {
        folder.snippets.push_back({"S" + std::to_string(i), "code " + std::to_string(i)});
    }
    return SnippetFolderToJson(folder);
}

std::set<std::string> g_failingNames;
// A refused name returns false without writing, and everything else goes to the platform writer.
// The file names here are ASCII, so string() is enough to compare them.
bool FailingWriter(const fs::path& target, std::string_view bytes, std::string* error) {
    if (g_failingNames.count(target.filename().string()) != 0) {
        return false;
    }
    return platform::WriteFileReplacing(target, bytes, error);
}

class SnippetsPanel : public ::testing::Test {
protected:
    // Item places recorded by draws in earlier tests are cleared so that FindPanelItem only sees
    // this test's frames.
    void SetUp() override {
        ForgetPanelItems();
        g_failingNames.clear();
    }
    fs::path Snippets(const std::string& name = "") const { return folders.Path("workspace") / "snippets" / name; }
    // The IDE object, loading whatever the test put into the workspace and
    // nothing else: the library the IDE ships (seeded from beside the test
    // program) is taken out again.
    void Start() {
        // The test's own files are noted before the IDE is constructed, so that anything the
        // constructor adds can be told apart and removed afterwards.
        std::set<fs::path> own;
        if (fs::is_directory(Snippets())) {
            for (const auto& entry : fs::directory_iterator(Snippets())) {
                own.insert(entry.path());
            }
        }
        ide = std::make_unique<QuorvalinIDE>();
        for (const auto& entry : fs::directory_iterator(Snippets())) {
            if (own.count(entry.path()) == 0) {
                fs::remove(entry.path());
            }
        }
        // The application root is pointed at a private folder before LoadSnippets, so the reload
        // reads no shipped files from beside the program.
        ide->identity.applicationRoot = folders.Path("application").string();
        ide->LoadSnippets();
        ide->view.mode = EditorMode::Scene;
        // A single empty scene is selected and edited, so insertion always targets scene 0 and the
        // shader editor's text.
        ide->content.scenes.clear();
        ide->content.scenes.emplace_back("Scene 0", "");
        ide->content.selectedScene = 0;
        ide->content.editedScene = 0;
        ide->editors.shader.SetText("");
    }
    // A fixed window position and size keep item places stable from one frame to the next, so a
    // place found in one frame is still right for the click.
    void Frame() {
        ui.Frame([&] {
            ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
            ImGui::SetNextWindowSize(ImVec2(640.0f, 700.0f));
            ide->DrawSnippets();
        });
    }
    // A frame is drawn first so the place comes from the current layout. A missing id fails the
    // test and returns a default place instead of throwing.
    PanelItemPlace Place(const char* id) {
        Frame();
        const std::optional<PanelItemPlace> place = FindPanelItem(id);
        EXPECT_TRUE(place.has_value()) << id;
        return place.value_or(PanelItemPlace{});
    }
    // ImGui reports a button press only on release, hence the two frames after the click.
    void Click(const char* id) {
        ui.Click(Place(id).Center());
        Frame();  // the button goes down
        Frame();  // and up: pressed
    }
    // Replaces a text field's content and leaves the field with Enter.
    void Edit(const char* id, const std::string& text) {
        ui.Click(Place(id).Center());
        Frame();
        Frame();
        ui.Press(Key::A, testing_support::kCtrl);
        Frame();
        if (text.empty()) {
            ui.Press(Key::Delete);
        } else {
            ui.Type(text);
        }
        Frame();
        ui.Press(Key::Enter);
        Frame();
        Frame();
    }
    std::vector<std::string> FolderNames() const {
        std::vector<std::string> names;
        for (const SnippetFolder& folder : ide->snippets.snippetFolders) names.push_back(folder.name);
        return names;
    }

    ide_testing::IdeFolders folders;
    testing_support::ImGuiHarness ui;
    std::unique_ptr<QuorvalinIDE> ide;
};

// Shaders.json belongs to "Taken", so renaming General picks Shaders_2.json. The empty rename of
// folder 1 then names it "Folder 2", refreshes the name field, and removes Taken's old
// Shaders.json.
TEST_F(SnippetsPanel, RenamingFoldersThroughTheNameField) {
    WriteFile(Snippets("General.json"), FolderJson("General", 1));
    WriteFile(Snippets("Shaders.json"), FolderJson("Taken", 1));
    Start();
    ASSERT_EQ(FolderNames(), (std::vector<std::string>{"General", "Taken"}));

    Edit("SnippetFolderName", "Shaders");
    EXPECT_EQ(FolderNames(), (std::vector<std::string>{"Shaders", "Taken"}));
    EXPECT_EQ(ide->snippets.snippetFolders[0].path, (Snippets("Shaders_2.json")).string());
    EXPECT_FALSE(fs::exists(Snippets("General.json")));
    EXPECT_EQ(ReadFile(Snippets("Shaders.json")), FolderJson("Taken", 1));

    ide->snippets.selectedSnippetFolder = 1;
    Edit("SnippetFolderName", "");
    EXPECT_EQ(FolderNames(), (std::vector<std::string>{"Shaders", "Folder 2"}));
    EXPECT_STREQ(ide->snippets.folderNameField.data(), "Folder 2");
    EXPECT_TRUE(fs::exists(Snippets("Folder_2.json")));
    EXPECT_FALSE(fs::exists(Snippets("Shaders.json")));
}

// After the refused write the field shows the old name again, and saveFailure names the file that
// could not be written.
TEST_F(SnippetsPanel, FailedRenameKeepsTheOldFileAndNameAndSaysSo) {
    WriteFile(Snippets("Old.json"), FolderJson("Old", 2));
    Start();
    ide->snippets.writeFile = &FailingWriter;
    g_failingNames = {"New.json"};

    Edit("SnippetFolderName", "New");

    EXPECT_EQ(FolderNames(), (std::vector<std::string>{"Old"}));
    EXPECT_STREQ(ide->snippets.folderNameField.data(), "Old");
    EXPECT_EQ(ReadFile(Snippets("Old.json")), FolderJson("Old", 2));
    EXPECT_EQ(ide->snippets.saveFailure, Snippets("New.json").string());
}

// An empty new-folder field adds "Folder 4". A typed name is used as given, its stem keeps one
// underscore per replaced byte, and the field is cleared afterwards. Six deletes against five
// folders end with the last one refused, so A and A.json remain.
TEST_F(SnippetsPanel, AddAndDeleteFolders) {
    for (const char* name : {"A", "B", "C"}) {
        WriteFile(Snippets(std::string(name) + ".json"), FolderJson(name, 1));
    }
    Start();
    Click("SnippetAddFolder");
    Frame();
    EXPECT_EQ(FolderNames(), (std::vector<std::string>{"A", "B", "C", "Folder 4"}));
    EXPECT_TRUE(fs::exists(Snippets("Folder_4.json")));
    EXPECT_EQ(ide->snippets.selectedSnippetFolder, 3);
    EXPECT_STREQ(ide->snippets.folderNameField.data(), "Folder 4");

    Edit("NewSnippetFolder", "Noise & FBM");
    Click("SnippetAddFolder");
    EXPECT_EQ(ide->snippets.snippetFolders.back().path, Snippets("Noise___FBM.json").string());
    EXPECT_STREQ(ide->snippets.newFolderField.data(), "");

    for (int i = 0; i < 6; ++i) {
        Click("SnippetDeleteFolder");
    }
    EXPECT_EQ(FolderNames(), (std::vector<std::string>{"A"}));
    EXPECT_TRUE(fs::exists(Snippets("A.json")));
    EXPECT_FALSE(fs::exists(Snippets("B.json")));
    EXPECT_FALSE(fs::exists(Snippets("Noise___FBM.json")));
}

// Both new snippets land in A, numbered past B's five, and the name field and snippet editor
// follow the newest one.
TEST_F(SnippetsPanel, AddEmptyAndDeletingSnippets) {
    WriteFile(Snippets("A.json"), FolderJson("A", 2));
    WriteFile(Snippets("B.json"), FolderJson("B", 5));
    Start();
    Click("SnippetAddEmpty");
    Click("SnippetAddEmpty");
    const auto& snippets = ide->snippets.snippetFolders[0].snippets;
    ASSERT_EQ(snippets.size(), 4u);
    EXPECT_EQ(snippets[2].name, "Snippet 6");
    EXPECT_EQ(snippets[3].name, "Snippet 7");
    EXPECT_STREQ(ide->snippets.snippetNameField.data(), "Snippet 7");
    EXPECT_EQ(ide->editors.snippet.GetText(), kDefaultSnippetCode);

    // Deleting the first of the remaining shows the one that was second.
    ide->snippets.selectedSnippet = 0;
    // A frame is needed so the panel picks up the changed selection before Delete is clicked.
    Frame();
    Click("SnippetDelete");
    Frame();
    EXPECT_STREQ(ide->snippets.snippetNameField.data(), "S2");
    EXPECT_EQ(ide->editors.snippet.GetText(), "code 2");

    // Three snippets remain after the first delete, so three more clicks empty the folder.
    for (int i = 0; i < 3; ++i) {
        Click("SnippetDelete");
    }
    EXPECT_TRUE(ide->snippets.snippetFolders[0].snippets.empty());
    // Places recorded earlier are cleared so that items no longer drawn are not found from old
    // frames.
    ForgetPanelItems();
    Frame();  // "No snippets yet.": the window ends before the snippet controls
    EXPECT_TRUE(FindPanelItem("SnippetAddEmpty").has_value());
    EXPECT_FALSE(FindPanelItem("SnippetInsert").has_value());
    EXPECT_FALSE(FindPanelItem("SnippetEditMode").has_value());
}

// Insert uses the saved code, not the working text. It updates the editor, the scene's code and
// the editor state together, and it marks the scene for recompilation. Undo then removes the
// insertion in one step and the typing one character at a time.
TEST_F(SnippetsPanel, InsertPutsTheSavedCodeAtTheCursorAsOneUndoStep) {
    WriteFile(Snippets("A.json"),
              SnippetFolderToJson(SnippetFolder{"A", "", {{"Tabbed", "float f() {\n\treturn 1;\n}"}}}));
    Start();
    for (const char c : std::string("abc")) {
        ide->editors.shader.EnterCharacter(static_cast<ImWchar>(c), false);
    }
    ide->editors.shader.SetCursorPosition({0, 0});
    Frame();
    // This working text differs from the saved code, which shows that Insert ignores it.
    ide->snippets.snippetEditText = "unsaved working text";

    Click("SnippetInsert");

    const std::string inserted = "float f() {\n\treturn 1;\n}\nabc";
    EXPECT_EQ(ide->editors.shader.GetText(), inserted);
    EXPECT_EQ(ide->content.scenes[0].code, inserted);
    EXPECT_EQ(ide->editorState.editorText, inserted);
    EXPECT_EQ(ide->editorState.compileStatus, CompileStatus::Dirty);
    ide->editors.shader.Undo(1);
    EXPECT_EQ(ide->editors.shader.GetText(), "abc");
    ide->editors.shader.Undo(3);
    EXPECT_EQ(ide->editors.shader.GetText(), "");
}

// As a user meets it: typed into the Shader Editor, inserted from the panel,
// taken back with Ctrl+Z in the Shader Editor.
TEST_F(SnippetsPanel, CtrlZInTheShaderEditorTakesBackTheInsertionThenTheTyping) {
    WriteFile(Snippets("A.json"),
              SnippetFolderToJson(SnippetFolder{"A", "", {{"Tabbed", "float f() {\n\treturn 1;\n}"}}}));
    Start();
    // The shader editor fills x 0 to 900 and the panel sits to its right, so the point (600, 600)
    // lies inside the code.
    const auto both = [&] {
        ui.Frame([&] {
            ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
            ImGui::SetNextWindowSize(ImVec2(900.0f, 700.0f));
            ide->DrawShaderEditor();
            ImGui::SetNextWindowPos(ImVec2(900.0f, 0.0f));
            ImGui::SetNextWindowSize(ImVec2(380.0f, 700.0f));
            ide->DrawSnippets();
        });
    };
    const auto click = [&](ImVec2 point) {
        both();
        ui.Click(point);
        both();
        both();
    };
    click(ImVec2(600.0f, 600.0f));  // into the code
    ui.Type("abc");
    both();
    both();
    ASSERT_EQ(ide->content.scenes[0].code, "abc");
    ide->editors.shader.SetCursorPosition({0, 0});

    click(FindPanelItem("SnippetInsert").value().Center());
    ASSERT_EQ(ide->editors.shader.GetText(), "float f() {\n\treturn 1;\n}\nabc");

    // Ctrl+Z reaches the shader editor only when it has focus, so the code is clicked again after
    // the panel click.
    click(ImVec2(600.0f, 600.0f));
    ui.Press(Key::Z, testing_support::kCtrl);
    both();
    both();
    EXPECT_EQ(ide->editors.shader.GetText(), "abc");
    EXPECT_EQ(ide->content.scenes[0].code, "abc");
    for (int i = 0; i < 3; ++i) {  // one step per typed character
        ui.Press(Key::Z, testing_support::kCtrl);
        both();
        both();
    }
    EXPECT_EQ(ide->editors.shader.GetText(), "");
}

// Edit mode unlocks the editor, and typing lands before the saved text because the cursor starts
// at its beginning. Dirty means the working text differs from the saved code, so undoing back to
// "code 1" clears it. Save writes both the snippet and A.json. Revert restores the saved text.
// Close locks the editor, which is read-only after the next frame.
TEST_F(SnippetsPanel, ModalEditorTracksUnsavedEditsAndSavesOnRequest) {
    WriteFile(Snippets("A.json"), FolderJson("A", 1));
    Start();
    Click("SnippetEditMode");
    EXPECT_FALSE(ide->snippets.snippetEditorLocked);
    Frame();
    ui.Type("x");
    Frame();
    EXPECT_EQ(ide->snippets.snippetEditText, "xcode 1");
    EXPECT_TRUE(ide->snippets.snippetEditDirty);

    ui.Press(Key::Z, testing_support::kCtrl);  // back to the saved text
    Frame();
    EXPECT_EQ(ide->snippets.snippetEditText, "code 1");
    EXPECT_FALSE(ide->snippets.snippetEditDirty);

    ui.Type("y");
    Frame();
    Click("SnippetSaveDraftPopup");
    EXPECT_EQ(ide->snippets.snippetFolders[0].snippets[0].code, "ycode 1");
    EXPECT_FALSE(ide->snippets.snippetEditDirty);
    EXPECT_EQ(ParseSnippetFolder(ReadFile(Snippets("A.json")), "x")->snippets[0].code, "ycode 1");

    ui.Type("z");
    Frame();
    Click("SnippetRevertDraftPopup");
    EXPECT_EQ(ide->snippets.snippetEditText, "ycode 1");
    EXPECT_FALSE(ide->snippets.snippetEditDirty);

    Click("SnippetCloseDraftPopup");
    EXPECT_TRUE(ide->snippets.snippetEditorLocked);
    Frame();
    EXPECT_TRUE(ide->editors.snippet.IsReadOnly());
}

}  // namespace
