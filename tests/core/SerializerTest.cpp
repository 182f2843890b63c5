// project.json on disk: loading with code files and path resolution, and
// saving that never destroys the previous file.
#include "core/Serializer.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::ScopedEnvironment;
using testing_support::TempFolder;
using testing_support::WriteFile;

namespace {

// Every project text carries this track; the bad-JSON test shows that a document without one is
// refused.
constexpr const char* kTrack = R"("track": {"name": "T", "bpm": 120, "len": 8, "rows": []})";

// Joins raw JSON fragments into one document; for example, ProjectText("[]") gives {"scenes": [],
// "audio": [], "track": {...}}. Callers must escape their own fragments.
std::string ProjectText(const std::string& scenes, const std::string& audio = "[]") {
    return R"({"scenes": )" + scenes + R"(, "audio": )" + audio + ", " + kTrack + "}";
}

// `code` goes between the quotes as written, so any backslash in it must already be JSON-escaped,
// as the backslash case below does with a doubled backslash.
std::string SceneWithCode(const std::string& code) {
    return R"({"name": "s", "bindings": [], "code": ")" + code + R"("})";
}

// Loads `file`, returning the load's result and what it wrote to standard error.
std::pair<bool, std::string> LoadCapturing(const fs::path& file, Project& project,
                                           std::vector<std::string>* messages = nullptr, bool echo = true) {
    // Standard error is captured only between these two calls, so exactly the load's own output is
    // returned.
    testing::internal::CaptureStderr();
    const bool ok = Serializer::LoadProject(PathToUtf8(file), project, messages, echo);
    return {ok, testing::internal::GetCapturedStderr()};
}

// Environment of a machine with no workspace settings: resolution falls back
// to the project folder unless a test sets something.
struct CleanEnvironment {
    // These are the three variables that workspace resolution reads, and each has no value while
    // the struct lives.
    ScopedEnvironment workspace{"QUORVALIN_WORKSPACE", std::nullopt};
    ScopedEnvironment profile{"USERPROFILE", std::nullopt};
    ScopedEnvironment home{"HOME", std::nullopt};
};

TEST(SerializerLoad, MissingFileFailsSilentlyAndLeavesProject) {
    TempFolder dir;
    Project project;
    project.demoTitle = "keep";
    // A missing file is refused without any message, and the project keeps its earlier contents.
    const auto [ok, err] = LoadCapturing(dir / "none.json", project);
    EXPECT_FALSE(ok);
    EXPECT_EQ(err, "");
    EXPECT_EQ(project.demoTitle, "keep");
}

// One message: a line on standard error, and to the caller that takes it;
// a caller may keep standard error quiet.
TEST(SerializerLoad, BadJsonReportsOneMessageAndLeavesProject) {
    TempFolder dir;
    Project project;
    project.demoTitle = "keep";
    // Three texts fail in the same way: one is not JSON, one is valid JSON with no track, and one
    // is empty.
    for (const char* text : {"not json", R"({"scenes": [], "audio": []})", ""}) {
        WriteFile(dir / "project.json", text);
        const auto [ok, err] = LoadCapturing(dir / "project.json", project);
        EXPECT_FALSE(ok) << text;
        // Calling rfind with position 0 checks that the captured text starts with the prefix.
        EXPECT_EQ(err.rfind("Serializer::LoadProject JSON error: ", 0), 0u) << err;
        // Exactly one newline means exactly one message line, however the parser words the error.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_EQ(project.demoTitle, "keep");

        std::vector<std::string> messages;
        const auto [okTaken, errTaken] = LoadCapturing(dir / "project.json", project, &messages);
        EXPECT_FALSE(okTaken);
        EXPECT_EQ(errTaken, err);
        // The message handed to the caller is the same line without its trailing newline.
        EXPECT_EQ(messages, std::vector<std::string>{err.substr(0, err.size() - 1)});

        std::vector<std::string> quiet;
        // With echo false the message still reaches the vector, but standard error stays empty.
        const auto [okQuiet, errQuiet] = LoadCapturing(dir / "project.json", project, &quiet, false);
        EXPECT_FALSE(okQuiet);
        EXPECT_EQ(errQuiet, "");
        EXPECT_EQ(quiet, messages);
        EXPECT_EQ(project.demoTitle, "keep");
    }
}

TEST(SerializerLoad, ByteOrderMarkCrLfAndTrailingTextAreAccepted) {
    TempFolder dir;
    // The test accepts a byte order mark before the object, and CRLF with stray text after its
    // closing brace.
    std::string text = "\xEF\xBB\xBF" + ProjectText("[]") + "\r\n trailing words {";
    WriteFile(dir / "project.json", text);
    Project project;
    EXPECT_TRUE(LoadCapturing(dir / "project.json", project).first);
    EXPECT_EQ(project.track.name, "T");
}

TEST(SerializerLoad, FileReferencesAndCodePaths) {
    CleanEnvironment env;
    TempFolder dir;
    WriteFile(dir / "shaders/scenes/intro.hlsl", "intro code\r\n");
    // Each case gives the scene text and then the code, codePath and codeUnread flag the load must
    // produce. A reference must start the string exactly with the lowercase prefix and be followed
    // by a path. Backslashes in that path become slashes.
    const struct {
        const char* what;
        std::string scene;
        std::string code;
        std::string codePath;
        bool unread;
    } cases[] = {
        {"reference to an existing file", SceneWithCode("@file:shaders/scenes/intro.hlsl"),
         "intro code\r\n", "shaders/scenes/intro.hlsl", false},
        {"reference with backslashes", SceneWithCode(R"(@file:shaders\\scenes\\intro.hlsl)"),
         "intro code\r\n", "shaders/scenes/intro.hlsl", false},
        {"reference to a missing file keeps its text", SceneWithCode("@file:shaders/none.hlsl"),
         "@file:shaders/none.hlsl", "shaders/none.hlsl", true},
        {"prefix alone is code", SceneWithCode("@file:"), "@file:", "", false},
        {"prefix in capitals is code", SceneWithCode("@FILE:shaders/scenes/intro.hlsl"),
         "@FILE:shaders/scenes/intro.hlsl", "", false},
        {"space before the prefix is code", SceneWithCode(" @file:shaders/scenes/intro.hlsl"),
         " @file:shaders/scenes/intro.hlsl", "", false},
        {"code path replaces inline code",
         R"({"name": "s", "bindings": [], "code": "inline", "codePath": "shaders/scenes/intro.hlsl"})",
         "intro code\r\n", "shaders/scenes/intro.hlsl", false},
        {"unreadable code path keeps inline code",
         R"({"name": "s", "bindings": [], "code": "inline", "codePath": "shaders/scenes"})", "inline",
         "shaders/scenes", true},
    };
    // Each case rewrites the same project.json and loads into a fresh Project, so nothing carries
    // over between cases.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(dir / "project.json", ProjectText("[" + c.scene + "]"));
        Project project;
        std::vector<std::string> messages;
        const auto [ok, err] = LoadCapturing(dir / "project.json", project, &messages);
        ASSERT_TRUE(ok) << err;
        const Scene& scene = project.scenes.at(0);
        EXPECT_EQ(scene.code, c.code);
        EXPECT_EQ(scene.codePath, c.codePath);
        EXPECT_EQ(scene.codeUnread, c.unread);
        // Only an unread case gives a message, exactly one; it names the path and the scene, and
        // the same text goes to standard error with a newline.
        EXPECT_EQ(messages.size(), c.unread ? 1u : 0u);
        if (c.unread) {
            EXPECT_EQ(messages[0], "Serializer::LoadProject: cannot read code file '" + c.codePath +
                                       "' of scene 's'; its code is left as stored and the file "
                                       "will not be overwritten");
            EXPECT_EQ(err, messages[0] + "\n");
        }
    }
}

TEST(SerializerLoad, PassesReadCodeFilesComputeEffectsDoNot) {
    CleanEnvironment env;
    TempFolder dir;
    WriteFile(dir / "fx/a.hlsl", "pass code");
    WriteFile(dir / "project.json",
              ProjectText(R"([{"name": "s", "bindings": [],
                  "postfx": [{"name": "p", "code": "@file:fx/a.hlsl"}, {"name": "q", "codePath": "fx/gone.hlsl"}],
                  "compute": [{"name": "c", "code": "@file:fx/a.hlsl"}]}])"));
    Project project;
    std::vector<std::string> messages;
    // Post passes resolve "@file:" and codePath as scenes do, while a compute effect keeps the
    // reference text as its code. The missing post-pass file gives the only message.
    ASSERT_TRUE(LoadCapturing(dir / "project.json", project, &messages).first);
    const Scene& scene = project.scenes.at(0);
    EXPECT_EQ(scene.postfx.at(0).code, "pass code");
    EXPECT_TRUE(scene.postfx.at(1).codeUnread);
    EXPECT_EQ(scene.compute.at(0).code, "@file:fx/a.hlsl");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("post pass 'q' of scene 's'"), std::string::npos);
}

TEST(SerializerLoad, AssetPathsResolveAgainstProjectThenWorkspace) {
    CleanEnvironment env;
    TempFolder dir;
    const fs::path ws = dir / "ws";
    const fs::path project = ws / "projects" / "demo";
    WriteFile(project / "assets/here.png", "png");
    WriteFile(project / "project.json",
              ProjectText(R"([{"name": "s", "precompiled": "assets/shaders/scene_0.cso",
                  "bindings": [
                    {"channel": 0, "enabled": true, "bindType": "File", "sourceIndex": -1, "path": "assets/here.png", "type": "Texture2D"},
                    {"channel": 1, "enabled": true, "bindType": "Scene", "sourceIndex": 0, "path": "keep/../me", "type": "Texture2D"}],
                  "postfx": [{"name": "p", "precompiled": "./fx.cso"}],
                  "compute": [{"name": "c", "precompiled": "c.cso"}]}])",
                          R"([{"name": "a", "path": "music/a.mp3", "bpm": 120, "type": 0},
                              {"name": "b", "path": "/x/../y/b.mp3", "bpm": 120, "type": 1}])"));
    Project loaded;
    // The root is the folder above "projects", here dir/ws. A relative path takes the project
    // folder when the file exists there, as assets/here.png does, and otherwise takes the root.
    ASSERT_TRUE(LoadCapturing(project / "project.json", loaded).first);
    EXPECT_EQ(loaded.audio[0].path, PathToUtf8(ws / "music" / "a.mp3"));
    // An absolute path is only normalised, so "/x/../y/b.mp3" becomes "/y/b.mp3".
    EXPECT_EQ(loaded.audio[1].path, "/y/b.mp3");
    const Scene& scene = loaded.scenes.at(0);
    EXPECT_EQ(scene.precompiled, PathToUtf8(ws / "assets" / "shaders" / "scene_0.cso"));
    EXPECT_EQ(scene.bindings[0].path, PathToUtf8(project / "assets" / "here.png"));
    // A binding of type Scene keeps its path exactly as written, with the ".." still in it.
    EXPECT_EQ(scene.bindings[1].path, "keep/../me");
    EXPECT_EQ(scene.postfx[0].precompiled, PathToUtf8(ws / "fx.cso"));
    // A compute effect's precompiled path also stays exactly as written.
    EXPECT_EQ(scene.compute[0].precompiled, "c.cso");
}

TEST(SerializerLoad, WorkspaceRootRules) {
    TempFolder dir;
    {
        CleanEnvironment env;
        // The parent folder must be named exactly "projects", in lowercase. With no environment
        // values set, any other layout, a relative path or an empty path gives an empty root.
        EXPECT_EQ(ResolveWorkspaceRoot(dir / "ws/projects/demo"), dir / "ws");
        EXPECT_EQ(ResolveWorkspaceRoot(dir / "ws/Projects/demo"), fs::path());
        EXPECT_EQ(ResolveWorkspaceRoot(fs::path("demo")), fs::path());
        EXPECT_EQ(ResolveWorkspaceRoot(fs::path()), fs::path());
    }
    {
        CleanEnvironment env;
        ScopedEnvironment profile("USERPROFILE", PathToUtf8(dir / "profile"));
        // Without the "projects" layout, USERPROFILE gives a fixed subfolder of itself as the
        // root. ResolveProjectPath then falls back to that root when the file is not in the
        // project folder.
        EXPECT_EQ(ResolveWorkspaceRoot(dir / "other/demo"), dir / "profile" / "Quorvalins");
        EXPECT_EQ(ResolveProjectPath("music/a.mp3", dir / "other/demo", ResolveWorkspaceRoot(dir / "other/demo")),
                  dir / "profile" / "Quorvalins" / "music" / "a.mp3");

        ScopedEnvironment workspace("QUORVALIN_WORKSPACE", PathToUtf8(dir / "env"));
        // The workspace variable wins over USERPROFILE when both are set.
        EXPECT_EQ(ResolveWorkspaceRoot(dir / "other/demo"), dir / "env");
        // A relative project under "projects" never consults the environment.
        EXPECT_EQ(ResolveWorkspaceRoot(fs::path("projects/demo")), fs::path());
    }
    {
        CleanEnvironment env;
        ScopedEnvironment home("HOME", PathToUtf8(dir / "home"));
        // HOME alone gives the same fixed subfolder.
        EXPECT_EQ(ResolveWorkspaceRoot(dir / "other/demo"), dir / "home" / "Quorvalins");
    }
}

TEST(SerializerSave, SavedFileEndsWithBraceAndKeepsResolvedPaths) {
    CleanEnvironment env;
    TempFolder dir;
    WriteFile(dir / "project.json",
              ProjectText("[]", R"([{"name": "a", "path": "music/a.mp3", "bpm": 120, "type": 0}])"));
    Project project;
    ASSERT_TRUE(LoadCapturing(dir / "project.json", project).first);
    ASSERT_TRUE(Serializer::SaveProject(project, PathToUtf8(dir / "saved.json")));
    const std::string text = ReadFile(dir / "saved.json");
    // The saved text ends at the closing brace, with no newline after it.
    EXPECT_EQ(text.back(), '}');
    // The audio path is saved as the absolute path resolved at load, not as the relative path in
    // the file.
    EXPECT_NE(text.find(PathToUtf8(dir / "music" / "a.mp3")), std::string::npos);
}

TEST(SerializerSave, NonAsciiProjectFolderLoadsAndSaves) {
    CleanEnvironment env;
    TempFolder dir;
    const fs::path folder = dir / "Projekt Ünïcødé ★";
    WriteFile(folder / "shaders/a.hlsl", "// ü");
    WriteFile(folder / "assets/ñ.png", "x");
    WriteFile(folder / "project.json",
              ProjectText(R"([{"name": "Szene", "codePath": "shaders/a.hlsl", "bindings": [
                  {"channel": 0, "enabled": true, "bindType": "File", "sourceIndex": -1, "path": "assets/ñ.png", "type": "Texture2D"}]}])"));
    const std::string file = PathToUtf8(folder / "project.json");
    Project project;
    ASSERT_TRUE(Serializer::LoadProject(file, project));
    EXPECT_EQ(project.scenes[0].code, "// ü");
    EXPECT_EQ(project.scenes[0].bindings[0].path, PathToUtf8(folder / "assets" / "ñ.png"));
    std::string error;
    ASSERT_TRUE(Serializer::SaveProject(project, file, &error)) << error;
    Project again;
    ASSERT_TRUE(Serializer::LoadProject(file, again));
    // A save followed by a load gives the same binding path, so a non-ASCII absolute path survives
    // a round trip.
    EXPECT_EQ(again.scenes[0].bindings[0].path, project.scenes[0].bindings[0].path);
}

TEST(SerializerSave, UnreadCodeFileIsNeitherLostNorOverwritten) {
    CleanEnvironment env;
    TempFolder dir;
    WriteFile(dir / "project.json",
              ProjectText(R"([{"name": "s", "codePath": "shaders/s.hlsl", "bindings": []}])"));
    Project project;
    ASSERT_TRUE(LoadCapturing(dir / "project.json", project).first);
    ASSERT_TRUE(project.scenes[0].codeUnread);
    // The file appears later (a network share came back): saving the project
    // keeps the reference and leaves the code file alone.
    WriteFile(dir / "shaders/s.hlsl", "real code");
    // Saving writes only project.json; the code file that appeared after the load keeps its
    // content.
    ASSERT_TRUE(Serializer::SaveProject(project, PathToUtf8(dir / "project.json")));
    EXPECT_EQ(ReadFile(dir / "shaders/s.hlsl"), "real code");
    Project again;
    ASSERT_TRUE(LoadCapturing(dir / "project.json", again).first);
    // The reload reads the file, which proves that the saved project kept the codePath reference.
    EXPECT_EQ(again.scenes[0].code, "real code");
}

// Every refused or failed save leaves the previous file byte-identical and no
// temporary file behind.
class SerializerSaveFailure : public testing::Test {
protected:
    TempFolder dir;
    const fs::path file = dir / "project.json";
    // Each test starts with a fresh folder that holds only project.json with this CRLF text.
    const std::string original = "previous content\r\n";

    void SetUp() override { WriteFile(file, original); }

    void ExpectUntouched() {
        EXPECT_EQ(ReadFile(file), original);
        // A count of exactly one entry means no temporary file was left behind.
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
    }

    // Checks the save's result against `expected`. On failure, standard error must be that one
    // prefixed line and nothing more. The error text is returned so the caller can inspect it.
    std::string SaveCapturing(const Project& project, bool expected) {
        std::string error;
        testing::internal::CaptureStderr();
        EXPECT_EQ(Serializer::SaveProject(project, PathToUtf8(file), &error), expected);
        const std::string err = testing::internal::GetCapturedStderr();
        if (!expected) {
            EXPECT_EQ(err, "Serializer::SaveProject error: " + error + "\n");
        }
        return error;
    }
};

TEST_F(SerializerSaveFailure, InvalidUtf8) {
    Project project;
    // A byte that is not valid UTF-8 must make the save fail before anything is written.
    project.demoAuthor = "\xfe";
    EXPECT_NE(SaveCapturing(project, false).find("invalid UTF-8 byte"), std::string::npos);
    ExpectUntouched();
}

TEST_F(SerializerSaveFailure, NonFiniteNumber) {
    Project project;
    // The error names the value by its path in the document, which ends in "/bpm".
    project.transport.bpm = -std::numeric_limits<float>::infinity();
    EXPECT_NE(SaveCapturing(project, false).find("/bpm is not finite"), std::string::npos);
    ExpectUntouched();
}

TEST_F(SerializerSaveFailure, DiskFullMidWrite) {
    // A file-size limit makes the write fail part-way, as a full disk would.
    Project project;
    project.demoDescription = std::string(4096, 'x');
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default SIGXFSZ ends the process when the size limit is passed. Ignoring it makes the
    // write call itself fail.
    auto* previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // 1024 bytes is below the 4096-byte description, so the write stops part-way; only the soft
    // limit is lowered, so it can be restored.
    small.rlim_cur = 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const std::string error = SaveCapturing(project, false);
    // The limit and the signal handler are restored before the checks below, so a failed check
    // cannot leave them changed.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(error.rfind("cannot write '", 0), 0u) << error;
    ExpectUntouched();
}

TEST_F(SerializerSaveFailure, MissingFolder) {
    std::string error;
    testing::internal::CaptureStderr();
    // The folder does not exist, so the temporary file cannot be created; the captured standard
    // error is discarded.
    EXPECT_FALSE(Serializer::SaveProject(Project(), PathToUtf8(dir / "no/such/project.json"), &error));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(error.rfind("cannot create '", 0), 0u) << error;
    ExpectUntouched();
}

TEST_F(SerializerSaveFailure, SuccessfulSaveReplacesTheFile) {
    SaveCapturing(Project(), true);
    // A successful save starts with a brace followed by CRLF and replaces the earlier text.
    EXPECT_EQ(ReadFile(file).substr(0, 3), "{\r\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

}  // namespace
