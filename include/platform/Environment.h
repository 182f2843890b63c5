// Environment.h: environment variables and the user's folders.
//
// Values are UTF-8 on both platforms (Windows reads the wide environment).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The value of an environment variable as UTF-8, or nullopt when it is unset.
// A variable that is set but empty gives an empty string.
std::optional<std::string> EnvironmentValue(std::string_view name);

// Sets (or, with nullopt, removes) an environment variable of this process.
// Returns false when the OS refuses.
bool SetEnvironmentValue(std::string_view name, const std::optional<std::string>& value);

// The user's profile folder: USERPROFILE, and on POSIX hosts HOME when
// USERPROFILE is unset or empty. Empty when there is none.
std::string UserProfileFolder();

}  // namespace platform
