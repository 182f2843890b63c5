// WorkerProcesses.h: the compiler workers a process has running, read from
// /proc: its children whose first argument (the program path the library
// started) is a given path, leaving out those that have ended.
#pragma once

#include <sys/types.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace worker_testing {

// The state letter and parent of `pid`; false when it is gone.
inline bool ReadStat(pid_t pid, char& state, pid_t& parent) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    std::getline(file, text);
    const std::size_t nameEnd = text.rfind(')');  // the name may hold blanks and parentheses
    if (nameEnd == std::string::npos) {
        return false;
    }
    std::istringstream rest(text.substr(nameEnd + 1));
    return static_cast<bool>(rest >> state >> parent);
}

// Still running: neither gone nor ended and waiting to be reaped.
inline bool Running(pid_t pid) {
    char state = 0;
    pid_t parent = 0;
    return ReadStat(pid, state, parent) && state != 'Z' && state != 'X';
}

inline std::vector<pid_t> Workers(pid_t parent, const std::string& program) {
    std::vector<pid_t> workers;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            continue;
        }
        const pid_t pid = static_cast<pid_t>(std::stol(name));
        char state = 0;
        pid_t itsParent = 0;
        if (!ReadStat(pid, state, itsParent) || itsParent != parent || state == 'Z' || state == 'X') {
            continue;
        }
        std::ifstream arguments("/proc/" + name + "/cmdline", std::ios::binary);
        std::string first;
        std::getline(arguments, first, '\0');
        if (first == program) {
            workers.push_back(pid);
        }
    }
    std::sort(workers.begin(), workers.end());
    return workers;
}

// Looks again and again until `done` holds; false when it still does not
// after a generous while (the worker's start on a busy machine).
inline bool WaitUntil(const std::function<bool()>& done) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
        if (std::chrono::steady_clock::now() > giveUp) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace worker_testing
