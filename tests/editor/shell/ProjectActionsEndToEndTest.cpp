// The built IDE's project actions as a user meets them: Ctrl+S in a fresh
// IDE asks for a name and saves a project folder, a second run opens it with
// Ctrl+O and saves it unchanged, a damaged project file is refused without a
// message box, opening removes what a killed save left, opening and saving a
// copy of the example stores its paths as they were read and the edited code
// of a scene whose file was missing, and saving onto another project asks
// first.
#include "core/ProjectJson.h"
#include "core/Serializer.h"
#include "support/IdeUiTrace.h"
#include "support/ProgramProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>

namespace {

namespace fs = std::filesystem;
using process_testing::ProgramRun;
using process_testing::RunProgram;
using process_testing::SplitLines;
using testing_support::ReadFile;
using testing_support::TempFolder;
using Files = std::map<std::string, std::string>;

// Ctrl held over the given keys, one every other frame (a key pressed again
// must be up for a frame between), then a close.
std::string CtrlKeys(const std::vector<std::string>& keys) {
    std::string script = "10:hold=0x11";
    int frame = 11;
    for (const std::string& key : keys) {
        script += ";" + std::to_string(frame) + ":key=" + key;
        frame += 2;
    }
    return script + ";" + std::to_string(frame) + ":release=0x11;40:close";
}

Files Snapshot(const fs::path& folder) {
    Files files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            files[entry.path().lexically_relative(folder).generic_string()] = ReadFile(entry.path());
        }
    }
    return files;
}

class ProjectActionsEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(demos_);
        process_testing::CopyIdeProgram(QUORVALIN_IDE_BINARY, program_);
    }

    ProgramRun Run(const std::string& script, const std::string& dialogs,
                   const std::map<std::string, std::string>& more = {}) {
        std::map<std::string, std::string> environment = {
            {"HOME", (scratch_ / "home").string()},
            {"USERPROFILE", (scratch_ / "home").string()},
            {"APPDATA", (scratch_ / "appdata").string()},
            {"QUORVALIN_HEADLESS_REGISTRY", (scratch_ / "registry").string()},
            {"QUORVALIN_HEADLESS_SCRIPT", script},
            {"QUORVALIN_WORKSPACE", (scratch_ / "workspace").string()},
            {"QUORVALIN_HEADLESS_DIALOGS", dialogs},
            {"QUORVALIN_HEADLESS_MACHINE", ""},
        };
        environment.insert(more.begin(), more.end());
        return RunProgram(program_ / "QuorvalinIIDE", {}, scratch_, environment);
    }

    // Saves a fresh IDE's project as "<demos>/Night Drive.json".
    ProgramRun SaveFreshProject() {
        return Run(CtrlKeys({"s"}), "save=" + (demos_ / "Night Drive.json").string());
    }

    TempFolder folder_;
    fs::path program_ = folder_ / "program";
    fs::path scratch_ = folder_ / "scratch";
    fs::path demos_ = folder_ / "demos";
    fs::path project_ = demos_ / "Night Drive";
};

TEST_F(ProjectActionsEndToEnd, CtrlSInAFreshIdeSavesAProjectFolderNamedByTheChosenFile) {
    const ProgramRun run = SaveFreshProject();
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("dialog save -> " + (demos_ / "Night Drive.json").string()), std::string::npos) << run.err;

    const Files files = Snapshot(project_);
    ASSERT_EQ(files.count("project.json"), 1u) << run.err;
    EXPECT_EQ(files.count("project.quorvalin.user.json"), 1u);
    EXPECT_TRUE(fs::is_directory(project_ / "assets"));
    EXPECT_TRUE(fs::is_directory(project_ / "shaders" / "postfx"));
    int sceneFiles = 0;
    for (const auto& [name, bytes] : files) {
        sceneFiles += name.starts_with("shaders/scenes/") && name.ends_with(".hlsl");
    }
    EXPECT_EQ(sceneFiles, 1);
    const std::string& json = files.at("project.json");
    EXPECT_TRUE(json.starts_with("{\r\n    \"audio\": [],\r\n")) << json.substr(0, 40);
    EXPECT_NE(json.find("\"codePath\": \"shaders/scenes/"), std::string::npos);
    EXPECT_NE(json.back(), '\n');

    // The window title follows the project file's name.
    const std::vector<std::string> lines = SplitLines(run.tempLog);
    ASSERT_FALSE(lines.empty());
    bool named = false;
    for (const std::string& line : lines) {
        named = named || (line.starts_with("Window title set") && line.ends_with(" - project'"));
    }
    EXPECT_TRUE(named) << run.tempLog;
}

TEST_F(ProjectActionsEndToEnd, OpeningWithCtrlOAndSavingLeavesEveryFileAsItWas) {
    ASSERT_EQ(SaveFreshProject().exitCode, 0);
    const Files first = Snapshot(project_);
    ASSERT_EQ(first.count("project.json"), 1u);
    const auto written = fs::last_write_time(project_ / "project.json");
    fs::last_write_time(project_ / "project.json", written - std::chrono::hours(1));

    const ProgramRun run = Run(CtrlKeys({"o", "s"}), "open=" + (project_ / "project.json").string());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("dialog open -> " + (project_ / "project.json").string()), std::string::npos);
    EXPECT_EQ(run.err.find("dialog save"), std::string::npos) << run.err;  // saved where it was opened
    EXPECT_GT(fs::last_write_time(project_ / "project.json"), written - std::chrono::hours(1));
    const Files second = Snapshot(project_);
    for (const auto& [name, bytes] : first) {
        ASSERT_EQ(second.count(name), 1u) << name;
        EXPECT_EQ(second.at(name), bytes) << name;
    }
    EXPECT_EQ(run.err.find("message box [Save Error]"), std::string::npos) << run.err;
}

// A truncated project file chosen in Ctrl+O is refused without a message box:
// the opened project stays, and the next Ctrl+S saves it where it was.
TEST_F(ProjectActionsEndToEnd, OpeningATruncatedProjectKeepsTheOpenOne) {
    ASSERT_EQ(SaveFreshProject().exitCode, 0);
    const std::string good = ReadFile(project_ / "project.json");
    const fs::path damaged = demos_ / "Damaged" / "project.json";
    testing_support::WriteFile(damaged, good.substr(0, good.size() / 2));
    const auto written = fs::last_write_time(project_ / "project.json");
    fs::last_write_time(project_ / "project.json", written - std::chrono::hours(1));

    const ProgramRun run = Run(CtrlKeys({"o", "o", "s"}),
                               "open=" + (project_ / "project.json").string() + ";open=" + damaged.string());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("dialog open -> " + damaged.string()), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("Serializer::LoadProject JSON error: "), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("message box"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("dialog save"), std::string::npos) << run.err;
    EXPECT_EQ(ReadFile(damaged), good.substr(0, good.size() / 2));
    EXPECT_GT(fs::last_write_time(project_ / "project.json"), written - std::chrono::hours(1));
    EXPECT_EQ(ReadFile(project_ / "project.json"), good);
}

// A save killed after making its temporary file leaves it beside the project
// file; opening the project with Ctrl+O removes it and nothing else.
TEST_F(ProjectActionsEndToEnd, OpeningAProjectRemovesAKilledSavesTemporaryFile) {
    ASSERT_EQ(SaveFreshProject().exitCode, 0);
    const Files saved = Snapshot(project_);
    const std::string ended = std::to_string(process_testing::EndedProcessId());
    testing_support::WriteFile(project_ / (".project.json." + ended + ".0.tmp"), "{\r\n    \"au");
    testing_support::WriteFile(project_ / ("notes." + ended + ".0.tmp"), "the user's");

    const ProgramRun run = Run(CtrlKeys({"o"}), "open=" + (project_ / "project.json").string());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    Files expected = saved;
    expected["notes." + ended + ".0.tmp"] = "the user's";
    Files after = Snapshot(project_);
    after.erase("imgui.ini");  // the layout file follows the opened project's folder
    EXPECT_EQ(after, expected);
}

// Every path text a project file stores (code, blobs, clips, bindings), by
// where it sits in the file.
Files StoredPaths(const nlohmann::json& project) {
    Files paths;
    const auto keep = [&](const std::string& where, const nlohmann::json& object, const char* key) {
        if (object.contains(key)) {
            paths[where + key] = object.at(key).get<std::string>();
        }
    };
    for (std::size_t i = 0; i < project.at("audio").size(); ++i) {
        keep("audio/" + std::to_string(i) + "/", project.at("audio")[i], "path");
    }
    for (std::size_t i = 0; i < project.at("scenes").size(); ++i) {
        const nlohmann::json& scene = project.at("scenes")[i];
        const std::string where = "scenes/" + std::to_string(i) + "/";
        keep(where, scene, "codePath");
        keep(where, scene, "precompiled");
        for (std::size_t j = 0; j < scene.at("bindings").size(); ++j) {
            keep(where + "bindings/" + std::to_string(j) + "/", scene.at("bindings")[j], "path");
        }
        for (std::size_t j = 0; scene.contains("postfx") && j < scene.at("postfx").size(); ++j) {
            keep(where + "postfx/" + std::to_string(j) + "/", scene.at("postfx")[j], "codePath");
            keep(where + "postfx/" + std::to_string(j) + "/", scene.at("postfx")[j], "precompiled");
        }
    }
    return paths;
}

// A copy of the example in a folder whose name holds a space and a non-ASCII
// letter, with a clip, a binding and a blob whose files exist and others
// whose files do not: Ctrl+O and Ctrl+S store every path as it was read.
TEST_F(ProjectActionsEndToEnd, OpeningAndSavingACopyOfTheExampleKeepsEveryStoredPath) {
    const fs::path folder = demos_ / "Pulse copy \xC3\xA9";
    fs::copy(QUORVALIN_EXAMPLE_DIR, folder, fs::copy_options::recursive);
    testing_support::WriteFile(folder / "assets" / "shaders" / "scene_1.cso", "a blob");
    testing_support::WriteFile(folder / "assets" / "beat.wav", "RIFF");
    testing_support::WriteFile(folder / "assets" / "tile.ppm", std::string("P6\n1 1\n255\n\xFF\x00\x00", 14));
    nlohmann::json project = nlohmann::json::parse(ReadFile(folder / "project.json"));
    for (const char* path : {"assets/beat.wav", "assets/gone.wav", "music\\old beat.wav"}) {
        project["audio"].push_back(AudioClip{"clip", path, 0, 120.0f});
    }
    for (const char* path : {"assets/tile.ppm", "assets/textures/missing \xC3\xA9.png"}) {
        ChannelBinding binding;
        binding.bindType = ChannelBindType::File;
        binding.path = path;
        project["scenes"][0]["bindings"].push_back(binding);
    }
    testing_support::WriteFile(folder / "project.json", project.dump(4));
    const Files before = StoredPaths(project);
    ASSERT_EQ(before.size(), 16u);

    const ProgramRun run = Run(CtrlKeys({"o", "s"}), "open=" + (folder / "project.json").string());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("dialog open -> "), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("message box"), std::string::npos) << run.err;
    const std::string saved = ReadFile(folder / "project.json");
    ASSERT_NE(saved, project.dump(4));  // written by the IDE
    EXPECT_EQ(StoredPaths(nlohmann::json::parse(saved)), before);
}

// A copy of the example whose first scene's code file is missing: opened and
// saved unedited, no file is made for it; opened, edited in the Scene mode
// (a snippet inserted from the Snippets panel) and saved, its code goes to
// that file, and the project opens with it.
TEST_F(ProjectActionsEndToEnd, EditedCodeOfASceneWhoseFileWasMissingIsSavedAndReopens) {
    const fs::path folder = demos_ / "Pulse \xC3\xA9";
    fs::copy(QUORVALIN_EXAMPLE_DIR, folder, fs::copy_options::recursive);
    const fs::path missing = folder / "shaders" / "scenes" / "Rings.hlsl";
    fs::remove(missing);
    const std::string open = "open=" + (folder / "project.json").string();
    const fs::path uiTrace = folder_ / "ui_trace.txt";

    // Unedited: saved as it was; the Scene mode's windows and buttons are traced.
    ProgramRun run = Run("10:hold=0x11;11:key=o;13:key=s;14:release=0x11;20:syskey=w;40:close", open,
                         {{"QUORVALIN_HEADLESS_UI_TRACE", uiTrace.string()}});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_FALSE(fs::exists(missing));
    EXPECT_EQ(nlohmann::json::parse(ReadFile(folder / "project.json")).at("scenes")[0].at("codePath"),
              "shaders/scenes/Rings.hlsl");

    // Edited: Ctrl+O, Alt+W, Insert, Ctrl+S.
    int frame = 20;
    const std::string click = ui_trace::ClickSnippetInsert(uiTrace, frame);
    ASSERT_FALSE(click.empty()) << ReadFile(uiTrace);
    std::string script = "10:hold=0x11;11:key=o;12:release=0x11;15:syskey=w;" + click;
    script += ";" + std::to_string(frame) + ":hold=0x11;" + std::to_string(frame + 1) + ":key=s;" +
              std::to_string(frame + 2) + ":release=0x11;" + std::to_string(frame + 10) + ":close";
    run = Run(script, open);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string code = ReadFile(missing);
    EXPECT_TRUE(code.starts_with("// Cosine palette")) << code;
    Project reopened;
    ASSERT_TRUE(Serializer::LoadProject((folder / "project.json").string(), reopened));
    EXPECT_EQ(reopened.scenes.at(0).codePath, "shaders/scenes/Rings.hlsl");
    EXPECT_EQ(reopened.scenes.at(0).code, code);
    EXPECT_FALSE(reopened.scenes.at(0).codeUnread);
}

TEST_F(ProjectActionsEndToEnd, SavingOntoAnotherProjectAndAnsweringNoLeavesItUntouched) {
    ASSERT_EQ(SaveFreshProject().exitCode, 0);
    for (const auto& entry : fs::directory_iterator(project_ / "shaders" / "scenes")) {
        testing_support::WriteFile(entry.path(), "their code");
    }
    const Files theirs = Snapshot(project_);

    const ProgramRun run =
        Run(CtrlKeys({"s"}), "save=" + (demos_ / "Night Drive.json").string() + ";question=no");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("question [Replace Project] A project already exists in the folder '" +
                           project_.string() + "'."),
              std::string::npos)
        << run.err;
    EXPECT_EQ(Snapshot(project_), theirs);
}

}  // namespace
