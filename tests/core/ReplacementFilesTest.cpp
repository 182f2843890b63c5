// The temporary files of safe file replacement: the name a write uses, no
// file left after a write, and the removal of the files a process killed
// mid-write left behind, which touches nothing but those.
#include "platform/FileSystem.h"
#include "platform/Process.h"
#include "support/ProgramProcess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using process_testing::EndedProcessId;
using testing_support::ReadFile;
using testing_support::TempFolder;
using testing_support::WriteFile;

// Collects the plain names of the folder's direct entries into a sorted set, so a whole listing
// can be compared at once whatever order the iterator yields; subfolders appear by name and are
// not entered.
std::set<std::string> Names(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

TEST(ReplacementFiles, TheTemporaryNameAndAWriteThatLeavesNoneBehind) {
    TempFolder folder;
    const fs::path target = folder / "project \xC3\xA9.json";
    // The temporary file sits in the target's own folder and is named with a leading dot, the
    // target's name, the two numbers and ".tmp"; for example, "project.json" with 7 and 0 gives
    // ".project.json.7.0.tmp", and a bare relative name stays relative.
    EXPECT_EQ(platform::ReplacementTempFile(target, 123, 4), folder / ".project \xC3\xA9.json.123.4.tmp");
    EXPECT_EQ(platform::ReplacementTempFile("project.json", 7, 0), fs::path(".project.json.7.0.tmp"));
    // After a successful replacing write, the target must be the only entry left, so no temporary
    // file may linger.
    ASSERT_TRUE(platform::WriteFileReplacing(target, "bytes", nullptr));
    EXPECT_EQ(Names(folder.path()), std::set<std::string>{"project \xC3\xA9.json"});
}

TEST(ReplacementFiles, OnlyTheTargetsFilesOfEndedProcessesInItsFolderAreRemoved) {
    // The test's own process must count as running, or the file named after it below could not be
    // expected to survive.
    EXPECT_TRUE(platform::ProcessIsRunning(static_cast<unsigned long>(::getpid())));
    const std::string ended = std::to_string(EndedProcessId());
    // Guards the premise: if this id belonged to a live process, the two names in `removed` would
    // be kept.
    ASSERT_FALSE(platform::ProcessIsRunning(std::stoul(ended)));
    const std::string running = std::to_string(::getpid());

    TempFolder folder;
    const fs::path target = folder / "project.json";
    WriteFile(target, "the project");
    // Only exact matches for an ended process: dot, target name, the ended id, a decimal number,
    // ".tmp".
    const std::set<std::string> removed = {
        ".project.json." + ended + ".0.tmp",
        ".project.json." + ended + ".17.tmp",
    };
    // Near misses that must all survive, including a non-numeric or empty field, other suffixes or
    // case, and an id beyond what 64 bits hold.
    const std::set<std::string> kept = {
        "project.json",
        ".project.json." + running + ".0.tmp",        // its process is still writing
        ".project.json." + ended + ".x.tmp",          // not our pattern from here on
        ".project.json." + ended + "..tmp",
        ".project.json..0.tmp",
        ".project.json." + ended + ".0.tmp.bak",
        ".project.json." + ended + ".0.TMP",
        ".project.json.99999999999999999999.0.tmp",
        "project.json." + ended + ".0.tmp",
        ".other.json." + ended + ".0.tmp",            // another file's
        ".project.json.user." + ended + ".0.tmp",
        "notes.tmp",
    };
    // Creates every candidate from both sets; the target already holds its own text and is skipped
    // so it is not overwritten.
    for (const std::set<std::string>* names : {&removed, &kept}) {
        for (const std::string& name : *names) {
            if (name != "project.json") {
                WriteFile(folder / name, "partial");
            }
        }
    }
    // A matching name one folder down checks that removal is not recursive.
    const fs::path inner = folder / "shaders" / (".project.json." + ended + ".0.tmp");
    WriteFile(inner, "another folder's");
    fs::create_directories(folder / (".project.json." + ended + ".1.tmp"));  // a folder, not a file

    // Exactly the two names in `removed` are deleted, and the call returns that count.
    EXPECT_EQ(platform::RemoveLeftOverReplacementFiles(target), 2);
    std::set<std::string> expected = kept;
    expected.insert("shaders");
    expected.insert(".project.json." + ended + ".1.tmp");
    EXPECT_EQ(Names(folder.path()), expected);
    EXPECT_EQ(ReadFile(target), "the project");
    EXPECT_TRUE(fs::exists(inner));
    // If the target's folder does not exist, the call returns zero rather than failing.
    EXPECT_EQ(platform::RemoveLeftOverReplacementFiles(folder / "missing" / "project.json"), 0);
}

}  // namespace
