// Crash dumps: the file name rule, and the POSIX stand-in's report written
// by a process that really dies of a fault.
#include "platform/CrashDump.h"
#include "platform/FileSystem.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The dump name replaces everything from the last dot in the whole path, not only in the file
// name, with _crash_, the date and time as YYYYMMDD_HHMMSS, then _pid and the process id with
// .dmp.
TEST(CrashDumpPath, CutsAtTheLastDotAndAppendsTimeAndProcess) {
    const platform::LocalDateTime time = {2024, 1, 2, 3, 4, 5};
    struct Case {
        const char* executable;
        const char* expected;
    };
    const Case cases[] = {
        {"C:\\Games\\Demo.exe", "C:\\Games\\Demo_crash_20240102_030405_pid1234.dmp"},
        // No dot in the file name: the folder's last dot decides.
        {"C:\\my.games\\Demo", "C:\\my_crash_20240102_030405_pid1234.dmp"},
        {"/opt/player", "/opt/player_crash_20240102_030405_pid1234.dmp"},
    };
    for (const Case& c : cases) {
        // The caller provides a buffer of exactly kCrashDumpPathCapacity characters, which
        // includes the terminator.
        char path[platform::kCrashDumpPathCapacity];
        ASSERT_TRUE(platform::BuildCrashDumpPath(c.executable, time, 1234, path)) << c.executable;
        EXPECT_STREQ(path, c.expected);
    }
}

TEST(CrashDumpPath, RefusesANameBeyondThePathLimit) {
    const platform::LocalDateTime time = {2024, 12, 31, 23, 59, 59};
    const std::string suffix = "_crash_20241231_235959_pid7.dmp";
    // Capacity minus 1 for the terminator, minus the suffix, gives the longest executable name
    // that fits. With pid 7 the suffix is shorter than with pid 1234, so the arithmetic must use
    // this suffix.
    std::string executable(platform::kCrashDumpPathCapacity - 1 - suffix.size(), 'x');
    char path[platform::kCrashDumpPathCapacity];
    ASSERT_TRUE(platform::BuildCrashDumpPath(executable.c_str(), time, 7, path));  // exactly fits
    EXPECT_EQ(std::string(path), executable + suffix);
    executable += 'x';
    EXPECT_FALSE(platform::BuildCrashDumpPath(executable.c_str(), time, 7, path));
    // On refusal the output buffer is left as an empty string rather than a truncated path.
    EXPECT_STREQ(path, "");
}

// Windows' form: wide text, any script kept, the limit counted in wide characters.
TEST(CrashDumpPath, WideFormKeepsEveryCharacterWithinTheLimit) {
    const platform::LocalDateTime time = {2024, 1, 2, 3, 4, 5};
    wchar_t path[platform::kCrashDumpPathCapacity];
    const wchar_t* folder = L"C:\\J\u00fcrgen \u03a9mega\\\u6771\u4eac\\";
    ASSERT_TRUE(platform::BuildCrashDumpPath((std::wstring(folder) + L"Demo.exe").c_str(), time, 1234, path));
    EXPECT_EQ(std::wstring(path), std::wstring(folder) + L"Demo_crash_20240102_030405_pid1234.dmp");

    const std::wstring suffix = L"_crash_20240102_030405_pid1234.dmp";
    // Each of these characters is a single wide character, so the limit is counted in wchar_t
    // units, not in UTF-8 bytes.
    std::wstring executable(platform::kCrashDumpPathCapacity - 1 - suffix.size(), L'\u6771');
    ASSERT_TRUE(platform::BuildCrashDumpPath(executable.c_str(), time, 1234, path));  // exactly fits
    EXPECT_EQ(std::wstring(path), executable + suffix);
    executable += L'\u4eac';
    EXPECT_FALSE(platform::BuildCrashDumpPath(executable.c_str(), time, 1234, path));
    EXPECT_EQ(std::wstring(path), L"");
}

// A forked child installs the handler and raises SIGSEGV itself, so the test process survives. The
// child must still end by the signal, which shows the handler lets the fault terminate the process
// after writing its report.
TEST(CrashDumpHandler, AFaultingProcessLeavesAReportBesideItsExecutable) {
    const pid_t child = ::fork();
    if (child == 0) {
        platform::InstallCrashDumpHandler();
        std::raise(SIGSEGV);
        ::_exit(0);  // not reached
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));  // the signal still ends the process
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);

    const std::filesystem::path executable = platform::ExecutablePath();
    const std::string prefix = executable.filename().string() + "_crash_";
    const std::string ending = "_pid" + std::to_string(child) + ".dmp";
    std::filesystem::path report;
    // The dump's timestamp is unknown to the parent, so the report is found by scanning the
    // executable's folder for the name prefix and the child's pid ending.
    for (const auto& entry : std::filesystem::directory_iterator(executable.parent_path())) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(prefix) && name.ends_with(ending)) {
            report = entry.path();
        }
    }
    ASSERT_FALSE(report.empty()) << "no report for process " << child;
    std::ifstream in(report);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The report is removed once read, so repeated runs do not leave dumps behind.
    std::filesystem::remove(report);
    // Name: the stem, "_crash_", eight date digits, '_', six time digits.
    EXPECT_EQ(report.filename().string().size(), prefix.size() + 8 + 1 + 6 + ending.size());
    EXPECT_NE(text.find("signal: 11 (SIGSEGV)"), std::string::npos) << text;
    EXPECT_NE(text.find("backtrace:\n"), std::string::npos);
    EXPECT_NE(text.find("process: " + std::to_string(child)), std::string::npos);
}

}  // namespace
