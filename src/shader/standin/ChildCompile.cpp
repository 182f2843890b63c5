// ChildCompile.cpp: the stand-in's compile in a child process: the framed
// messages between parent and worker, starting, keeping and watching the
// workers, and the worker's side.
//
// [SECTION] Frames
// [SECTION] Sending and receiving
// [SECTION] Parent
// [SECTION] Worker
#include "ChildCompile.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <system_error>
#include <thread>

namespace standin {

namespace {

using Clock = std::chrono::steady_clock;
using Deadline = std::optional<Clock::time_point>;

// [SECTION] Frames

// A frame is a tag byte, a 32-bit little-endian payload size and the
// payload. Numbers inside are 32-bit little-endian; texts and byte runs are a
// size and their bytes.
enum class Tag : std::uint8_t {
    Request = 'Q',       // parent to worker: the compile request
    Include = 'I',       // worker to parent: the name of an #include'd file
    IncludeReply = 'i',  // parent to worker: found or not, and the text
    Result = 'R',        // worker to parent: the compile output
};

constexpr std::size_t kFrameHeaderSize = 5;
// Larger frames are refused before anything is allocated for them.
constexpr std::uint32_t kMaxPayload = 1u << 30;
// Leaves room in a request frame for everything besides the source text.
constexpr std::size_t kMaxSource = kMaxPayload - (1u << 20);

class Writer {
public:
    void U8(std::uint8_t value) { bytes_.push_back(value); }
    void U32(std::uint32_t value) {
        for (int shift = 0; shift < 32; shift += 8) {
            bytes_.push_back(static_cast<std::uint8_t>(value >> shift));
        }
    }
    void Bytes(const void* data, std::size_t size) {
        U32(static_cast<std::uint32_t>(size));
        const auto* first = static_cast<const std::uint8_t*>(data);
        bytes_.insert(bytes_.end(), first, first + size);
    }
    void Text(std::string_view text) { Bytes(text.data(), text.size()); }

    // The frame of `tag` around what was written; empty when it is too large.
    std::vector<std::uint8_t> Frame(Tag tag) const {
        std::vector<std::uint8_t> frame;
        if (bytes_.size() > kMaxPayload) {
            return frame;
        }
        Writer header;
        header.U8(static_cast<std::uint8_t>(tag));
        header.U32(static_cast<std::uint32_t>(bytes_.size()));
        frame.reserve(kFrameHeaderSize + bytes_.size());
        frame.insert(frame.end(), header.bytes_.begin(), header.bytes_.end());
        frame.insert(frame.end(), bytes_.begin(), bytes_.end());
        return frame;
    }

private:
    std::vector<std::uint8_t> bytes_;
};

class Reader {
public:
    explicit Reader(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}

    bool U8(std::uint8_t& value) {
        if (bytes_.size() - at_ < 1) return false;
        value = bytes_[at_++];
        return true;
    }
    bool U32(std::uint32_t& value) {
        if (bytes_.size() - at_ < 4) return false;
        value = 0;
        for (int i = 0; i < 4; ++i) {
            value |= static_cast<std::uint32_t>(bytes_[at_++]) << (8 * i);
        }
        return true;
    }
    bool Text(std::string& text) {
        std::uint32_t size = 0;
        if (!U32(size) || bytes_.size() - at_ < size) return false;
        text.assign(reinterpret_cast<const char*>(bytes_.data() + at_), size);
        at_ += size;
        return true;
    }
    bool Bytes(std::vector<std::uint8_t>& bytes) {
        std::uint32_t size = 0;
        if (!U32(size) || bytes_.size() - at_ < size) return false;
        bytes.assign(bytes_.begin() + static_cast<std::ptrdiff_t>(at_),
                     bytes_.begin() + static_cast<std::ptrdiff_t>(at_ + size));
        at_ += size;
        return true;
    }
    bool AtEnd() const { return at_ == bytes_.size(); }

private:
    const std::vector<std::uint8_t>& bytes_;
    std::size_t at_ = 0;
};

// [SECTION] Sending and receiving

// Waits until `socket` is ready for `events` (or hung up); false once the
// deadline has passed. No deadline waits as long as it takes.
bool WaitFor(int socket, short events, const Deadline& deadline) {
    while (true) {
        int timeout = -1;
        if (deadline) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now()).count();
            if (left <= 0) {
                return false;
            }
            timeout = static_cast<int>(std::min<decltype(left)>(left, INT_MAX));
        }
        pollfd ready{socket, events, 0};
        const int result = poll(&ready, 1, timeout);
        if (result > 0) {
            return true;  // a hang-up or error shows in the send or receive that follows
        }
        if (result < 0 && errno != EINTR) {
            return false;
        }
    }
}

// MSG_NOSIGNAL: a child gone away is a failed send, never a SIGPIPE.
bool SendAll(int socket, const std::vector<std::uint8_t>& bytes, const Deadline& deadline) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        if (!WaitFor(socket, POLLOUT, deadline)) {
            return false;
        }
        const ssize_t count = send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (count < 0) {
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) {
                continue;
            }
            return false;
        }
        sent += static_cast<std::size_t>(count);
    }
    return !bytes.empty();
}

bool ReceiveAll(int socket, std::uint8_t* data, std::size_t size, const Deadline& deadline) {
    std::size_t received = 0;
    while (received < size) {
        if (!WaitFor(socket, POLLIN, deadline)) {
            return false;
        }
        const ssize_t count = recv(socket, data + received, size - received, MSG_DONTWAIT);
        if (count < 0) {
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) {
                continue;
            }
            return false;
        }
        if (count == 0) {
            return false;  // the other side is gone
        }
        received += static_cast<std::size_t>(count);
    }
    return true;
}

bool ReceiveFrame(int socket, Tag& tag, std::vector<std::uint8_t>& payload, const Deadline& deadline) {
    std::vector<std::uint8_t> header(kFrameHeaderSize);
    if (!ReceiveAll(socket, header.data(), header.size(), deadline)) {
        return false;
    }
    Reader reader(header);
    std::uint8_t tagByte = 0;
    std::uint32_t size = 0;
    reader.U8(tagByte);
    reader.U32(size);
    if (size > kMaxPayload) {
        return false;
    }
    tag = static_cast<Tag>(tagByte);
    payload.resize(size);
    return ReceiveAll(socket, payload.data(), payload.size(), deadline);
}

void WriteOutput(Writer& writer, const CompileOutput& output) {
    writer.U8(output.success ? 1 : 0);
    writer.Bytes(output.bytecode.data(), output.bytecode.size());
    writer.U32(static_cast<std::uint32_t>(output.messages.size()));
    for (const Message& message : output.messages) {
        writer.U8(static_cast<std::uint8_t>(message.severity));
        writer.Text(message.file);
        writer.U32(static_cast<std::uint32_t>(message.line));
        writer.U32(static_cast<std::uint32_t>(message.column));
        writer.Text(message.text);
    }
}

bool ReadOutput(Reader& reader, CompileOutput& output) {
    std::uint8_t success = 0;
    std::uint32_t count = 0;
    if (!reader.U8(success) || success > 1 || !reader.Bytes(output.bytecode) || !reader.U32(count)) {
        return false;
    }
    output.success = success == 1;
    for (std::uint32_t i = 0; i < count; ++i) {
        Message message;
        std::uint8_t severity = 0;
        std::uint32_t line = 0;
        std::uint32_t column = 0;
        if (!reader.U8(severity) || severity > static_cast<std::uint8_t>(Severity::Text) ||
            !reader.Text(message.file) || !reader.U32(line) || !reader.U32(column) || !reader.Text(message.text)) {
            return false;
        }
        message.severity = static_cast<Severity>(severity);
        message.line = static_cast<int>(line);
        message.column = static_cast<int>(column);
        output.messages.push_back(std::move(message));
    }
    return reader.AtEnd() && (output.success || output.bytecode.empty());
}

// [SECTION] Parent

CompileOutput Failed(std::string text) {
    CompileOutput output;
    Message message;
    message.severity = Severity::Error;
    message.text = std::move(text);
    output.messages.push_back(std::move(message));
    return output;
}

// A running worker: killed (if still running) and reaped when this goes, so
// no compile leaves a child behind.
class Child {
public:
    Child() = default;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() {
        if (socket_ >= 0) {
            close(socket_);
        }
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
            }
        }
    }

    // Starts `worker` with its end of a socket pair as kWorkerSocket and
    // nothing else of ours: standard streams on /dev/null, every other
    // descriptor closed, no signal blocked.
    bool Start(const std::string& worker) {
        program_ = worker;
        int ends[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
            return false;
        }
        socket_ = ends[0];
        int childEnd = ends[1];
        if (childEnd == kWorkerSocket) {
            // dup2 onto itself would keep close-on-exec set.
            childEnd = fcntl(ends[1], F_DUPFD_CLOEXEC, kWorkerSocket + 1);
            close(ends[1]);
            if (childEnd < 0) {
                return false;
            }
        }

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, childEnd, kWorkerSocket);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addclosefrom_np(&actions, kWorkerSocket + 1);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t none;
        sigemptyset(&none);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);

        std::string program = worker;
        char* const arguments[] = {program.data(), nullptr};
        const int error = posix_spawn(&pid_, worker.c_str(), &actions, &attributes, arguments, environ);
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
        close(childEnd);
        if (error != 0) {
            pid_ = -1;
            return false;
        }
        return true;
    }

    // An idle worker has nothing to say: a readable or hung-up socket means
    // it has gone away (or is out of step) and must not be used.
    bool Idle() const {
        pollfd ready{socket_, POLLIN, 0};
        return poll(&ready, 1, 0) == 0;
    }

    int socket() const { return socket_; }
    const std::string& program() const { return program_; }

private:
    std::string program_;
    pid_t pid_ = -1;
    int socket_ = -1;
};

// Workers that finished a compile, kept for the next one, and workers
// started ahead of a compile: a worker pays for starting and for the
// compiler's first-use set-up once, not per compile.
class WorkerPool {
public:
    // An idle worker of `program`, or a new one; null when none can start.
    std::unique_ptr<Child> Take(const std::string& program) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            // A worker being started ahead is further on than a new one.
            startsChanged_.wait(lock, [&] { return starting_.count(program) == 0; });
            for (auto it = idle_.begin(); it != idle_.end();) {
                if ((*it)->program() != program) {
                    ++it;
                    continue;
                }
                std::unique_ptr<Child> child = std::move(*it);
                it = idle_.erase(it);
                if (child->Idle()) {
                    return child;
                }
            }
        }
        auto child = std::make_unique<Child>();
        if (program.empty() || !child->Start(program)) {
            return nullptr;
        }
        return child;
    }

    // Starts a worker of `program` on a thread of its own unless one is idle
    // or starting (a worker still setting itself up counts: it reads the
    // request once ready).
    void StartAhead(const std::string& program) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (program.empty() || starting_.count(program) != 0) {
                return;
            }
            for (auto it = idle_.begin(); it != idle_.end();) {
                if ((*it)->program() != program) {
                    ++it;
                } else if ((*it)->Idle()) {
                    return;
                } else {
                    it = idle_.erase(it);  // gone away while idle
                }
            }
            starting_.insert(program);
        }
        try {
            // posix_spawn returns once the child has begun its program, which
            // on a busy machine takes milliseconds the caller need not wait.
            std::thread([this, program] {
                auto child = std::make_unique<Child>();
                const bool started = child->Start(program);
                std::lock_guard<std::mutex> lock(mutex_);
                if (started) {
                    idle_.push_back(std::move(child));
                }
                Started(program);
            }).detach();
        } catch (const std::system_error&) {
            std::lock_guard<std::mutex> lock(mutex_);
            Started(program);  // no thread: the next compile starts its worker
        }
    }

    // Keeps a worker whose compile went through; beyond kMaxIdle of its
    // program it ends.
    void Give(std::unique_ptr<Child> child) {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto same = [&](const std::unique_ptr<Child>& idle) { return idle->program() == child->program(); };
        if (std::count_if(idle_.begin(), idle_.end(), same) < static_cast<std::ptrdiff_t>(kMaxIdle)) {
            idle_.push_back(std::move(child));
        }
    }

private:
    static constexpr std::size_t kMaxIdle = 4;

    // With mutex_ held.
    void Started(const std::string& program) {
        starting_.erase(program);
        startsChanged_.notify_all();
    }

    std::mutex mutex_;
    std::condition_variable startsChanged_;
    std::set<std::string> starting_;
    std::vector<std::unique_ptr<Child>> idle_;
};

// Never destroyed: when the program ends, its idle workers read the end of
// their socket and exit by themselves.
WorkerPool& Pool() {
    static WorkerPool* pool = new WorkerPool;
    return *pool;
}

// The parent's half of an include: the caller's loader, and the answer.
std::vector<std::uint8_t> IncludeReply(const CompileRequest& request, const std::vector<std::uint8_t>& payload) {
    Reader reader(payload);
    std::string name;
    if (!reader.Text(name) || !reader.AtEnd()) {
        return {};
    }
    const std::optional<std::string> text = request.includes ? request.includes(name) : std::nullopt;
    Writer reply;
    if (text && text->size() < kMaxPayload - 16) {
        reply.U8(1);
        reply.Text(*text);
    } else {
        reply.U8(0);  // not found, or too large to hand over
        reply.Text("");
    }
    return reply.Frame(Tag::IncludeReply);
}

// One compile on `child`: the request, the #include requests it makes, and
// its result; nullopt when the child stopped, hung or answered out of form.
std::optional<CompileOutput> Run(Child& child, const CompileRequest& request, Clock::time_point deadline) {
    Writer writer;
    writer.Text(request.source);
    writer.Text(request.sourceName);
    writer.Text(request.entry);
    writer.U32(static_cast<std::uint32_t>(request.stage));
    writer.U8(request.optimize ? 1 : 0);
    writer.U8(request.debugInfo ? 1 : 0);
    writer.U8(request.includes ? 1 : 0);
    if (!SendAll(child.socket(), writer.Frame(Tag::Request), deadline)) {
        return std::nullopt;
    }

    std::vector<std::uint8_t> payload;
    Tag tag = Tag::Result;
    while (ReceiveFrame(child.socket(), tag, payload, deadline)) {
        if (tag == Tag::Include) {
            // The loader's time is the caller's, not the compiler's.
            const Clock::time_point before = Clock::now();
            const std::vector<std::uint8_t> reply = IncludeReply(request, payload);
            deadline += Clock::now() - before;
            if (!SendAll(child.socket(), reply, deadline)) {
                return std::nullopt;
            }
            continue;
        }
        CompileOutput output;
        Reader reader(payload);
        if (tag == Tag::Result && ReadOutput(reader, output)) {
            return output;
        }
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

std::string WorkerBesideLibrary() {
    static const char anchor = 0;  // an address inside this library (or program)
    std::string self;
    Dl_info info{};
    if (dladdr(&anchor, &info) != 0 && info.dli_fname && info.dli_fname[0] == '/') {
        self = info.dli_fname;
    } else {
        char path[PATH_MAX];
        const ssize_t size = readlink("/proc/self/exe", path, sizeof(path));
        if (size <= 0 || static_cast<std::size_t>(size) >= sizeof(path)) {
            return {};
        }
        self.assign(path, static_cast<std::size_t>(size));
    }
    return self.substr(0, self.rfind('/') + 1) + std::string(kWorkerName);
}

namespace {

const std::string& LibraryWorker() {
    static const std::string worker = WorkerBesideLibrary();
    return worker;
}

}  // namespace

void StartWorkerAhead() {
    StartWorkerAhead(LibraryWorker());
}

void StartWorkerAhead(const std::string& workerPath) {
    Pool().StartAhead(workerPath);
}

CompileOutput CompileHlslInChild(const CompileRequest& request) {
    return CompileHlslInChild(request, LibraryWorker(), kCompileTimeLimit);
}

CompileOutput CompileHlslInChild(const CompileRequest& request, const std::string& workerPath,
                                 std::chrono::milliseconds timeLimit) {
    if (request.source.size() > kMaxSource) {
        return Failed("source text too large");
    }
    std::unique_ptr<Child> child = Pool().Take(workerPath);
    if (!child) {
        return Failed("internal compiler error: cannot start the compiler worker '" + workerPath + "'");
    }
    std::optional<CompileOutput> output = Run(*child, request, Clock::now() + timeLimit);
    if (!output) {
        child.reset();  // killed
        Pool().StartAhead(workerPath);  // so that the next compile finds one set up
        return Failed(std::string(kCompilerStopped));
    }
    Pool().Give(std::move(child));
    return std::move(*output);
}

// [SECTION] Worker

namespace {

// Serves one request; false when there is none (the parent has gone) or the
// exchange failed.
bool ServeOne(int socket) {
    Tag tag = Tag::Request;
    std::vector<std::uint8_t> payload;
    if (!ReceiveFrame(socket, tag, payload, std::nullopt) || tag != Tag::Request) {
        return false;
    }
    Reader reader(payload);
    std::string source;
    CompileRequest request;
    std::uint32_t stage = 0;
    std::uint8_t optimize = 0;
    std::uint8_t debugInfo = 0;
    std::uint8_t includes = 0;
    if (!reader.Text(source) || !reader.Text(request.sourceName) || !reader.Text(request.entry) ||
        !reader.U32(stage) || !reader.U8(optimize) || !reader.U8(debugInfo) || !reader.U8(includes) ||
        !reader.AtEnd() || stage < static_cast<std::uint32_t>(ShaderStage::Vertex) ||
        stage > static_cast<std::uint32_t>(ShaderStage::Domain)) {
        return false;
    }
    request.source = source;
    request.stage = static_cast<ShaderStage>(stage);
    request.optimize = optimize != 0;
    request.debugInfo = debugInfo != 0;
    if (includes != 0) {
        request.includes = [socket](const std::string& name) -> std::optional<std::string> {
            Writer writer;
            writer.Text(name);
            Tag replyTag = Tag::IncludeReply;
            std::vector<std::uint8_t> reply;
            if (!SendAll(socket, writer.Frame(Tag::Include), std::nullopt) ||
                !ReceiveFrame(socket, replyTag, reply, std::nullopt) || replyTag != Tag::IncludeReply) {
                return std::nullopt;
            }
            Reader replyReader(reply);
            std::uint8_t found = 0;
            std::string text;
            if (!replyReader.U8(found) || !replyReader.Text(text) || !replyReader.AtEnd() || found != 1) {
                return std::nullopt;
            }
            return text;
        };
    }

    const CompileOutput output = CompileHlsl(request);
    Writer writer;
    WriteOutput(writer, output);
    return SendAll(socket, writer.Frame(Tag::Result), std::nullopt);
}

}  // namespace

int ServeCompile(int socket) {
    WarmUpCompiler();
    while (ServeOne(socket)) {
    }
    return 0;
}

}  // namespace standin
