// windows_platform_check.cpp: a check program for the Windows build that runs
// the platform layer's Windows services for real (on Windows or under Wine),
// where the Linux test suite only ever sees the POSIX stand-ins: temporary
// folder, executable path, safe file replacement and the removal of its
// left-over temporary files, file copying over an existing file, the named
// mutex held across two processes (the second started through the process
// service), the environment, the local clock, files in a folder named in
// several scripts and the crash dump of a program started there, and
// ntdll's LZNT1 decoder on the reference stream and on SLZ1 entries written
// by our own encoder.
//
// Usage: quorvalin_windows_platform_check <folder holding notes-example.bin
//        and notes-example.lznt1>   (a path in any script)
// Prints one line per check ("ok ..." or "FAIL ...: why") and exits with 0
// only when every check passed. The program starts itself once more as the
// second mutex holder (--second-holder <mutex name>), and a copy of itself
// that crashes (--crash).
#include "core/ByteIo.h"
#include "core/FileBytes.h"
#include "core/Lznt1.h"
#include "core/PathText.h"
#include "core/Slz1.h"
#include "platform/Clock.h"
#include "platform/CommandLine.h"
#include "platform/Compression.h"
#include "platform/CrashDump.h"
#include "platform/Environment.h"
#include "platform/FileSystem.h"
#include "platform/NamedMutex.h"
#include "platform/Process.h"

#include <windows.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Exit codes of the second holder.
constexpr int kSecondSawHolder = 0;
constexpr int kSecondSawNoHolder = 10;
constexpr int kSecondCannotCreate = 11;
constexpr int kSecondWrongEnvironment = 12;

constexpr const char* kInheritedName = "QUORVALIN_CHECK_INHERITED";
constexpr const char* kInheritedValue = "gr\xC3\xBC\xC3\x9F" "e \xE2\x9C\x93";  // "grüße ✓" in UTF-8

int failures = 0;

void Report(bool ok, const char* name, const std::string& why = {}) {
    if (ok) {
        std::printf("ok   %s\n", name);
    } else {
        ++failures;
        std::printf("FAIL %s: %s\n", name, why.empty() ? "check failed" : why.c_str());
    }
    std::fflush(stdout);
}

// The process started as the second holder: opens the mutex the first one
// holds and reads the environment it inherited.
int RunSecondHolder(const std::string& mutexName) {
    const platform::NamedMutex mutex = platform::CreateNamedMutex(mutexName);
    if (mutex.handle == 0) {
        return kSecondCannotCreate;
    }
    const bool sawHolder = mutex.alreadyExisted;
    platform::CloseNamedMutex(mutex.handle);
    const std::optional<std::string> inherited = platform::EnvironmentValue(kInheritedName);
    if (inherited != std::optional<std::string>(kInheritedValue)) {
        return kSecondWrongEnvironment;
    }
    std::printf("%s", inherited->c_str());
    return sawHolder ? kSecondSawHolder : kSecondSawNoHolder;
}

// Starts this program as the second holder through the platform's process
// service and returns its exit code, or -1 when it could not be run; `output`
// receives what it wrote.
int StartSecondHolder(const std::string& mutexName, std::string& output, std::string& why) {
    platform::ProcessStart start;
    start.program = platform::ExecutablePath();
    start.arguments = {"--second-holder", mutexName};
    start.captureOutput = true;
    const std::unique_ptr<platform::ChildProcess> child = platform::StartProcess(start, &why);
    if (!child) {
        return -1;
    }
    char buffer[256];
    for (std::size_t read; (read = child->ReadOutput(buffer, sizeof buffer)) > 0;) {
        output.append(buffer, read);
    }
    if (!child->Wait(60000)) {
        why = "the second holder did not end within 60 s";
        return -1;
    }
    return child->ExitCode();
}

void CheckEnvironment() {
    const char* name = "QUORVALIN_CHECK_VALUE";
    const bool set = platform::SetEnvironmentValue(name, std::string(kInheritedValue));
    Report(set && platform::EnvironmentValue(name) == std::optional<std::string>(kInheritedValue),
           "environment: a UTF-8 value reads back as set");
    const bool emptied = platform::SetEnvironmentValue(name, std::string());
    Report(emptied && platform::EnvironmentValue(name) == std::optional<std::string>(""),
           "environment: a set, empty variable reads as empty");
    const bool removed = platform::SetEnvironmentValue(name, std::nullopt);
    Report(removed && !platform::EnvironmentValue(name).has_value(), "environment: a removed variable is unset");
    Report(!platform::UserProfileFolder().empty(), "environment: the user profile folder is known");
}

void CheckExecutablePath() {
    const fs::path exe = platform::ExecutablePath();
    std::error_code ec;
    const bool ok = exe.is_absolute() && fs::is_regular_file(exe, ec) &&
                    _wcsicmp(exe.filename().c_str(), L"quorvalin_windows_platform_check.exe") == 0;
    Report(ok, "executable path: the absolute path of this program", PathToUtf8(exe));
}

// Returns the scratch folder made below the temporary folder, empty on failure.
fs::path CheckTempFolder() {
    const std::optional<fs::path> temp = platform::TempFolder();
    std::error_code ec;
    const bool ok = temp && temp->is_absolute() && fs::is_directory(*temp, ec);
    Report(ok, "temporary folder: an existing absolute folder", temp ? PathToUtf8(*temp) : "none");
    if (!ok) {
        return {};
    }
    fs::path scratch = *temp / ("quorvalin-platform-check-" + std::to_string(GetCurrentProcessId()));
    fs::remove_all(scratch, ec);
    fs::create_directories(scratch, ec);
    Report(!ec, "temporary folder: a folder can be made in it", ec.message());
    return ec ? fs::path() : scratch;
}

void CheckFileReplacing(const fs::path& scratch) {
    const fs::path target = scratch / "settings.txt";
    std::string error;
    const bool first = platform::WriteFileReplacing(target, "old content", &error);
    const bool second = first && platform::WriteFileReplacing(target, "new, longer content", &error);
    std::string bytes;
    const bool read = second && ReadFileBytes(target, bytes);
    std::size_t entries = 0;
    std::error_code ec;
    for (fs::directory_iterator it(scratch, ec), end; !ec && it != end; it.increment(ec)) {
        ++entries;
    }
    Report(read && bytes == "new, longer content" && entries == 1,
           "file replacing: an existing file takes the new content, no temporary file left",
           error.empty() ? "content '" + bytes + "', " + std::to_string(entries) + " files" : error);

    // A folder in the target's place cannot be replaced: refused, nothing lost.
    const fs::path folder = scratch / "folder";
    fs::create_directories(folder / "inner", ec);
    error.clear();
    const bool refused = !platform::WriteFileReplacing(folder, "bytes", &error);
    Report(refused && !error.empty() && fs::is_directory(folder / "inner", ec),
           "file replacing: a folder in the target's place is refused with a reason");

    error.clear();
    const bool missing = !platform::WriteFileReplacing(scratch / "missing" / "file.txt", "bytes", &error);
    Report(missing && !error.empty(), "file replacing: a missing folder is refused with a reason");

    // Temporary files a killed write left: removed once their process is gone
    // (no process has the first id), kept while it runs.
    const fs::path ended = platform::ReplacementTempFile(target, 4294967292ul, 7);
    const fs::path running = platform::ReplacementTempFile(target, GetCurrentProcessId(), 7);
    const bool made = platform::WriteFileReplacing(ended, "half", nullptr) &&
                      platform::WriteFileReplacing(running, "half", nullptr);
    const int removed = platform::RemoveLeftOverReplacementFiles(target);
    const bool kept = ReadFileBytes(target, bytes) && bytes == "new, longer content";
    Report(made && removed == 1 && !fs::exists(ended, ec) && fs::exists(running, ec) && kept,
           "file replacing: a left-over temporary file of an ended process is removed, a running one's kept",
           std::to_string(removed) + " removed");
    fs::remove(running, ec);
}

void CheckFileCopying(const fs::path& scratch) {
    const fs::path source = scratch / "copy-source.txt";
    const fs::path target = scratch / "copy-target.txt";
    std::string error;
    std::error_code ec;
    const bool written = platform::WriteFileReplacing(source, "copied bytes", &error) &&
                         platform::WriteFileReplacing(target, "older, longer bytes", &error);
    const bool copied = written && platform::CopyFileReplacing(source, target, ec);
    std::string bytes;
    Report(copied && ReadFileBytes(target, bytes) && bytes == "copied bytes",
           "file copying: an existing file takes the copied content", ec ? ec.message() : error);

    const bool refused = !platform::CopyFileReplacing(scratch / "missing.txt", target, ec);
    bytes.clear();
    Report(refused && ec && ReadFileBytes(target, bytes) && bytes == "copied bytes",
           "file copying: a missing source fails with a reason, the target stays");
}

// A folder whose name no code page holds whole (Latin-1, Greek, CJK).
const char* const kScriptsName = "J\xC3\xBCrgen \xCE\xA9mega \xE6\x9D\xB1\xE4\xBA\xAC";  // "Jürgen Ωmega 東京"

// Writing, listing and reading a file there; returns the folder, empty on failure.
fs::path CheckScriptsFolder(const fs::path& scratch) {
    const fs::path folder = scratch / PathFromUtf8(kScriptsName);
    const std::string name = "n\xC3\xB6tes \xE2\x9C\x93.txt";  // "nötes ✓.txt"
    std::error_code ec;
    fs::create_directories(folder, ec);
    std::string error;
    const bool written = !ec && platform::WriteFileReplacing(folder / PathFromUtf8(name), "scripts", &error);
    std::string bytes;
    const bool read = written && ReadFileBytes(folder / PathFromUtf8(name), bytes) && bytes == "scripts";
    std::string listed;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        listed += PathToUtf8(it->path().filename());
    }
    Report(read && listed == name, "files: written, listed and read back in a folder named in several scripts",
           ec ? ec.message() : error.empty() ? "listed '" + listed + "', read '" + bytes + "'" : error);
    return read ? folder : fs::path();
}

// A copy of this program in `folder` that dies of an unhandled exception
// leaves its dump beside itself.
void CheckCrashDump(const fs::path& folder) {
    const fs::path copy = folder / "crashing.exe";
    std::error_code ec;
    std::string why;
    std::unique_ptr<platform::ChildProcess> child;
    if (platform::CopyFileReplacing(platform::ExecutablePath(), copy, ec)) {
        platform::ProcessStart start;
        start.program = copy;
        start.arguments = {"--crash"};
        child = platform::StartProcess(start, &why);
    } else {
        why = "cannot copy this program: " + ec.message();
    }
    if (child && !child->Wait(60000)) {
        why = "the crashing copy did not end within 60 s";
    }
    std::string dump;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = PathToUtf8(it->path().filename());
        if (name.starts_with("crashing_crash_") && name.ends_with(".dmp") && fs::file_size(it->path(), ec) > 0) {
            dump = name;
        }
    }
    Report(!dump.empty(), "crash dump: a program in a folder named in several scripts leaves its dump there",
           why.empty() ? "no crashing_crash_*.dmp beside it" : why);
}

void CheckNamedMutex() {
    const std::string name = "Local\\QuorvalinPlatformCheck-" + std::to_string(GetCurrentProcessId());
    platform::SetEnvironmentValue(kInheritedName, std::string(kInheritedValue));
    const platform::NamedMutex first = platform::CreateNamedMutex(name);
    Report(first.handle != 0 && !first.alreadyExisted, "named mutex: the first holder creates it");

    std::string output;
    std::string why;
    const int held = StartSecondHolder(name, output, why);
    Report(held == kSecondSawHolder && output == kInheritedValue,
           "named mutex: another process sees it held; it inherits the environment, its output is read",
           why.empty() ? "second holder's exit code " + std::to_string(held) + ", output '" + output + "'" : why);

    platform::CloseNamedMutex(first.handle);
    output.clear();
    why.clear();
    const int released = StartSecondHolder(name, output, why);
    Report(released == kSecondSawNoHolder, "named mutex: closed by its holder, another process creates it anew",
           why.empty() ? "second holder's exit code " + std::to_string(released) : why);
}

void CheckLocalClock() {
    const platform::LocalDateTime now = platform::LocalTimeNow();
    const std::time_t system = std::time(nullptr);
    std::tm calendar = {};
    calendar.tm_year = static_cast<int>(now.year) - 1900;
    calendar.tm_mon = static_cast<int>(now.month) - 1;
    calendar.tm_mday = static_cast<int>(now.day);
    calendar.tm_hour = static_cast<int>(now.hour);
    calendar.tm_min = static_cast<int>(now.minute);
    calendar.tm_sec = static_cast<int>(now.second);
    calendar.tm_isdst = -1;
    const std::time_t local = std::mktime(&calendar);
    const double apart = local == static_cast<std::time_t>(-1) ? 1e9 : std::difftime(local, system);
    char text[64];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u, %.0f s from the C library's clock", now.year,
                  now.month, now.day, now.hour, now.minute, now.second, apart);
    Report(now.year >= 2024 && now.month >= 1 && now.month <= 12 && now.day >= 1 && now.day <= 31 &&
               now.hour <= 23 && now.minute <= 59 && now.second <= 60 && apart > -120 && apart < 120,
           "local clock: the calendar time the C library sees", text);
}

void CheckReferenceStream(const fs::path& fixtures) {
    std::string input;
    std::string stream;
    if (!ReadFileBytes(fixtures / "notes-example.bin", input) ||
        !ReadFileBytes(fixtures / "notes-example.lznt1", stream)) {
        Report(false, "ntdll LZNT1: the reference stream decodes", "cannot read the files in " + PathToUtf8(fixtures));
        return;
    }
    std::vector<std::uint8_t> output(input.size() + 64);
    std::size_t decoded = 0;
    std::string error;
    const bool ok = platform::DecompressLznt1(AsBytes(stream), output, decoded, &error);
    Report(ok && decoded == input.size() && std::memcmp(output.data(), input.data(), decoded) == 0,
           "ntdll LZNT1: the reference stream decodes", error);
}

// Inputs of several shapes: text with repeats, a run of one byte across
// chunks, noise with short repeats, one byte over a chunk, references at the
// limits of each displacement/length split.
std::vector<ByteVector> EncoderInputs() {
    std::vector<ByteVector> inputs;
    ByteVector text;
    const std::string line = "float4 PSMain(float4 position : SV_Position) : SV_Target { return colour; }\n";
    while (text.size() < 20000) {
        text.insert(text.end(), line.begin(), line.end());
        text.push_back(static_cast<std::uint8_t>('0' + text.size() % 10));
    }
    inputs.push_back(text);
    inputs.push_back(ByteVector(9000, 0x2a));
    ByteVector noise;
    std::uint32_t state = 12345;
    while (noise.size() < 12000) {
        state = state * 1664525u + 1013904223u;
        const std::uint8_t value = static_cast<std::uint8_t>(state >> 24);
        const std::size_t repeat = (state >> 8) % 5 == 0 ? 6 : 1;
        noise.insert(noise.end(), repeat, value);
    }
    inputs.push_back(noise);
    ByteVector edge(kLznt1ChunkSize + 1, 0);
    for (std::size_t i = 0; i < edge.size(); ++i) {
        edge[i] = static_cast<std::uint8_t>(i % 7 == 0 ? i : 'a');
    }
    inputs.push_back(edge);
    // One chunk per split of a reference's bits into displacement and
    // length: noise up to the split's last position, the chunk's start
    // repeated there (the longest, furthest reference the split allows, and
    // more), then zeros.
    ByteVector splits;
    for (std::size_t position = 16; position <= 2048; position *= 2) {
        ByteVector chunk(kLznt1ChunkSize, 0);
        for (std::size_t i = 0; i < position; ++i) {
            state = state * 1664525u + 1013904223u;
            chunk[i] = static_cast<std::uint8_t>(state >> 24);
        }
        const std::size_t longest = (0xFFFFu >> std::max<unsigned>(4, std::bit_width(position - 1))) + 3;
        for (std::size_t i = position; i < std::min(position + longest + 5, chunk.size()); ++i) {
            chunk[i] = chunk[i - position];
        }
        splits.insert(splits.end(), chunk.begin(), chunk.end());
    }
    inputs.push_back(splits);
    return inputs;
}

void CheckOwnEncoderThroughNtdll() {
    int index = 0;
    for (const ByteVector& input : EncoderInputs()) {
        ByteVector stream;
        Lznt1Compress(input, stream);
        ByteVector form = {'S', 'L', 'Z', '1'};
        PutU32(form, static_cast<std::uint32_t>(input.size()));
        PutU32(form, static_cast<std::uint32_t>(stream.size()));
        PutBytes(form, stream);
        ByteVector decoded;
        std::string error;
        const Slz1Decode result = DecodeSlz1(form, decoded, &error);
        const std::string name = "ntdll LZNT1: SLZ1 entry " + std::to_string(index++) + " of our encoder (" +
                                 std::to_string(input.size()) + " bytes) decodes";
        Report(result == Slz1Decode::Decoded && decoded == input, name.c_str(), error);
    }
}

}  // namespace

int main() {
    const std::vector<std::string> argv = platform::CommandLineArguments();
    if (argv.size() == 3 && argv[1] == "--second-holder") {
        return RunSecondHolder(argv[2]);
    }
    if (argv.size() == 2 && argv[1] == "--crash") {
        platform::InstallCrashDumpHandler();
        RaiseException(0xE0515243, EXCEPTION_NONCONTINUABLE, 0, nullptr);
        return 0;
    }
    if (argv.size() != 2) {
        std::fprintf(stderr, "usage: quorvalin_windows_platform_check <LZNT1 reference folder>\n");
        return 2;
    }
    CheckEnvironment();
    CheckExecutablePath();
    const fs::path scratch = CheckTempFolder();
    if (!scratch.empty()) {
        CheckFileReplacing(scratch);
        CheckFileCopying(scratch);
        if (const fs::path folder = CheckScriptsFolder(scratch); !folder.empty()) {
            CheckCrashDump(folder);
        }
        std::error_code ec;
        fs::remove_all(scratch, ec);
    }
    CheckNamedMutex();
    CheckLocalClock();
    CheckReferenceStream(PathFromUtf8(argv[1]));
    CheckOwnEncoderThroughNtdll();
    std::printf("%s: %d failed\n", failures == 0 ? "all checks passed" : "checks FAILED", failures);
    return failures == 0 ? 0 : 1;
}
