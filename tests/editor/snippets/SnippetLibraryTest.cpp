// SnippetLibraryTest.cpp: loading and saving the snippet library on real
// files in temporary folders, and the folder and snippet changes the
// Snippets panel makes.
#include "editor/snippets/SnippetLibrary.h"

#include "core/PathText.h"
#include "platform/FileSystem.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::TempFolder;
using testing_support::WriteFile;

// Builds a folder file exactly as the writer writes it, with snippets "S1".."Sn" whose code is
// "code 1".."code n". A count of 0 gives an empty list.
std::string FolderJson(const std::string& name, int count) {
    SnippetFolder folder{name, "", {}};
    for (int i = 1; i <= count; ++i) {
        folder.snippets.push_back({"S" + std::to_string(i), "code " + std::to_string(i)});
    }
    return SnippetFolderToJson(folder);
}

// The writer tests use: files whose name is in g_failingNames are not written.
std::set<std::string> g_failingNames;
bool FailingWriter(const fs::path& target, std::string_view bytes, std::string* error) {
    if (g_failingNames.count(PathToUtf8(target.filename())) != 0) {
        return false;
    }
    return platform::WriteFileReplacing(target, bytes, error);
}

// The three roots sit under one temporary folder, so a test can place workspace, user and shipped
// files independently before calling Load.
class SnippetLibrary : public ::testing::Test {
protected:
    void SetUp() override { g_failingNames.clear(); }
    void Load() { LoadSnippetLibrary(library, roots); }
    // With the default empty name this is the workspace snippets directory itself.
    fs::path Snippets(const std::string& name = "") const {
        return temp / ("workspace/snippets/" + name);
    }
    std::vector<std::string> FolderNames() const {
        std::vector<std::string> names;
        for (const SnippetFolder& folder : library.snippetFolders) names.push_back(folder.name);
        return names;
    }

    TempFolder temp;
    SnippetLibraryRoots roots{PathToUtf8(temp / "workspace"), PathToUtf8(temp / "user"),
                              PathToUtf8(temp / "app")};
    SnippetLibraryState library;
};

// Shipped files are copied only when they end in .json and the workspace has no file of that name.
// Noise.json keeps the user's three-snippet "My noise" and readme.txt is skipped. Folder order
// follows file names (Noise before Shapes). Selection starts at the first snippet of the first
// folder.
TEST_F(SnippetLibrary, SeedsMissingFilesAndNeverOverwrites) {
    WriteFile(temp / "app/editor_assets/presets/snippets/Noise.json", FolderJson("Shipped noise", 1));
    WriteFile(temp / "app/editor_assets/presets/snippets/Shapes.json", FolderJson("Shapes", 2));
    WriteFile(temp / "app/editor_assets/presets/snippets/readme.txt", "not a folder");
    WriteFile(Snippets("Noise.json"), FolderJson("My noise", 3));

    Load();

    EXPECT_EQ(ReadFile(Snippets("Noise.json")), FolderJson("My noise", 3));
    EXPECT_EQ(ReadFile(Snippets("Shapes.json")), FolderJson("Shapes", 2));
    EXPECT_FALSE(fs::exists(Snippets("readme.txt")));
    EXPECT_EQ(FolderNames(), (std::vector<std::string>{"My noise", "Shapes"}));
    EXPECT_EQ(library.selectedSnippetFolder, 0);
    EXPECT_EQ(library.selectedSnippet, 0);
}

// Folders come only from regular files with a lower-case .json extension that parse. The
// upper-case extension, the broken and wrongly shaped files, and the directory named dir.json are
// all skipped. "Beta.json" sorts before "alpha.json" because upper-case letters come first in byte
// order. nextSnippetNumber is 6, one more than alpha's five snippets, not the total of seven plus
// one.
TEST_F(SnippetLibrary, LoadsJsonFilesInPathOrderAndCountsSnippetNumbers) {
    WriteFile(Snippets("alpha.json"), FolderJson("alpha", 5));
    WriteFile(Snippets("Beta.json"), FolderJson("Beta", 2));
    WriteFile(Snippets("x.JSON"), FolderJson("upper case extension", 1));
    WriteFile(Snippets("broken.json"), "{\"snippets\": [");
    WriteFile(Snippets("shape.json"), "{\"snippets\": 3}");
    fs::create_directories(Snippets("dir.json"));

    Load();

    EXPECT_EQ(FolderNames(), (std::vector<std::string>{"Beta", "alpha"}));
    EXPECT_EQ(library.nextSnippetNumber, 6);
    EXPECT_EQ(library.snippetsFolderPath, PathToUtf8(temp / "workspace/snippets"));
    EXPECT_EQ(library.snippetFolders[0].path, PathToUtf8(Snippets("Beta.json")));
}

// With no "folder" key the stem names the folder. Both snippets are dropped, so no snippet is
// selected and numbering starts at 1. Saving writes the name explicitly.
TEST_F(SnippetLibrary, FolderNameDefaultsToTheFileStem) {
    WriteFile(Snippets("Untitled.json"), R"({"snippets": [{"name": "", "code": "x"}, {"name": "n", "code": ""}]})");
    Load();
    ASSERT_EQ(FolderNames(), (std::vector<std::string>{"Untitled"}));
    EXPECT_TRUE(library.snippetFolders[0].snippets.empty());
    EXPECT_EQ(library.selectedSnippet, -1);
    EXPECT_EQ(library.nextSnippetNumber, 1);
    ASSERT_TRUE(SaveSnippetLibrary(library));
    EXPECT_EQ(ReadFile(Snippets("Untitled.json")),
              "{\n  \"folder\": \"Untitled\",\n  \"snippets\": [],\n  \"version\": 1\n}");
}

// The workspace snippets directory exists but is empty, while the user root holds snippets.json.
// That file loads as "General", and AddEmptySnippet's immediate save goes back to it, so it ends
// with two snippets and nothing is written into the workspace.
TEST_F(SnippetLibrary, LegacyFileLoadsAsGeneralAndIsSavedBackToItself) {
    fs::create_directories(Snippets());
    WriteFile(temp / "user/snippets.json", R"({"snippets": [{"name": "A", "code": "a();"}]})");

    Load();

    ASSERT_EQ(FolderNames(), (std::vector<std::string>{"General"}));
    EXPECT_EQ(library.snippetFolders[0].snippets, (std::vector<Snippet>{{"A", "a();"}}));
    ASSERT_TRUE(AddEmptySnippet(library));
    EXPECT_EQ(ParseSnippetFolder(ReadFile(temp / "user/snippets.json"), "x")->snippets.size(), 2u);
    EXPECT_TRUE(fs::is_empty(Snippets()));
}

// With no workspace the snippets directory moves under the user root, Load creates it, and the
// default General folder is given General.json there.
TEST_F(SnippetLibrary, WithoutWorkspaceTheUserFolderHoldsTheSnippets) {
    roots.workspaceFolder.clear();
    Load();
    EXPECT_EQ(library.snippetsFolderPath, PathToUtf8(temp / "user/snippets"));
    EXPECT_TRUE(fs::is_directory(temp / "user/snippets"));
    EXPECT_EQ(library.snippetFolders.at(0).path, PathToUtf8(temp / "user/snippets/General.json"));
}

// The broken General.json is not a folder, yet its name is reserved. The default General folder
// takes General_2.json, and saves never replace the broken file's bytes.
TEST_F(SnippetLibrary, MalformedGeneralFileIsNeverOverwritten) {
    const std::string broken = "{\"folder\": \"General\", \"snippets\": [ {\"name\": \"lost?\"";
    WriteFile(Snippets("General.json"), broken);

    Load();
    ASSERT_EQ(FolderNames(), (std::vector<std::string>{"General"}));
    EXPECT_EQ(library.snippetFolders[0].path, PathToUtf8(Snippets("General_2.json")));
    ASSERT_TRUE(AddEmptySnippet(library));
    ASSERT_TRUE(SaveSnippetLibrary(library));

    EXPECT_EQ(ReadFile(Snippets("General.json")), broken);
    EXPECT_EQ(ParseSnippetFolder(ReadFile(Snippets("General_2.json")), "x")->snippets.size(), 1u);
}

// The workspace path holds multi-byte characters. The stem "Gr____e" shows each byte of the two
// two-byte characters mapped to its own underscore. A second state loading the same roots reads
// back the name and the one snippet.
TEST_F(SnippetLibrary, NonAsciiWorkspaceRoundTrips) {
    roots.workspaceFolder = PathToUtf8(temp / "Arbeitsfl\xC3\xA4" "che \xE6\x97\xA5\xE6\x9C\xAC");
    Load();
    std::string name = "Gr\xC3\xBC\xC3\x9F" "e";
    ASSERT_TRUE(RenameSnippetFolder(library, 0, name));
    ASSERT_TRUE(AddEmptySnippet(library));

    SnippetLibraryState again;
    LoadSnippetLibrary(again, roots);
    ASSERT_EQ(again.snippetFolders.size(), 1u);
    EXPECT_EQ(again.snippetFolders[0].name, name);
    EXPECT_EQ(again.snippetFolders[0].snippets.size(), 1u);
    EXPECT_TRUE(fs::exists(PathFromUtf8(roots.workspaceFolder) / "snippets" / "Gr____e.json"));
}

// Save reports success; the replacement bytes exist only in the file, and the snippet in memory
// keeps its invalid bytes.
TEST_F(SnippetLibrary, InvalidUtf8IsSavedWithoutThrowing) {
    Load();
    ASSERT_TRUE(AddEmptySnippet(library));
    library.snippetFolders[0].snippets[0].code = std::string("x\xFF\xFEy", 4);
    bool saved = false;
    ASSERT_NO_THROW(saved = SaveSnippetLibrary(library));
    EXPECT_TRUE(saved);
    EXPECT_EQ(library.snippetFolders[0].snippets[0].code, std::string("x\xFF\xFEy", 4));
    EXPECT_EQ(ParseSnippetFolder(ReadFile(Snippets("General.json")), "x")->snippets[0].code,
              "x\xEF\xBF\xBD\xEF\xBF\xBDy");
}

// Folder 0 is A by path order. Save goes on past a failing file: B is written, A keeps its old
// bytes, and saveFailure names A's path. The next clean save empties saveFailure again.
TEST_F(SnippetLibrary, SaveReportsTheFileItCouldNotWriteAndWritesTheOthers) {
    WriteFile(Snippets("A.json"), FolderJson("A", 1));
    WriteFile(Snippets("B.json"), FolderJson("B", 1));
    Load();
    library.writeFile = &FailingWriter;
    g_failingNames = {"A.json"};
    library.snippetFolders[0].snippets[0].code = "changed A";
    library.snippetFolders[1].snippets[0].code = "changed B";

    EXPECT_FALSE(SaveSnippetLibrary(library));
    EXPECT_EQ(library.saveFailure, PathToUtf8(Snippets("A.json")));
    EXPECT_EQ(ReadFile(Snippets("A.json")), FolderJson("A", 1));
    EXPECT_EQ(ParseSnippetFolder(ReadFile(Snippets("B.json")), "x")->snippets[0].code, "changed B");

    g_failingNames.clear();
    EXPECT_TRUE(SaveSnippetLibrary(library));
    EXPECT_TRUE(library.saveFailure.empty());
}

// [SECTION] Panel changes ---------------------------------------------------------------

TEST_F(SnippetLibrary, RenameMovesToAFreeFileAndDeletesTheOldOne) {
    // Saving first puts General.json on disk so the rename has an old file to delete.
    Load();  // "General" in General.json
    ASSERT_TRUE(SaveSnippetLibrary(library));
    WriteFile(Snippets("Shaders.json"), "someone else's file");

    std::string name = "Shaders";
    // Shaders.json belongs to no folder but exists, so the new file becomes Shaders_2.json. The
    // foreign file is left alone and the old General.json is removed.
    ASSERT_TRUE(RenameSnippetFolder(library, 0, name));

    EXPECT_EQ(library.snippetFolders[0].path, PathToUtf8(Snippets("Shaders_2.json")));
    EXPECT_EQ(ParseSnippetFolder(ReadFile(Snippets("Shaders_2.json")), "x")->name, "Shaders");
    EXPECT_EQ(ReadFile(Snippets("Shaders.json")), "someone else's file");
    EXPECT_FALSE(fs::exists(Snippets("General.json")));
}

// "My_Folder" maps to the folder's current stem, so the file is rewritten in place. The directory
// holds just that one file, with no suffixed copy and no deletion.
TEST_F(SnippetLibrary, RenameToTheSameStemKeepsTheFile) {
    WriteFile(Snippets("My_Folder.json"), FolderJson("My Folder", 1));
    Load();
    std::string name = "My_Folder";
    ASSERT_TRUE(RenameSnippetFolder(library, 0, name));
    EXPECT_EQ(library.snippetFolders[0].path, PathToUtf8(Snippets("My_Folder.json")));
    EXPECT_EQ(ParseSnippetFolder(ReadFile(Snippets("My_Folder.json")), "x")->name, "My_Folder");
    EXPECT_EQ(std::distance(fs::directory_iterator(Snippets()), fs::directory_iterator()), 1);
}

// General.json is not on disk yet, but folder 0 already claims that path, so renaming folder 1 to
// "General" takes General_2.json.
TEST_F(SnippetLibrary, RenameAvoidsAnotherFoldersUnwrittenFile) {
    Load();                                    // General, not yet written
    ASSERT_TRUE(AddSnippetFolder(library, "Other"));
    std::string name = "General";
    ASSERT_TRUE(RenameSnippetFolder(library, 1, name));
    EXPECT_EQ(library.snippetFolders[1].path, PathToUtf8(Snippets("General_2.json")));
}

// An empty name becomes "Folder N", where N is the 1-based position (index 1 gives "Folder 2").
// The chosen name is written back into the caller's string, and the old B.json is deleted.
TEST_F(SnippetLibrary, EmptyRenameNamesTheFolderByItsPosition) {
    WriteFile(Snippets("A.json"), FolderJson("A", 0));
    WriteFile(Snippets("B.json"), FolderJson("B", 0));
    Load();
    std::string name;
    ASSERT_TRUE(RenameSnippetFolder(library, 1, name));
    EXPECT_EQ(name, "Folder 2");
    EXPECT_EQ(library.snippetFolders[1].name, "Folder 2");
    EXPECT_EQ(library.snippetFolders[1].path, PathToUtf8(Snippets("Folder_2.json")));
    EXPECT_FALSE(fs::exists(Snippets("B.json")));
}

// The new file is written before the old one is removed. When that write fails, the name, path and
// old file all stay, and saveFailure holds the path that could not be written.
TEST_F(SnippetLibrary, FailedRenameKeepsTheOldFileAndName) {
    WriteFile(Snippets("Old.json"), FolderJson("Old", 2));
    Load();
    library.writeFile = &FailingWriter;
    g_failingNames = {"New.json"};

    std::string name = "New";
    EXPECT_FALSE(RenameSnippetFolder(library, 0, name));

    EXPECT_EQ(library.snippetFolders[0].name, "Old");
    EXPECT_EQ(library.snippetFolders[0].path, PathToUtf8(Snippets("Old.json")));
    EXPECT_EQ(ReadFile(Snippets("Old.json")), FolderJson("Old", 2));
    EXPECT_FALSE(fs::exists(Snippets("New.json")));
    EXPECT_EQ(library.saveFailure, PathToUtf8(Snippets("New.json")));
}

// With an empty name the folder is called "Folder 4", one past the three loaded. Folder_4.json is
// taken, so "_2" is appended to the stem. The new folder is selected with no snippet, and its file
// exists at once.
TEST_F(SnippetLibrary, AddFolderTakesTheNextFreeFile) {
    for (const char* name : {"A", "B", "C"}) {
        WriteFile(Snippets(std::string(name) + ".json"), FolderJson(name, 0));
    }
    WriteFile(Snippets("Folder_4.json"), "not ours");
    Load();
    ASSERT_TRUE(AddSnippetFolder(library, ""));
    EXPECT_EQ(library.snippetFolders.back().name, "Folder 4");
    EXPECT_EQ(library.snippetFolders.back().path, PathToUtf8(Snippets("Folder_4_2.json")));
    EXPECT_EQ(library.selectedSnippetFolder, 3);
    EXPECT_EQ(library.selectedSnippet, -1);
    EXPECT_EQ(ReadFile(Snippets("Folder_4.json")), "not ours");
    EXPECT_TRUE(fs::exists(Snippets("Folder_4_2.json")));
}

// Deleting the selected folder removes its file and moves the selection to folder 0 with no
// snippet. Deleting the only remaining folder returns false and keeps both the folder and A.json.
TEST_F(SnippetLibrary, DeleteFolderRemovesItsFileButNeverTheLastFolder) {
    WriteFile(Snippets("A.json"), FolderJson("A", 1));
    WriteFile(Snippets("B.json"), FolderJson("B", 1));
    Load();
    library.selectedSnippetFolder = 1;
    ASSERT_TRUE(DeleteSelectedSnippetFolder(library));
    EXPECT_EQ(FolderNames(), (std::vector<std::string>{"A"}));
    EXPECT_EQ(library.selectedSnippetFolder, 0);
    EXPECT_EQ(library.selectedSnippet, -1);
    EXPECT_FALSE(fs::exists(Snippets("B.json")));

    EXPECT_FALSE(DeleteSelectedSnippetFolder(library));
    EXPECT_EQ(FolderNames(), (std::vector<std::string>{"A"}));
    EXPECT_TRUE(fs::exists(Snippets("A.json")));
}

// New snippets go into the selected folder A, but their numbers continue past B's five, giving
// "Snippet 6" and then "Snippet 7". Each new snippet is selected and opened for editing with the
// default code, and A.json is rewritten after each add.
TEST_F(SnippetLibrary, AddEmptyNumbersPastEveryLoadedFolder) {
    WriteFile(Snippets("A.json"), FolderJson("A", 2));
    WriteFile(Snippets("B.json"), FolderJson("B", 5));
    Load();
    ASSERT_TRUE(AddEmptySnippet(library));
    ASSERT_TRUE(AddEmptySnippet(library));
    const auto& snippets = library.snippetFolders[0].snippets;
    ASSERT_EQ(snippets.size(), 4u);
    EXPECT_EQ(snippets[2], (Snippet{"Snippet 6", kDefaultSnippetCode}));
    EXPECT_EQ(snippets[3].name, "Snippet 7");
    EXPECT_EQ(library.selectedSnippet, 3);
    EXPECT_EQ(library.snippetEditIndex, 3);
    EXPECT_EQ(library.snippetEditText, kDefaultSnippetCode);
    EXPECT_EQ(ParseSnippetFolder(ReadFile(Snippets("A.json")), "x")->snippets.size(), 4u);
}

// An empty name takes "Snippet 4" from the counter set by the three loaded snippets and advances
// it to 5. Deletion keeps the selected index, clamped to the last remaining snippet: deleting
// index 0 of 3 selects S2 at 0, deleting index 1 of 2 gives 0, and deleting the last gives -1. The
// saved file ends with an empty list.
TEST_F(SnippetLibrary, RenameAndDeleteSnippets) {
    WriteFile(Snippets("A.json"), FolderJson("A", 3));
    Load();
    std::string name;
    ASSERT_TRUE(RenameSelectedSnippet(library, name));
    EXPECT_EQ(name, "Snippet 4");
    EXPECT_EQ(library.nextSnippetNumber, 5);

    ASSERT_TRUE(DeleteSelectedSnippet(library));  // the first of three
    EXPECT_EQ(library.selectedSnippet, 0);
    EXPECT_EQ(SelectedSnippet(library)->name, "S2");
    EXPECT_EQ(library.snippetEditIndex, -1);  // the panel shows it afresh
    library.selectedSnippet = 1;
    ASSERT_TRUE(DeleteSelectedSnippet(library));  // the last one
    EXPECT_EQ(library.selectedSnippet, 0);
    ASSERT_TRUE(DeleteSelectedSnippet(library));
    EXPECT_EQ(library.selectedSnippet, -1);
    EXPECT_EQ(ReadFile(Snippets("A.json")),
              "{\n  \"folder\": \"A\",\n  \"snippets\": [],\n  \"version\": 1\n}");
}

}  // namespace
