// environment_posix.cpp: environment variables and user folders on POSIX hosts.
#include "platform/Environment.h"

#include <cstdlib>

namespace platform {

std::optional<std::string> EnvironmentValue(std::string_view name) {
    const std::string key(name);
    if (const char* value = std::getenv(key.c_str())) {
        return std::string(value);
    }
    return std::nullopt;
}

bool SetEnvironmentValue(std::string_view name, const std::optional<std::string>& value) {
    const std::string key(name);
    if (value) {
        return ::setenv(key.c_str(), value->c_str(), 1) == 0;
    }
    return ::unsetenv(key.c_str()) == 0;
}

std::string UserProfileFolder() {
    // A Windows-style profile variable wins so that tests and users can point
    // the product at another profile the same way on both platforms.
    for (const char* name : {"USERPROFILE", "HOME"}) {
        if (auto value = EnvironmentValue(name); value && !value->empty()) {
            return *value;
        }
    }
    return {};
}

}  // namespace platform
