// Registry.h: string values under the current user's software key.
//
// Windows: HKEY_CURRENT_USER\<key>, REG_SZ values (UTF-16 in the registry,
// UTF-8 here). Linux stand-in: one file per value,
// <root>/HKCU/<key with '\' as '/'>/<value>, holding the UTF-8 text; the root
// is QUORVALIN_HEADLESS_REGISTRY, else ".quorvalin-registry" in the user
// profile. As on Windows, a value of 1024 bytes or more cannot be read.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

inline constexpr std::size_t kRegistryStringLimit = 1024;  // bytes, terminating zero included

// The value's text, or nullopt when it is missing, not a string or too long.
std::optional<std::string> ReadUserRegistryString(std::string_view key, std::string_view value);

// Creates the key when needed and sets the value; false on failure.
bool WriteUserRegistryString(std::string_view key, std::string_view value, std::string_view text);

}  // namespace platform
