// Running a build script: the read loop over a fake child and clock (chunks,
// heartbeats, exit codes, the script file's life), and real /bin/sh runs.
#include "build/CommandRunner.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <deque>

using testing_support::TempFolder;

namespace {

// A child whose output appears at given times on a clock it advances itself.
class FakeChild final : public platform::ChildProcess {
public:
    // The clock is held by reference and shared with FakeHost, so each Wait here moves the time
    // that the runner reads through nowMs.
    FakeChild(std::uint64_t& clock, std::uint64_t endMs, int exitCode) : clock_(clock), end_(endMs), code_(exitCode) {}
    void Emit(std::uint64_t atMs, std::string bytes) { pending_.push_back({atMs, std::move(bytes)}); }

    // Time advances by the timeout but stops at the end time, and never moves backwards if it is
    // already past it. For example, clock 5000, timeout 100 and end 5300 gives 5100, and Wait
    // returns false.
    bool Wait(int timeoutMs) override {
        clock_ = std::min(clock_ + static_cast<std::uint64_t>(timeoutMs), std::max(clock_, end_));
        Release();
        return clock_ >= end_;
    }
    size_t PeekOutput() override { return ready_.size(); }
    // Hands out released bytes from the front, at most size of them per call.
    size_t ReadOutput(char* buffer, size_t size) override {
        const size_t n = std::min(size, ready_.size());
        ready_.copy(buffer, n);
        ready_.erase(0, n);
        return n;
    }
    // Until the end time is reached the child reports 1, so a result read too early looks like a
    // failure.
    int ExitCode() override { return clock_ >= end_ ? code_ : 1; }

private:
    // Chunks must be queued in time order, because release stops at the first chunk that is still
    // in the future.
    void Release() {
        while (!pending_.empty() && pending_.front().first <= clock_) {
            ready_ += pending_.front().second;
            pending_.pop_front();
        }
    }
    // The child must not outlive the FakeHost clock it refers to.
    std::uint64_t& clock_;
    std::uint64_t end_;
    int code_;
    std::deque<std::pair<std::uint64_t, std::string>> pending_;
    std::string ready_;
};

struct Recorder {
    std::vector<std::string> lines;
    // The callback captures this, so the Recorder must outlive the run that logs into it.
    BuildLogCallback callback() {
        return [this](const std::string& text) { lines.push_back(text); };
    }
};

// A host whose process start hands out `child` and remembers the script it was given.
struct FakeHost {
    // The start time and processId 77 both appear in the script name, as in
    // quorvalin_cmd_77_5000.sh.
    std::uint64_t clock = 5000;
    std::unique_ptr<FakeChild> child;
    std::filesystem::path scriptSeen;
    std::string scriptBytes;
    CommandHost Make(const std::filesystem::path& temp) {
        CommandHost host;
        host.dialect = ScriptDialect::PosixShell;
        host.interpreter = "/bin/sh";
        host.tempFolder = temp;
        host.processId = 77;
        host.nowMs = [this] { return clock; };
        // The script is read while it still exists, because the runner deletes it afterwards. The
        // child is moved out, so any later start gets a null child, which the runner treats as a
        // failed launch.
        host.start = [this](const platform::ProcessStart& start,
                            std::string*) -> std::unique_ptr<platform::ChildProcess> {
            scriptSeen = start.arguments.at(0);
            scriptBytes = testing_support::ReadFile(scriptSeen);
            return std::move(child);
        };
        return host;
    }
};

// A single 1000-byte chunk is logged in pieces of at most 511 bytes, so it arrives as 511 and then
// 489. The script gets a trailing line feed and is gone after the run.
TEST(CommandRunner, ThousandWaitingBytesArriveAs511And489) {
    TempFolder temp;
    FakeHost fake;
    fake.child = std::make_unique<FakeChild>(fake.clock, 5300, 0);
    fake.child->Emit(5100, std::string(1000, 'x'));
    Recorder log;
    EXPECT_TRUE(RunCommand(fake.Make(temp.path()), "echo", log.callback()));
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_EQ(log.lines[0].size(), 511u);
    EXPECT_EQ(log.lines[1].size(), 489u);
    EXPECT_EQ(fake.scriptSeen, temp.path() / "quorvalin_cmd_77_5000.sh");
    EXPECT_EQ(fake.scriptBytes, "echo\n");
    EXPECT_FALSE(std::filesystem::exists(fake.scriptSeen));
}

// The child is silent from 5000 ms to 45000 ms. Forty seconds holds two full fifteen-second gaps,
// so exactly two heartbeat lines follow the first output.
TEST(CommandRunner, SilentChildGetsAHeartbeatEveryFifteenSeconds) {
    TempFolder temp;
    FakeHost fake;
    fake.child = std::make_unique<FakeChild>(fake.clock, 5000 + 40000, 0);
    fake.child->Emit(5000, "start\n");
    Recorder log;
    EXPECT_TRUE(RunCommand(fake.Make(temp.path()), "x", log.callback()));
    const std::vector<std::string> expected = {"start\n", "...build still running (long step in progress)...",
                                               "...build still running (long step in progress)..."};
    EXPECT_EQ(log.lines, expected);
}

// Exit code 3 makes the run fail, and the temporary folder is left empty.
TEST(CommandRunner, NonZeroExitFailsAndTheScriptIsDeleted) {
    TempFolder temp;
    FakeHost fake;
    fake.child = std::make_unique<FakeChild>(fake.clock, 5200, 3);
    fake.child->Emit(5200, "late");  // written as it ends: the drain after the wait still passes it on
    Recorder log;
    EXPECT_FALSE(RunCommand(fake.Make(temp.path()), "x", log.callback()));
    EXPECT_EQ(log.lines, std::vector<std::string>{"late"});
    EXPECT_TRUE(std::filesystem::is_empty(temp.path()));
}

// A null child produces the launch message and still removes the script. A temporary folder that
// does not exist produces the script-creation message instead.
TEST(CommandRunner, StartAndScriptFailuresAreLogged) {
    TempFolder temp;
    FakeHost fake;  // no child: the start fails
    Recorder log;
    EXPECT_FALSE(RunCommand(fake.Make(temp.path()), "x", log.callback()));
    EXPECT_EQ(log.lines, std::vector<std::string>{"Error: Failed to launch build command."});
    EXPECT_TRUE(std::filesystem::is_empty(temp.path()));

    Recorder noFolder;
    EXPECT_FALSE(RunCommand(fake.Make(temp.path() / "missing"), "x", noFolder.callback()));
    EXPECT_EQ(noFolder.lines, std::vector<std::string>{"Error: Failed to create temporary command script."});
}

// This uses the real host. The second echo writes to stderr but is logged in the same stream. A
// script exiting with 3 still has its output logged before the run reports failure.
TEST(CommandRunner, RealShellRunsTheScript) {
    TempFolder temp;
    CommandHost host = HostCommandHost();
    host.tempFolder = temp.path();
    std::string out;
    auto log = [&out](const std::string& text) { out += text; };
    EXPECT_TRUE(RunCommand(host, "echo one\necho two 1>&2\n", log));
    EXPECT_EQ(out, "one\ntwo\n");
    out.clear();
    EXPECT_FALSE(RunCommand(host, "echo bye; exit 3", log));
    EXPECT_EQ(out, "bye\n");
    EXPECT_TRUE(std::filesystem::is_empty(temp.path()));
}

// The folder name holds quotes, dollar signs, backticks, backslashes and percent signs. The single
// entry left at the end shows that the script was deleted even from this folder.
TEST(CommandRunner, HostilePathReachesTheCommandUnchanged) {
    TempFolder temp;
    const std::string name = "a b $HOME \"q\" it's `x` \\n %TEMP%";
    const auto folder = temp.path() / name;
    std::filesystem::create_directories(folder);
    testing_support::WriteFile(folder / "f.txt", "content\n");
    CommandHost host = HostCommandHost();
    host.tempFolder = folder;  // the script itself lives in the hostile folder too
    std::string out;
    auto log = [&out](const std::string& text) { out += text; };
    const std::string file = PathToUtf8(folder / "f.txt");
    EXPECT_TRUE(RunCommand(host, "cat " + QuoteScriptPath(ScriptDialect::PosixShell, file), log));
    EXPECT_EQ(out, "content\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);
}

}  // namespace

namespace {

// Invalid UTF-8 in the command is refused while the script is being written, with the
// script-creation message, and nothing is left behind.
TEST(CommandRunner, ScriptTextThatIsNotUtf8IsRefused) {
    TempFolder temp;
    FakeHost fake;
    fake.child = std::make_unique<FakeChild>(fake.clock, 5100, 0);
    std::vector<std::string> log;
    EXPECT_FALSE(RunCommand(fake.Make(temp.path()), "echo \xC3\x28", [&log](const std::string& l) { log.push_back(l); }));
    EXPECT_EQ(log, std::vector<std::string>{"Error: Failed to create temporary command script."});
    EXPECT_TRUE(std::filesystem::is_empty(temp.path()));
    std::string bytes;
    // Well-formed multi-byte text is accepted. The two rejected inputs show that a sequence shaped
    // like UTF-8 is not enough.
    EXPECT_TRUE(platform::EncodeScriptText("caf\xC3\xA9 \xF0\x9F\x8E\xB5", bytes));
    EXPECT_FALSE(platform::EncodeScriptText("\xED\xA0\x80", bytes));  // a surrogate
    EXPECT_FALSE(platform::EncodeScriptText("\xC0\xAF", bytes));      // overlong '/'
}

}  // namespace
