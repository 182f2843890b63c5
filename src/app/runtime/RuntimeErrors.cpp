// RuntimeErrors.cpp: error lines on standard error and in runtime_error.log.
#include "runtime/RuntimeErrors.h"

#include "core/PathText.h"
#include "platform/FileSystem.h"

#include <cstdio>
#include <fstream>

namespace {

constexpr const char* kLogName = "runtime_error.log";
// The system's path buffer (MAX_PATH): a longer executable path does not fit.
constexpr std::size_t kPathBufferChars = 260;

}  // namespace

std::string RuntimeErrorLine(std::string_view code, std::string_view message) {
    if (code.empty()) {
        return {};
    }
    std::string line(code);
    if (!message.empty()) {
        line += ' ';
        line += message;
    }
    return line;
}

void ReportRuntimeError(std::string_view code, std::string_view message) {
    if (code.empty()) {
        return;
    }
    const std::string line = RuntimeErrorLine(code, message);
    std::fprintf(stderr, "%s\n", line.c_str());
    AppendRuntimeErrorLog(line);
}

void ReportRuntimeError(const RuntimeError::Entry& error) {
    ReportRuntimeError(error.code, error.message);
}

void AppendRuntimeErrorLog(std::string_view line) {
    const std::string path = RuntimeErrorLogPath(PathToUtf8(platform::ExecutablePath()));
    // Text mode: the platform's own line end. Each line opens and closes the
    // file, so other processes may append between two lines.
    std::ofstream log(PathFromUtf8(path), std::ios::app);
    if (log) {
        log << line << '\n';
    }
}

std::string RuntimeErrorLogPath(std::string_view executablePath) {
    if (executablePath.empty() || executablePath.size() >= kPathBufferChars) {
        return kLogName;
    }
    const std::size_t separator = executablePath.find_last_of("\\/");
    if (separator == std::string_view::npos) {
        return kLogName;
    }
    return std::string(executablePath.substr(0, separator + 1)) + kLogName;
}
