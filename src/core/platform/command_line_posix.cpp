// command_line_posix.cpp: the arguments the process was started with, read
// back from /proc/self/cmdline (NUL-separated).
#include "platform/CommandLine.h"

#include <fstream>
#include <iterator>

namespace platform {

std::vector<std::string> CommandLineArguments() {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> result;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\0', start);
        const std::size_t stop = end == std::string::npos ? text.size() : end;
        result.emplace_back(text, start, stop - start);
        start = stop + 1;
    }
    return result;
}

}  // namespace platform
