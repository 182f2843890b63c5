// Archiving the packaged folder: the exact command in both dialects for a
// folder with characters the interpreters treat specially, the failure
// messages, and a real zip made by cmake and read back.
#include "build/ZipArchive.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

using testing_support::TempFolder;

namespace {

// A folder name with a quote, '%', '[' and a typographic quote (U+2019).
const std::string kName = "demo's 100% [v1] \xE2\x80\x99x";

// Expected layers: cmd needs '%' doubled. Inside PowerShell single quotes, the ASCII quote and the
// typographic U+2019 quote are both doubled, since PowerShell treats both as quotes. In -Path, '['
// and ']' take a backtick because that parameter reads wildcards; -DestinationPath gets no
// backticks. "\*" is appended to -Path so the folder's contents are zipped, not the folder itself.
TEST(ZipArchive, BatchCommandEscapesEveryLayer) {
    ZipTools tools;
    tools.dialect = ScriptDialect::WindowsBatch;
    tools.powerShell = "C:\\Windows\\System32\\WindowsPowerShell\\v1.0\\powershell.exe";
    EXPECT_EQ(ZipCommandLine(tools, "C:\\out\\" + kName, "C:\\out\\" + kName + ".zip"),
              "\"C:\\Windows\\System32\\WindowsPowerShell\\v1.0\\powershell.exe\" -NoProfile -ExecutionPolicy Bypass "
              "-Command \"Compress-Archive -Path 'C:\\out\\demo''s 100%% `[v1`] \xE2\x80\x99\xE2\x80\x99x\\*' "
              "-DestinationPath 'C:\\out\\demo''s 100%% [v1] \xE2\x80\x99\xE2\x80\x99x.zip' -Force\"");
}

TEST(ZipArchive, ShellCommandQuotesForSh) {
    ZipTools tools;
    tools.cmakeProgram = "/usr/bin/cmake";
    // For sh, each path is wrapped in single quotes and an embedded quote becomes '\''. The
    // command changes into the folder and archives "." so entries sit at the top of the zip.
    EXPECT_EQ(ZipCommandLine(tools, "/out/" + kName, "/out/a.zip"),
              "cd '/out/demo'\\''s 100% [v1] \xE2\x80\x99x' && '/usr/bin/cmake' -E tar cf '/out/a.zip' --format=zip .");
}

// A runner that never runs anything. Compose hands back the command as given, and Run records each
// script and returns what the supplied function says.
class ScriptedRunner final : public CommandRunnerSeam {
public:
    explicit ScriptedRunner(std::function<bool()> run) : run_(std::move(run)) {}
    ScriptDialect Dialect() const override { return ScriptDialect::PosixShell; }
    std::string Compose(const CommandEnvironment&, const std::string&, const std::string& command) override {
        return command;
    }
    bool Run(const std::string& script, const BuildLogCallback&) override {
        scripts.push_back(script);
        return run_();
    }
    std::vector<std::string> scripts;

private:
    std::function<bool()> run_;
};

TEST(ZipArchive, FailuresAndAnOldZipRemovedFirst) {
    TempFolder temp;
    const auto zip = temp / "out/demo.zip";
    testing_support::WriteFile(zip, "old zip");
    ZipTools tools;
    tools.cmakeProgram = "cmake";
    std::string error;
    const BuildLogCallback log = [](const std::string&) {};

    ScriptedRunner fails([] { return false; });
    // The old zip is removed before the runner is called, so even a failing run leaves no stale
    // archive behind.
    EXPECT_FALSE(ZipDirectory(temp.path(), zip, tools, fails, log, error));
    EXPECT_EQ(error, "Compress-Archive failed for packaged demo zip.");
    EXPECT_FALSE(std::filesystem::exists(zip));

    ScriptedRunner silent([] { return true; });
    // The runner reports success but no file appears. This is still a failure, and the message
    // names the zip.
    EXPECT_FALSE(ZipDirectory(temp.path(), zip, tools, silent, log, error));
    EXPECT_EQ(error, "Zip archive was not created: " + PathToUtf8(zip));

    testing_support::WriteFile(temp / "blocker", "file");
    // The output folder's parent is a regular file, so the folder cannot be made, and the message
    // names that folder.
    EXPECT_FALSE(ZipDirectory(temp.path(), temp / "blocker/x.zip", tools, silent, log, error));
    EXPECT_EQ(error, "Failed to create zip output directory: " + PathToUtf8(temp / "blocker"));
}

TEST(ZipArchive, RealZipHoldsTheFolderContentsAtTopLevel) {
    TempFolder temp;
    const auto folder = temp / kName;
    testing_support::WriteFile(folder / "project.json", "{}");
    testing_support::WriteFile(folder / "assets/audio/a.wav", "RIFF");
    const auto zip = temp / "out" / (kName + ".zip");
    std::string log;
    std::string error;
    // This overload takes the cmake program name directly and really runs it. The folder name is
    // the awkward kName, so the quoting shown above is exercised for real.
    ASSERT_TRUE(ZipDirectory(folder, zip, "cmake", [&log](const std::string& text) { log += text; }, error))
        << error << log;

    const auto unpacked = temp / "unpacked";
    std::filesystem::create_directories(unpacked);
    CommandHost host = HostCommandHost();
    host.tempFolder = temp.path();
    // The zip is unpacked with cmake's tar inside an empty folder. Because entries are relative to
    // the folder's top, project.json lands directly in unpacked.
    ASSERT_TRUE(RunCommand(host,
                           "cd " + QuoteScriptPath(ScriptDialect::PosixShell, PathToUtf8(unpacked)) +
                               " && cmake -E tar xf " + QuoteScriptPath(ScriptDialect::PosixShell, PathToUtf8(zip)),
                           [&log](const std::string& text) { log += text; }))
        << log;
    EXPECT_EQ(testing_support::ReadFile(unpacked / "project.json"), "{}");
    EXPECT_EQ(testing_support::ReadFile(unpacked / "assets/audio/a.wav"), "RIFF");
}

}  // namespace
