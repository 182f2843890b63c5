// The project actions on an IDE object: File > New's folders, stored forms of
// paths and code files, the round trip through Open, the mends that keep a
// save inside its project folder (copied, older, renamed and hostile
// projects, Save As, equal names, replacing another project, failed saves),
// edited code of a scene whose file was missing, paths of missing files
// stored as read, the removal of a killed save's temporary files, import,
// export and the dialogs' settings.
#include "IdeTestSupport.h"

#include "audio/AudioPlayer.h"

#include "core/PathText.h"
#include "core/Serializer.h"
#include "editor/shell/ProjectFileRules.h"
#include "graphics/GpuDevice.h"
#include "platform/FileSystem.h"
#include "support/ProgramProcess.h"

#include <nlohmann/json.hpp>

#include <map>

namespace {

using namespace ide_testing;
using Quorvalin::QuorvalinIDE;
using testing_support::ReadFile;
using testing_support::WriteFile;
using Json = nlohmann::json;
using Files = std::map<std::string, std::string>;

// Every file under `folder`, by '/'-separated relative path.
Files Snapshot(const fs::path& folder) {
    // Maps every regular file under the folder to its bytes. Directories alone do not appear, so
    // comparing two snapshots checks both the set of files and their content, but not empty
    // folders.
    Files files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            // Going through PathToUtf8 keeps keys for folders such as "Missing é" as UTF-8, so
            // they compare equal to the test's literals.
            files[ToForwardSlashes(PathToUtf8(entry.path().lexically_relative(folder)))] = ReadFile(entry.path());
        }
    }
    return files;
}

// A project file as another tool or an older IDE wrote it: scenes whose
// code lives in the given code paths.
void WriteProjectFile(const fs::path& file, const std::vector<std::pair<std::string, std::string>>& scenes) {
    // Each scene gets empty code and the given code path, and no code file is written. On open
    // those paths find no file unless the test writes one.
    Project project;
    for (const auto& [name, codePath] : scenes) {
        project.scenes.emplace_back(name, "");
        project.scenes.back().codePath = codePath;
    }
    std::string text;
    // A fatal assertion in a void helper only leaves the helper; the calling test carries on.
    ASSERT_TRUE(Serializer::ProjectToText(project, text));
    WriteFile(file, text);
}

Json ReadJson(const fs::path& file) {
    return Json::parse(ReadFile(file));
}

class ProjectActions : public ::testing::Test {
protected:
    void Answer(const std::string& answers) { platform::headless_dialogs::SetAnswers(answers); }

    fs::path Projects() const { return PathFromUtf8(ide->identity.projectsFolder); }

    // Saves the IDE's content as `file` (a project.json) without a dialog.
    void SaveAt(QuorvalinIDE& target, const fs::path& file) {
        // Setting the path directly skips the Save As dialog, so SaveCurrentProject writes
        // straight to `file`.
        target.identity.currentProjectPath = PathToUtf8(file);
        target.SaveCurrentProject();
    }

    // Opens `file` through the Open dialog.
    void Open(QuorvalinIDE& target, const fs::path& file) {
        // The answer is queued before OpenProject shows its dialog, and the dialog returns it as
        // the chosen file.
        Answer("open=" + PathToUtf8(file));
        target.OpenProject();
    }

    // Runs `action` and returns what it wrote on standard error.
    template <typename Action>
    static std::string ErrorLines(Action action) {
        ::testing::internal::CaptureStderr();
        action();
        return ::testing::internal::GetCapturedStderr();
    }

    bool ConsoleHas(const std::string& part) const {
        for (const std::string& line : ide->console.lines) {
            if (line.find(part) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    // Members are built in declaration order: the folders and the current-folder guard exist
    // before the IDE is made, and are destroyed after it.
    IdeFolders folders;
    testing_support::ScopedCurrentFolder cwd{folders.Path("")};  // Open moves the current folder
    std::unique_ptr<QuorvalinIDE> ide = std::make_unique<QuorvalinIDE>();
};

// [SECTION] File > New ----------------------------------------------------------------------

TEST_F(ProjectActions, NewNumbersTakenFoldersAndUsesOneWithoutProjectFile) {
    // The folder exists but has no project.json, so the first New treats it as free and uses it.
    fs::create_directories(Projects() / "Untitled Demo");  // no project file: used
    // These are set before New so the test can see that New clears drafts, clips and the draft
    // source scene.
    ide->postFxDrafts.passes.emplace_back("Old", "old code");
    ide->postFxDrafts.sourceScene = 0;
    ide->content.audioClips.push_back({"beat", "/x/beat.mp3", 0, 120.0f});

    ide->NewProject();
    const fs::path first = Projects() / "Untitled Demo";
    EXPECT_EQ(ide->identity.currentProjectPath, PathToUtf8(first / "project.json"));
    EXPECT_TRUE(ide->postFxDrafts.passes.empty());
    EXPECT_EQ(ide->postFxDrafts.sourceScene, -1);
    EXPECT_TRUE(ide->content.audioClips.empty());
    EXPECT_EQ(ide->identity.demoTitle, "Untitled Demo");
    // The scene file's stem comes from ShaderFileStem, with "scene_1" as the fallback for the
    // first scene.
    const std::string sceneFile =
        "shaders/scenes/" + Quorvalin::ShaderFileStem(ide->content.scenes.at(0), "scene_1") + ".hlsl";
    const Files files = Snapshot(first);
    EXPECT_EQ(files.count("project.json"), 1u);
    EXPECT_EQ(files.count("project.quorvalin.user.json"), 1u);
    EXPECT_EQ(files.count(sceneFile), 1u);
    EXPECT_TRUE(fs::is_directory(first / "assets"));
    EXPECT_TRUE(fs::is_directory(first / "shaders" / "postfx"));

    // The folder now holds a project file, so each later New takes the next free suffix: _2, then
    // _3.
    ide->NewProject();
    EXPECT_EQ(ide->identity.currentProjectPath, PathToUtf8(Projects() / "Untitled Demo_2" / "project.json"));
    ide->NewProject();
    EXPECT_EQ(ide->identity.currentProjectPath, PathToUtf8(Projects() / "Untitled Demo_3" / "project.json"));
    EXPECT_EQ(Snapshot(first), files);  // the earlier projects are not touched

    // Name cleaning keeps the space and turns '!' into '_'. A name made only of dots becomes one
    // '_' per dot, so "..." gives "___".
    ide->NewProjectFolder("My Demo!");
    EXPECT_TRUE(fs::exists(Projects() / "My Demo_" / "project.json"));
    ide->NewProjectFolder("...");
    EXPECT_TRUE(fs::exists(Projects() / "___" / "project.json"));
}

TEST_F(ProjectActions, NewThatCannotExamineAFolderSavesNothingOverThePreviousProject) {
    SaveAt(*ide, folders.Path("previous") / "project.json");
    const Files before = Snapshot(folders.Path("previous"));
    fs::create_directories(Projects());
    // A relative symlink whose target is its own name forms a loop, so New cannot examine the
    // folder it would use.
    fs::create_directory_symlink("Untitled Demo", Projects() / "Untitled Demo");  // a loop

    const std::string errors = ErrorLines([&] { ide->NewProject(); });
    // The earlier project's path is cleared although New failed, and nothing is written into the
    // earlier project's folder.
    EXPECT_TRUE(ide->identity.currentProjectPath.empty());
    EXPECT_NE(errors.find("message box [New Project Error] Cannot examine the folder"), std::string::npos) << errors;
    EXPECT_EQ(Snapshot(folders.Path("previous")), before);
}

// [SECTION] Stored forms ----------------------------------------------------------------------

TEST_F(ProjectActions, SaveStoresProjectRelativeCodePathsAndAbsoluteOutsidePaths) {
    // A clip file outside any project, so its stored path must stay absolute.
    WriteFile(folders.Path("music") / "beat.mp3", "mp3");
    Scene hello("Hello World", "float4 hello;\r\n");
    hello.postfx.emplace_back("Bloom", "bloom\n");
    // A compute pass's code is stored inline in project.json and gets no code path.
    hello.compute.emplace_back();
    hello.compute[0].code = "[numthreads(8,8,1)] void main() {}";
    // With an empty name the stem falls back to the 1-based position: third scene, so "scene_3".
    // Its unnamed second pass becomes "scene_3_postfx_2".
    Scene unnamed("", "third");
    unnamed.postfx.emplace_back("A", "a");
    unnamed.postfx.emplace_back("", "second");
    // Two scenes named "Glow": the second gets "Glow_2", and each file keeps its own scene's code.
    ide->content.scenes = {hello, Scene("Glow", "glow one"), unnamed, Scene("Glow", "glow two")};
    ide->content.audioClips.push_back({"beat", PathToUtf8(folders.Path("music") / "beat.mp3"), 0, 120.0f});
    // Row 0's transition stem is stored as a path under presets/transitions. Row 1 has only a
    // leftover path and no stem, so its path is dropped.
    ide->content.track.rows.resize(2);
    ide->content.track.rows[0].transStem = "crossfade";
    ide->content.track.rows[1].transPath = "stale";

    // A folder under the projects folder and one elsewhere give the same code paths, so they are
    // relative to the project's own folder.
    for (const fs::path& folder : {Projects() / "Demo", folders.Path("elsewhere") / "Demo"}) {
        SaveAt(*ide, folder / "project.json");
        const Json project = ReadJson(folder / "project.json");
        const Json& scenes = project.at("scenes");
        EXPECT_EQ(scenes[0].at("codePath"), "shaders/scenes/Hello_World.hlsl");
        EXPECT_EQ(scenes[0].at("postfx")[0].at("codePath"), "shaders/postfx/Hello_World_Bloom.hlsl");
        EXPECT_EQ(scenes[0].at("compute")[0].at("code"), "[numthreads(8,8,1)] void main() {}");
        EXPECT_FALSE(scenes[0].at("compute")[0].contains("codePath"));
        EXPECT_EQ(scenes[1].at("codePath"), "shaders/scenes/Glow.hlsl");
        EXPECT_EQ(scenes[2].at("codePath"), "shaders/scenes/scene_3.hlsl");
        EXPECT_EQ(scenes[2].at("postfx")[1].at("codePath"), "shaders/postfx/scene_3_postfx_2.hlsl");
        EXPECT_EQ(scenes[3].at("codePath"), "shaders/scenes/Glow_2.hlsl");
        // The outside clip is stored absolute, with forward slashes.
        EXPECT_EQ(project.at("audio")[0].at("path"),
                  ToForwardSlashes(PathToUtf8(folders.Path("music") / "beat.mp3")));
        EXPECT_EQ(project.at("track").at("rows")[0].at("transPath"), "presets/transitions/crossfade.hlsl");
        EXPECT_FALSE(project.at("track").at("rows")[1].contains("transPath"));
        // Code is written byte for byte, CR LF included.
        EXPECT_EQ(ReadFile(folder / "shaders" / "scenes" / "Hello_World.hlsl"), "float4 hello;\r\n");
        EXPECT_EQ(ReadFile(folder / "shaders" / "scenes" / "Glow.hlsl"), "glow one");
        EXPECT_EQ(ReadFile(folder / "shaders" / "scenes" / "Glow_2.hlsl"), "glow two");
    }
    // The IDE's records are left as they were.
    EXPECT_TRUE(ide->content.scenes[0].codePath.empty());
    // Only the file gets the derived forms; the IDE's own records keep what they held.
    EXPECT_EQ(ide->content.audioClips[0].path, PathToUtf8(folders.Path("music") / "beat.mp3"));
    EXPECT_EQ(ide->content.track.rows[1].transPath, "stale");

    // Each of the equal names reopens with its own code.
    QuorvalinIDE reopened;
    Open(reopened, Projects() / "Demo" / "project.json");
    EXPECT_EQ(reopened.content.scenes.at(1).code, "glow one");
    EXPECT_EQ(reopened.content.scenes.at(3).code, "glow two");
}

// [SECTION] Round trip through Open -------------------------------------------------------------

TEST_F(ProjectActions, NewChangeSaveAndOpenInAFreshIdeGivesTheSameProject) {
    // New first, so the project path and its folder come from New.
    ide->NewProject();
    const std::string path = ide->identity.currentProjectPath;
    ide->content.scenes[0].code = "changed code\n";
    ide->content.scenes.emplace_back("Second", "second\r\ncode");
    ide->content.scenes[1].postfx.emplace_back("Blur", "blur");
    ide->content.scenes[1].compute.emplace_back();
    ide->content.scenes[1].compute[0].code = "compute";
    ide->content.track.rows.push_back({});
    ide->content.track.rows.back().id = 8;
    ide->content.track.rows.back().scene = 1;
    ide->content.track.rows.back().transStem = "glitch";
    ide->content.track.len = 64;
    ide->content.track.bpm = 133.0f;
    ide->view.previewAspect = 2;
    ide->view.fullscreenRenderResolution = 4;
    ide->identity.demoTitle = "Night Drive";
    ide->identity.author = "me";
    ide->transport.bpm = 99.0f;
    ide->SaveCurrentProject();
    const Files first = Snapshot(PathFromUtf8(path).parent_path());
    ide->SaveCurrentProject();
    // Saving twice gives identical files, so the output depends only on the content.
    EXPECT_EQ(Snapshot(PathFromUtf8(path).parent_path()), first);  // saving twice writes the same bytes
    EXPECT_EQ(ReadJson(PathFromUtf8(path)).at("scenes")[1].at("compute")[0].at("code"), "compute");
    const std::string json = first.at("project.json");
    // The text uses CR LF line ends and a four-space indent.
    EXPECT_NE(json.find("\r\n    \"audio\""), std::string::npos);  // CR LF, indent 4

    QuorvalinIDE fresh;
    Open(fresh, PathFromUtf8(path));
    EXPECT_EQ(fresh.identity.currentProjectPath, path);
    // Open moves the current folder to the project's folder, which the fixture's guard undoes.
    EXPECT_EQ(fs::current_path(), PathFromUtf8(path).parent_path());
    ASSERT_EQ(fresh.content.scenes.size(), 2u);
    EXPECT_EQ(fresh.content.scenes[0].code, "changed code\n");
    EXPECT_EQ(fresh.content.scenes[1].code, "second\r\ncode");
    EXPECT_EQ(fresh.content.scenes[1].postfx.at(0).code, "blur");
    EXPECT_EQ(fresh.content.scenes[1].compute.at(0).code, "compute");
    EXPECT_EQ(fresh.content.track.rows.size(), ide->content.track.rows.size());
    EXPECT_EQ(fresh.content.track.rows.back().transStem, "glitch");
    EXPECT_EQ(fresh.content.track.len, 64);
    EXPECT_EQ(fresh.content.track.bpm, 133.0f);
    EXPECT_EQ(fresh.view.previewAspect, 2);
    EXPECT_EQ(fresh.view.fullscreenRenderResolution, 4);
    EXPECT_EQ(fresh.identity.demoTitle, "Night Drive");
    EXPECT_EQ(fresh.identity.author, "me");
    EXPECT_EQ(fresh.transport.bpm, 99.0f);
}

// A file the reader refuses leaves the IDE's project as it was, shows no
// message box and says on the console which file it was and why.
TEST_F(ProjectActions, OpenOfADamagedFileChangesNothingAndSaysWhyOnTheConsole) {
    SaveAt(*ide, folders.Path("kept") / "project.json");
    ide->identity.demoTitle = "Kept";
    const std::string good = ReadFile(folders.Path("kept") / "project.json");
    // The damage is spliced in at these two positions in the good text.
    const std::size_t bpm = good.find("\"bpm\": ");
    ASSERT_NE(bpm, std::string::npos);
    const std::size_t title = good.find("\"demoTitle\": \"");
    ASSERT_NE(title, std::string::npos);
    const struct {
        const char* name;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"not JSON", "{ not json", "parse error"},
        {"truncated", good.substr(0, good.size() / 2), "parse error"},
        {"a mistyped key", good.substr(0, bpm) + "\"bpm\": \"fast\"" + good.substr(good.find(',', bpm)),
         "type must be number"},
        {"invalid UTF-8", good.substr(0, title + 14) + "\xC3\x28" + good.substr(title + 14), "UTF-8"},
        {"a NUL byte", good.substr(0, title + 14) + std::string(1, '\0') + good.substr(title + 14), "parse error"},
    };
    for (const auto& c : cases) {
        // The folder name holds "é", so the console line must carry the path as UTF-8.
        const fs::path file = folders.Path("damaged \xC3\xA9") / (std::string(c.name) + ".json");
        WriteFile(file, c.bytes);
        // Cleared so that each case must leave exactly one console line.
        ide->console.lines.clear();
        const std::string errors = ErrorLines([&] { Open(*ide, file); });
        EXPECT_EQ(errors.find("message box"), std::string::npos) << c.name << ": " << errors;
        EXPECT_EQ(ide->identity.currentProjectPath, PathToUtf8(folders.Path("kept") / "project.json")) << c.name;
        EXPECT_EQ(ide->identity.demoTitle, "Kept") << c.name;
        ASSERT_EQ(ide->console.lines.size(), 1u) << c.name;
        const std::string& line = ide->console.lines[0];
        EXPECT_TRUE(line.starts_with("[project] Cannot open '" + PathToUtf8(file) + "': ")) << line;
        EXPECT_NE(line.find(c.reason), std::string::npos) << c.name << ": " << line;
        EXPECT_EQ(ReadFile(file), c.bytes) << c.name;
    }
    // After every refusal, Save still goes to the kept path, with the kept title.
    ide->SaveCurrentProject();
    EXPECT_EQ(ReadJson(folders.Path("kept") / "project.json").at("demoTitle"), "Kept");
}

TEST_F(ProjectActions, OpenShowsTheFileStemForAnEmptyTitleReadsTheUserFileAndResetsTheEditors) {
    // With an empty title, Open must fill in the project file's stem, "project". The build target
    // set here must come back through the user file.
    ide->identity.demoTitle.clear();
    ide->build.buildTarget = 3;
    SaveAt(*ide, folders.Path("p") / "project.json");
    ASSERT_TRUE(fs::exists(folders.Path("p") / "project.quorvalin.user.json"));

    QuorvalinIDE other;
    other.content.scenes = {Scene("One", "one"), Scene("Two", "two")};
    // The second IRDE holds a selection, drafts and draft choices that Open must reset to the
    // first scene and to -1.
    other.SelectScene(1);
    other.postFxDrafts.passes.emplace_back("Old", "old project's code");
    other.postFxDrafts.computeEffects.emplace_back();
    other.postFxDrafts.selectedPass = 0;
    other.postFxDrafts.selectedCompute = 0;
    other.postFxDrafts.sourceScene = 0;
    Open(other, folders.Path("p") / "project.json");
    EXPECT_EQ(other.identity.demoTitle, "project");
    EXPECT_EQ(other.build.buildTarget, 3);
    EXPECT_TRUE(other.postFxDrafts.passes.empty());
    EXPECT_TRUE(other.postFxDrafts.computeEffects.empty());
    EXPECT_EQ(other.postFxDrafts.selectedPass, -1);
    EXPECT_EQ(other.postFxDrafts.selectedCompute, -1);
    EXPECT_EQ(other.postFxDrafts.sourceScene, -1);
    EXPECT_EQ(other.content.selectedScene, 0);
    EXPECT_EQ(other.content.editedScene, 0);
    EXPECT_EQ(other.editorState.editorText, other.content.scenes.at(0).code);
}

// A short silent mono 16-bit WAV file.
std::string SilentWav(std::uint32_t frames) {
    // Splits a value into four bytes, lowest first.
    const auto u32 = [](std::uint32_t v) {
        return std::string{char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)};
    };
    const auto u16 = [](std::uint16_t v) { return std::string{char(v & 0xFF), char(v >> 8)}; };
    const std::uint32_t bytes = frames * 2;
    return "RIFF" + u32(36 + bytes) + "WAVEfmt " + u32(16) + u16(1) + u16(1) + u32(44100) + u32(88200) + u16(2) +
           u16(16) + "data" + u32(bytes) + std::string(bytes, '\0');
}

TEST_F(ProjectActions, OpenLoadsChannelImagesAndStopsTheAudioAsNewDoes) {
    GpuDevice device;
    ASSERT_TRUE(device.Initialize(-1));
    AudioPlayer audio;
    ASSERT_TRUE(audio.Init());
    WriteFile(folders.Path("music.wav"), SilentWav(44100 * 4));
    ASSERT_TRUE(audio.LoadFile(PathToUtf8(folders.Path("music.wav"))));

    const fs::path folder = folders.Path("textured");
    // A 1×1 binary PPM with a maximum of 255 and one pixel's three bytes. The length 3 is given
    // because a NUL among the bytes would end a C-string copy early.
    WriteFile(folder / "assets" / "tile.ppm", std::string("P6\n1 1\n255\n") + std::string("\xFF\x00\x00", 3));
    Scene scene("Textured", "code");
    scene.bindings.resize(3);
    scene.bindings[0].bindType = ChannelBindType::File;
    scene.bindings[0].path = PathToUtf8(folder / "assets" / "tile.ppm");
    scene.bindings[1].bindType = ChannelBindType::File;
    scene.bindings[1].path = PathToUtf8(folder / "assets" / "missing.png");
    // A non-file binding, which Open must not try to load.
    scene.bindings[2].channel = 2;  // a scene binding
    ide->content.scenes = {scene};
    SaveAt(*ide, folder / "project.json");
    // The absolute path inside the project is stored relative to the project folder.
    EXPECT_EQ(ReadJson(folder / "project.json").at("scenes")[0].at("bindings")[0].at("path"), "assets/tile.ppm");

    // The device and the player are handed over only after the save, so Open is what loads the
    // textures and stops playback.
    ide->gpu.device = &device;
    ide->gpu.audioPlayer = &audio;
    audio.Play();
    ASSERT_TRUE(audio.IsPlaying());
    Open(*ide, folder / "project.json");
    EXPECT_FALSE(audio.IsPlaying());
    const std::vector<ChannelBinding>& bindings = ide->content.scenes.at(0).bindings;
    // Only the existing file binding is loaded; the missing file and the scene binding are not.
    EXPECT_TRUE(bindings[0].textureLoaded);
    EXPECT_TRUE(bindings[0].texture);
    EXPECT_FALSE(bindings[1].textureLoaded);
    EXPECT_FALSE(bindings[2].textureLoaded);

    audio.Play();
    ASSERT_TRUE(audio.IsPlaying());
    ide->NewProject();
    EXPECT_FALSE(audio.IsPlaying());
    // The IDE outlives these locals, so its pointers to them, and the scenes holding loaded
    // textures, are dropped before the locals go out of scope.
    ide->gpu.device = nullptr;
    ide->gpu.audioPlayer = nullptr;
    ide->content.scenes.clear();
}

// [SECTION] Mends: edited code of a scene whose file was missing -------------------------

// A scene whose code file was missing at open is an ordinary scene once its
// code is edited: the save writes the code to its code path in the project
// folder and the project opens with it again. An unedited one gets no file.
TEST_F(ProjectActions, EditedCodeOfASceneWhoseFileWasMissingIsSavedToItsCodePath) {
    const fs::path folder = folders.Path("Missing \xC3\xA9");
    // Neither code file exists, so both scenes open with their code marked unread.
    WriteProjectFile(folder / "project.json", {{"Edited", "shaders/scenes/a.hlsl"}, {"Untouched", "shaders/scenes/b.hlsl"}});
    Open(*ide, folder / "project.json");
    ASSERT_TRUE(ide->content.scenes.at(0).codeUnread);
    ASSERT_EQ(ide->content.editedScene, 0);
    // The edit goes to the edited scene, 0, the first one.
    ide->ApplyEditedText("float4 edited;\n", false);  // what the code view does after a key
    ide->SaveCurrentProject();

    EXPECT_EQ(ReadFile(folder / "shaders" / "scenes" / "a.hlsl"), "float4 edited;\n");
    // The unedited scene gets no file, and the edited one is written to its stored path, not to a
    // name-derived Edited.hlsl.
    EXPECT_FALSE(fs::exists(folder / "shaders" / "scenes" / "b.hlsl"));
    EXPECT_FALSE(fs::exists(folder / "shaders" / "scenes" / "Edited.hlsl"));
    const Json saved = ReadJson(folder / "project.json");
    EXPECT_EQ(saved.at("scenes")[0].at("codePath"), "shaders/scenes/a.hlsl");
    EXPECT_EQ(saved.at("scenes")[1].at("codePath"), "shaders/scenes/b.hlsl");
    EXPECT_FALSE(ConsoleHas("lies outside the project folder"));

    QuorvalinIDE reopened;
    Open(reopened, folder / "project.json");
    EXPECT_EQ(reopened.content.scenes.at(0).code, "float4 edited;\n");
    EXPECT_FALSE(reopened.content.scenes.at(0).codeUnread);
    // The unedited scene is still unread after reopening, because no file was made for it.
    EXPECT_TRUE(reopened.content.scenes.at(1).codeUnread);
}

// [SECTION] Mends: stored paths of missing files ----------------------------------------

// A path for which the loader found no file is stored back exactly as it was
// read, by Save and by Save As; paths that named a file, and paths the user
// changed, are derived again.
TEST_F(ProjectActions, PathsOfMissingFilesAreStoredBackAsTheyWereRead) {
    const fs::path folder = folders.Path("Night Drive \xC3\xA9");
    // Only these three files exist; both precompiled files and the other clip files are missing.
    WriteFile(folder / "assets" / "beat.wav", "RIFF");
    WriteFile(folder / "assets" / "tile.ppm", "P6");
    WriteFile(folder / "assets" / "new.wav", "RIFF");
    Project written;
    written.scenes.emplace_back("S", "code");
    Scene& scene = written.scenes[0];
    scene.precompiled = "assets/shaders/scene_0.cso";
    scene.postfx.emplace_back("P", "post");
    // A backslash path to a missing file must come back unchanged, not rewritten with '/'.
    scene.postfx[0].precompiled = "assets\\shaders\\postfx_0_0.cso";
    scene.bindings.resize(2);
    for (ChannelBinding& binding : scene.bindings) {
        binding.bindType = ChannelBindType::File;
    }
    scene.bindings[0].path = "assets/tile.ppm";
    scene.bindings[1].path = "../elsewhere/./missing.png";
    // Clip 0 exists and is derived again (same text). Clips 1 and 2 are missing and kept as read.
    // Clip 3 is changed below.
    for (const char* path : {"assets/beat.wav", "./assets/gone.wav", "/no/such/folder/x.wav", "assets/old.wav"}) {
        written.audio.push_back({"clip", path, 0, 120.0f});
    }
    std::string text;
    ASSERT_TRUE(Serializer::ProjectToText(written, text));
    WriteFile(folder / "project.json", text);

    Open(*ide, folder / "project.json");
    // The user's new path is absolute but inside the project, so it is stored as "assets/new.wav".
    ide->content.audioClips.at(3).path = PathToUtf8(folder / "assets" / "new.wav");  // the user's change
    ide->SaveCurrentProject();
    const Json saved = ReadJson(folder / "project.json");
    EXPECT_EQ(saved.at("scenes")[0].at("precompiled"), "assets/shaders/scene_0.cso");
    EXPECT_EQ(saved.at("scenes")[0].at("postfx")[0].at("precompiled"), "assets\\shaders\\postfx_0_0.cso");
    EXPECT_EQ(saved.at("scenes")[0].at("bindings")[0].at("path"), "assets/tile.ppm");
    EXPECT_EQ(saved.at("scenes")[0].at("bindings")[1].at("path"), "../elsewhere/./missing.png");
    const std::vector<std::string> clips = {"assets/beat.wav", "./assets/gone.wav", "/no/such/folder/x.wav",
                                            "assets/new.wav"};
    for (std::size_t i = 0; i < clips.size(); ++i) {
        EXPECT_EQ(saved.at("audio")[i].at("path"), clips[i]) << i;
    }

    // Save As elsewhere: the file that exists is stored by its absolute path,
    // the missing ones as they were read.
    Answer("save=" + PathToUtf8(folders.Path("copies") / "Copy.json"));
    ide->SaveProjectAs();
    const Json copy = ReadJson(folders.Path("copies") / "Copy" / "project.json");
    // beat.wav now lies outside the new project's folder, so it is stored by its absolute path
    // with forward slashes.
    EXPECT_EQ(copy.at("audio")[0].at("path"), ToForwardSlashes(PathToUtf8(folder / "assets" / "beat.wav")));
    EXPECT_EQ(copy.at("audio")[1].at("path"), "./assets/gone.wav");
    EXPECT_EQ(copy.at("scenes")[0].at("precompiled"), "assets/shaders/scene_0.cso");
    EXPECT_EQ(copy.at("scenes")[0].at("bindings")[1].at("path"), "../elsewhere/./missing.png");
}

// [SECTION] Mends: what a killed save left behind ----------------------------------------

// Temporary files of the project file and the user file whose process is gone
// are removed by the project's next open and by its next save; another
// file's, a running process's and another folder's stay.
TEST_F(ProjectActions, LeftOverSaveFilesGoAtTheProjectsNextOpenOrSave) {
    const std::string ended = std::to_string(process_testing::EndedProcessId());
    // This test's own process is running, so temporary files carrying its id must stay.
    const std::string running = std::to_string(::getpid());
    // The same check runs once through Open and once through Save, each in its own folder.
    for (const bool open : {true, false}) {
        const fs::path folder = folders.Path(open ? "opened" : "saved");
        ide->content.scenes = {Scene("A", "a code")};
        SaveAt(*ide, folder / "project.json");
        const Files before = Snapshot(folder);
        const std::vector<std::string> leftOvers = {".project.json." + ended + ".0.tmp",
                                                    ".project.quorvalin.user.json." + ended + ".3.tmp"};
        // These stay: a running process's file, another file's temporary and one in another
        // folder.
        const std::vector<std::string> others = {".project.json." + running + ".1.tmp", ".notes.txt." + ended + ".0.tmp",
                                                 "shaders/scenes/.A.hlsl." + ended + ".0.tmp"};
        for (const std::string& name : leftOvers) {
            WriteFile(folder / name, "{ \"half");
        }
        for (const std::string& name : others) {
            WriteFile(folder / name, "not ours to remove");
        }
        if (open) {
            Open(*ide, folder / "project.json");
        } else {
            ide->SaveCurrentProject();
        }
        // The expected folder is the saved one plus the kept files, so the leftovers must be gone
        // and nothing else changed.
        Files expected = before;
        for (const std::string& name : others) {
            expected[name] = "not ours to remove";
        }
        EXPECT_EQ(Snapshot(folder), expected) << (open ? "open" : "save");
    }
}

// [SECTION] Mends: a save stays inside its project folder ----------------------------------------

TEST_F(ProjectActions, ACopiedProjectSavesIntoTheCopyOnly) {
    ide->content.scenes = {Scene("A", "a code")};
    SaveAt(*ide, Projects() / "Demo" / "project.json");
    const Files original = Snapshot(Projects() / "Demo");
    // The copy holds project-relative paths, so its save must not reach the original folder.
    fs::copy(Projects() / "Demo", folders.Path("copy"), fs::copy_options::recursive);

    QuorvalinIDE copy;
    Open(copy, folders.Path("copy") / "project.json");
    copy.content.scenes[0].code = "edited in the copy";
    copy.SaveCurrentProject();
    EXPECT_EQ(Snapshot(Projects() / "Demo"), original);
    EXPECT_EQ(ReadFile(folders.Path("copy") / "shaders" / "scenes" / "A.hlsl"), "edited in the copy");
}

TEST_F(ProjectActions, AnOlderProjectWithWorkspaceRelativeCodePathsIsSavedInPlace) {
    const fs::path folder = Projects() / "Old";
    WriteFile(folder / "shaders" / "scenes" / "custom.hlsl", "old code");
    // The code path starts at the folder above the projects folder. It is still found on open, and
    // on save it is stored relative to the project.
    WriteProjectFile(folder / "project.json", {{"S", "projects/Old/shaders/scenes/custom.hlsl"}});
    Open(*ide, folder / "project.json");
    ASSERT_EQ(ide->content.scenes.at(0).code, "old code");
    ide->content.scenes[0].code = "new code";
    ide->SaveCurrentProject();
    EXPECT_EQ(ReadFile(folder / "shaders" / "scenes" / "custom.hlsl"), "new code");
    EXPECT_EQ(ReadJson(folder / "project.json").at("scenes")[0].at("codePath"), "shaders/scenes/custom.hlsl");

    // The same project after its folder was renamed: the code cannot be
    // found, so no file is written from the stale record.
    const fs::path projects = Projects();
    // Projects() reads through `ide`, so the folder was taken before the IDE is destroyed here.
    ide.reset();
    fs::rename(folder, projects / "Renamed");
    // The rewritten file still names projects/Old, which no longer exists after the rename, so the
    // code is unread.
    WriteProjectFile(projects / "Renamed" / "project.json", {{"S", "projects/Old/shaders/scenes/custom.hlsl"}});
    QuorvalinIDE renamed;
    Open(renamed, projects / "Renamed" / "project.json");
    ASSERT_TRUE(renamed.content.scenes.at(0).codeUnread);
    renamed.SaveCurrentProject();
    // No file is written from the stale record: custom.hlsl keeps its last code, no S.hlsl
    // appears, the stale path stays stored, and the console reports the unread code.
    EXPECT_EQ(ReadFile(projects / "Renamed" / "shaders" / "scenes" / "custom.hlsl"), "new code");
    EXPECT_FALSE(fs::exists(projects / "Renamed" / "shaders" / "scenes" / "S.hlsl"));
    EXPECT_EQ(ReadJson(projects / "Renamed" / "project.json").at("scenes")[0].at("codePath"),
              "projects/Old/shaders/scenes/custom.hlsl");
    bool reported = false;
    for (const std::string& line : renamed.console.lines) {
        reported = reported || line.find("could not be read") != std::string::npos;
    }
    EXPECT_TRUE(reported);
}

TEST_F(ProjectActions, HostileCodePathsNeverMakeASaveWriteOutsideTheProject) {
    WriteFile(folders.Path("victim.hlsl"), "victim");
    WriteFile(folders.Path("abs") / "target.hlsl", "absolute victim");
    const fs::path folder = folders.Path("projects2") / "Evil";
    // One path climbs out with "..", one is absolute outside the project, and two name the
    // project's own files.
    WriteProjectFile(folder / "project.json",
                     {{"Up", "../../victim.hlsl"},
                      {"Abs", ToForwardSlashes(PathToUtf8(folders.Path("abs") / "target.hlsl"))},
                      {"Self", "project.json"},
                      {"User", "project.quorvalin.user.json"}});
    WriteFile(folder / "project.quorvalin.user.json", "{}");
    Open(*ide, folder / "project.json");
    ide->content.scenes.at(0).code = "overwrite 1";
    ide->content.scenes.at(1).code = "overwrite 2";
    ide->SaveCurrentProject();
    // Neither outside file changes. The edited code goes to files named after the scenes, inside
    // the project.
    EXPECT_EQ(ReadFile(folders.Path("victim.hlsl")), "victim");
    EXPECT_EQ(ReadFile(folders.Path("abs") / "target.hlsl"), "absolute victim");
    EXPECT_EQ(ReadFile(folder / "shaders" / "scenes" / "Up.hlsl"), "overwrite 1");
    EXPECT_EQ(ReadFile(folder / "shaders" / "scenes" / "Abs.hlsl"), "overwrite 2");
    // Code paths naming the project's own files go to code files too.
    EXPECT_TRUE(fs::exists(folder / "shaders" / "scenes" / "Self.hlsl"));
    EXPECT_TRUE(fs::exists(folder / "shaders" / "scenes" / "User.hlsl"));
    // The stored code path is replaced by the derived one.
    EXPECT_EQ(ReadJson(folder / "project.json").at("scenes")[2].at("codePath"), "shaders/scenes/Self.hlsl");
    EXPECT_TRUE(ConsoleHas("lies outside the project folder"));
}

TEST_F(ProjectActions, SaveAsOfAnOpenedProjectWritesEveryCodeFileIntoTheNewFolder) {
    Scene scene("Main", "main code");
    scene.postfx.emplace_back("Grain", "grain code");
    ide->content.scenes = {scene};
    SaveAt(*ide, Projects() / "Demo" / "project.json");
    const Files original = Snapshot(Projects() / "Demo");

    QuorvalinIDE opened;
    Open(opened, Projects() / "Demo" / "project.json");
    opened.content.scenes[0].code = "edited";
    // The chosen file's stem, "Night Drive", becomes the new folder, and project.json goes inside
    // it.
    Answer("save=" + PathToUtf8(folders.Path("out") / "Night Drive.json"));
    opened.SaveProjectAs();
    const fs::path copy = folders.Path("out") / "Night Drive";
    EXPECT_EQ(opened.identity.currentProjectPath, PathToUtf8(copy / "project.json"));
    EXPECT_EQ(Snapshot(Projects() / "Demo"), original);
    EXPECT_EQ(ReadFile(copy / "shaders" / "scenes" / "Main.hlsl"), "edited");
    // The unedited pass is also written into the new folder, named scene_pass.
    EXPECT_EQ(ReadFile(copy / "shaders" / "postfx" / "Main_Grain.hlsl"), "grain code");
    EXPECT_TRUE(fs::exists(copy / "project.quorvalin.user.json"));
    // The next save goes on into the new folder.
    opened.content.scenes[0].code = "edited again";
    // The project path now points into the new folder, so a plain save goes there and the original
    // stays as it was.
    opened.SaveCurrentProject();
    EXPECT_EQ(ReadFile(copy / "shaders" / "scenes" / "Main.hlsl"), "edited again");
    EXPECT_EQ(Snapshot(Projects() / "Demo"), original);
}

TEST_F(ProjectActions, SaveAsOntoAnotherProjectAsksFirst) {
    ide->content.scenes = {Scene("Theirs", "their code")};
    SaveAt(*ide, folders.Path("out") / "Other" / "project.json");
    const Files theirs = Snapshot(folders.Path("out") / "Other");
    ide->content.scenes = {Scene("Mine", "my code")};
    SaveAt(*ide, folders.Path("mine") / "project.json");

    struct Case {
        std::string chosen;
        std::string answer;
        bool replaced;
    };
    // Each chosen name resolves to the folder "Other". A chosen project.json, in any letter case,
    // names its own folder rather than a subfolder "project".
    const std::vector<Case> cases = {
        {"Other.json", "no", false},
        {"Other/project.json", "no", false},  // a chosen project.json names its own folder
        {"Other/PROJECT.JSON", "yes", true},
    };
    for (const Case& c : cases) {
        Answer("save=" + PathToUtf8(folders.Path("out") / c.chosen) + ";question=" + c.answer);
        ide->SaveProjectAs();
        const auto calls = platform::headless_dialogs::Calls();
        // Each Save As records two dialogs: the save dialog, then the question naming the existing
        // project's folder.
        ASSERT_EQ(calls.size(), 2u) << c.chosen;
        EXPECT_EQ(calls[1].kind, "question");
        EXPECT_NE(calls[1].text.find(PathToUtf8(folders.Path("out") / "Other")), std::string::npos) << calls[1].text;
        EXPECT_FALSE(fs::exists(folders.Path("out") / "Other" / "project"));
        // "no" leaves their project and the current path alone. "yes" writes this content there
        // and moves the current path to it.
        if (!c.replaced) {
            EXPECT_EQ(Snapshot(folders.Path("out") / "Other"), theirs) << c.chosen;
            EXPECT_EQ(ide->identity.currentProjectPath, PathToUtf8(folders.Path("mine") / "project.json"));
        } else {
            EXPECT_EQ(ReadFile(folders.Path("out") / "Other" / "shaders" / "scenes" / "Mine.hlsl"), "my code");
            EXPECT_EQ(ide->identity.currentProjectPath, PathToUtf8(folders.Path("out") / "Other" / "project.json"));
        }
    }
    // Its own project file asks nothing.
    Answer("save=" + PathToUtf8(folders.Path("out") / "Other" / "project.json"));
    ide->SaveProjectAs();
    EXPECT_EQ(platform::headless_dialogs::Calls().size(), 1u);
}

TEST_F(ProjectActions, AFailedSaveIsShownAndLeavesTheOldFilesAndNoUserFile) {
    ide->content.scenes = {Scene("A", "a code")};
    const fs::path folder = folders.Path("blocked");
    SaveAt(*ide, folder / "project.json");
    // The user file is removed so the test can see that a failed save does not write it.
    fs::remove(folder / "project.quorvalin.user.json");
    fs::remove_all(folder / "shaders" / "postfx");
    // A file where the postfx folder belongs makes this save fail.
    WriteFile(folder / "shaders" / "postfx", "a file where a folder belongs");
    const Files before = Snapshot(folder);

    ide->content.scenes[0].code = "lost?";
    const std::string errors = ErrorLines([&] { ide->SaveCurrentProject(); });
    EXPECT_NE(errors.find("message box [Save Error] The project was not saved completely."), std::string::npos)
        << errors;
    EXPECT_NE(errors.find(PathToUtf8(folder / "shaders" / "postfx")), std::string::npos) << errors;
    EXPECT_TRUE(ConsoleHas("[save] Error:"));
    // The folder is unchanged: neither the scene's code file nor project.json got the new code.
    EXPECT_EQ(Snapshot(folder), before);

    // A code file that cannot be written keeps its code in project.json.
    fs::remove(folder / "shaders" / "postfx");
    fs::remove(folder / "shaders" / "scenes" / "A.hlsl");
    fs::create_directories(folder / "shaders" / "scenes" / "A.hlsl");
    const std::string codeErrors = ErrorLines([&] { ide->SaveCurrentProject(); });
    EXPECT_NE(codeErrors.find("message box [Save Error]"), std::string::npos);
    EXPECT_NE(codeErrors.find("Scene 'A'"), std::string::npos) << codeErrors;
    EXPECT_FALSE(fs::exists(folder / "project.quorvalin.user.json"));
    QuorvalinIDE reopened;
    Open(reopened, folder / "project.json");
    EXPECT_EQ(reopened.content.scenes.at(0).code, "lost?");
}

TEST_F(ProjectActions, AFailedSaveAsKeepsTheProjectPath) {
    SaveAt(*ide, folders.Path("here") / "project.json");
    // A file named like the target folder blocks the Save As. "yes" answers any replace question.
    WriteFile(folders.Path("out") / "Blocked", "a file where the folder would go");
    Answer("save=" + PathToUtf8(folders.Path("out") / "Blocked.json") + ";question=yes");
    ErrorLines([&] { ide->SaveProjectAs(); });
    EXPECT_EQ(ide->identity.currentProjectPath, PathToUtf8(folders.Path("here") / "project.json"));
}

// [SECTION] Import and export ----------------------------------------------------------------

TEST_F(ProjectActions, ImportCopiesIntoAssetsUnderAFreeName) {
    // With no project open, the path comes back unchanged.
    EXPECT_EQ(ide->ImportAssetIntoProject(PathToUtf8(folders.Path("music") / "beat.mp3")),
              PathToUtf8(folders.Path("music") / "beat.mp3"));  // no project yet

    SaveAt(*ide, folders.Path("p") / "project.json");
    const fs::path assets = folders.Path("p") / "assets";
    // beat.mp3 and beat_2.mp3 are taken, so the copy goes to beat_3.mp3 with the new bytes.
    WriteFile(folders.Path("music") / "beat.mp3", "new beat");
    WriteFile(assets / "beat.mp3", "one");
    WriteFile(assets / "beat_2.mp3", "two");
    EXPECT_EQ(ide->ImportAssetIntoProject(PathToUtf8(folders.Path("music") / "beat.mp3")),
              PathToUtf8(assets / "beat_3.mp3"));
    EXPECT_EQ(ReadFile(assets / "beat_3.mp3"), "new beat");
    // A file already in assets is returned as it is and not copied over itself.
    EXPECT_EQ(ide->ImportAssetIntoProject(PathToUtf8(assets / "beat.mp3")), PathToUtf8(assets / "beat.mp3"));
    EXPECT_EQ(ReadFile(assets / "beat.mp3"), "one");
    // A missing source is returned as given, and an empty path as empty.
    EXPECT_EQ(ide->ImportAssetIntoProject(PathToUtf8(folders.Path("missing.png"))),
              PathToUtf8(folders.Path("missing.png")));
    EXPECT_EQ(ide->ImportAssetIntoProject(""), "");

    // Stored in its relative form by the next save.
    ide->content.audioClips.push_back({"beat", PathToUtf8(assets / "beat_3.mp3"), 0, 120.0f});
    ide->SaveCurrentProject();
    // The imported file lies in the project, so it is stored relative to it.
    EXPECT_EQ(ReadJson(folders.Path("p") / "project.json").at("audio")[0].at("path"), "assets/beat_3.mp3");
}

TEST_F(ProjectActions, ExportProposesANameAndShowsTheExportsMessage) {
    ide->identity.applicationRoot = PathToUtf8(folders.Path("approot"));
    fs::create_directories(folders.Path("approot"));
    // No answer is queued, so the save dialog is cancelled, and "MyDemo" is the proposed name
    // without a project.
    ide->ExportRuntimePackage();  // cancelled: nothing happens
    auto calls = platform::headless_dialogs::Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].kind, "save");
    EXPECT_EQ(calls[0].fileDialog.initialName, "MyDemo");
    EXPECT_EQ(calls[0].fileDialog.filterName, "Executable (*.exe)");
    EXPECT_EQ(calls[0].fileDialog.defaultExtension, "exe");
    EXPECT_TRUE(calls[0].fileDialog.allFilesFilter);
    EXPECT_TRUE(calls[0].fileDialog.initialFolder.empty());
    EXPECT_EQ(calls[0].flags, "OFN_PATHMUSTEXIST|OFN_OVERWRITEPROMPT");

    const std::string output = PathToUtf8(folders.Path("export") / "demo.exe");
    fs::create_directories(folders.Path("export"));
    Answer("save=" + output);
    // The export fails before a player program exists in the application root.
    const std::string failed = ErrorLines([&] { ide->ExportRuntimePackage(); });
    EXPECT_NE(failed.find("message box [Export Error] "), std::string::npos) << failed;

    ide->NewProject();
    ide->identity.demoTitle = "Titled";
    ide->identity.applicationRoot = PathToUtf8(folders.Path("approot"));
    // With the player program present in the application root, the export completes.
    WriteFile(folders.Path("approot") / platform::ProgramFileName("QuorvalinPlayer"), "player");
    Answer("save=" + output);
    const std::string done = ErrorLines([&] { ide->ExportRuntimePackage(); });
    calls = platform::headless_dialogs::Calls();
    // The proposed name is the project file's stem, "project", not the demo title.
    EXPECT_EQ(calls.at(0).fileDialog.initialName, "project");
    EXPECT_NE(done.find("message box [Export Complete] Exported successfully to:\n" +
                        PathToUtf8(folders.Path("export"))),
              std::string::npos)
        << done;
    const Json exported = ReadJson(folders.Path("export") / "demo.json");
    // The exported file leaves out the title, and the IDE's own title is unchanged.
    EXPECT_FALSE(exported.contains("demoTitle"));
    EXPECT_EQ(ide->identity.demoTitle, "Titled");
}

TEST_F(ProjectActions, ProjectDialogsStartInTheProjectsFolderWithTheirFilters) {
    ide->OpenProject();
    ide->SaveProjectAs();
    const auto calls = platform::headless_dialogs::Calls();
    ASSERT_EQ(calls.size(), 2u);
    for (const auto& call : calls) {
        EXPECT_EQ(call.fileDialog.filterName, "JSON Project (*.json)");
        EXPECT_EQ(call.fileDialog.filterPattern, "*.json");
        EXPECT_TRUE(call.fileDialog.allFilesFilter);
        EXPECT_EQ(call.fileDialog.defaultExtension, "json");
        EXPECT_EQ(call.fileDialog.initialFolder, ide->identity.projectsFolder);
        EXPECT_TRUE(call.fileDialog.initialName.empty());
    }
    // Open requires an existing file, while Save As asks before overwriting.
    EXPECT_EQ(calls[0].flags, "OFN_PATHMUSTEXIST|OFN_FILEMUSTEXIST");
    EXPECT_EQ(calls[1].flags, "OFN_PATHMUSTEXIST|OFN_OVERWRITEPROMPT");
    EXPECT_TRUE(ide->identity.currentProjectPath.empty());  // both cancelled
}

}  // namespace
