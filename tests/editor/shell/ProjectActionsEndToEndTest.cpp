// The built IDE's project actions as a user meets them: Ctrl+S in a fresh
// IDE asks for a name and saves a project folder, a second run opens it with
// Ctrl+O and saves it unchanged, a damaged project file is refused without a
// message box, opening removes what a killed save left, and saving onto
// another project asks first.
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

    ProgramRun Run(const std::string& script, const std::string& dialogs) {
        const std::map<std::string, std::string> environment = {
            {"HOME", (scratch_ / "home").string()},
            {"USERPROFILE", (scratch_ / "home").string()},
            {"APPDATA", (scratch_ / "appdata").string()},
            {"QUORVALIN_HEADLESS_REGISTRY", (scratch_ / "registry").string()},
            {"QUORVALIN_HEADLESS_SCRIPT", script},
            {"QUORVALIN_WORKSPACE", (scratch_ / "workspace").string()},
            {"QUORVALIN_HEADLESS_DIALOGS", dialogs},
            {"QUORVALIN_HEADLESS_MACHINE", ""},
        };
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
