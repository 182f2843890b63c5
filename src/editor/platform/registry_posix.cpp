// registry_posix.cpp: the registry stand-in: one small file per value under
// QUORVALIN_HEADLESS_REGISTRY (platform/Registry.h).
#include "platform/Registry.h"

#include "core/PathText.h"
#include "platform/Environment.h"
#include "platform/FileSystem.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace platform {

namespace {

// Builds root/HKCU/<key parts>/<value>; the root is QUORVALIN_HEADLESS_REGISTRY when set and
// non-empty, else ".quorvalin-registry" in the user profile folder. The key is split on both '\'
// and '/', and empty parts are skipped, so "Software\\\\Tool/" gives
// root/HKCU/Software/Tool/value.
std::filesystem::path ValuePath(std::string_view key, std::string_view value) {
    const auto configured = EnvironmentValue("QUORVALIN_HEADLESS_REGISTRY");
    std::filesystem::path root = configured && !configured->empty()
                                     ? PathFromUtf8(*configured)
                                     : PathFromUtf8(UserProfileFolder()) / ".quorvalin-registry";
    std::filesystem::path path = root / "HKCU";
    std::string part;
    for (char c : key) {
        if (c == '\\' || c == '/') {
            if (!part.empty()) path /= PathFromUtf8(part);
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty()) path /= PathFromUtf8(part);
    return path / PathFromUtf8(value);
}

// Rejects empty names, "." and ".." and names holding a separator, so a value always names a
// single file directly inside its key folder.
bool IsPlainName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string_view::npos;
}

}  // namespace

std::optional<std::string> ReadUserRegistryString(std::string_view key, std::string_view value) {
    if (!IsPlainName(value)) {
        return std::nullopt;
    }
    std::ifstream stream(ValuePath(key, value), std::ios::binary);
    if (!stream) {
        return std::nullopt;
    }
    std::string text;
    char buffer[256];
    // read() fails on the last, partial chunk, but gcount() still holds its bytes, so they are
    // appended; the loop ends on the next pass, when nothing is read.
    while (stream.read(buffer, sizeof buffer) || stream.gcount() > 0) {
        text.append(buffer, static_cast<std::size_t>(stream.gcount()));
        // Mirrors the Windows size rule, where the limit counts the terminating zero:
        // kRegistryStringLimit - 1 bytes are accepted, one more byte is refused.
        if (text.size() + 1 > kRegistryStringLimit) {
            return std::nullopt;  // ERROR_MORE_DATA: the text and its zero do not fit
        }
    }
    return text;
}

bool WriteUserRegistryString(std::string_view key, std::string_view value, std::string_view text) {
    if (!IsPlainName(value)) {
        return false;
    }
    const std::filesystem::path path = ValuePath(key, value);
    std::error_code error;
    // The error_code overload keeps a failure here from throwing; a folder that could not be made
    // shows up as WriteFileReplacing returning false.
    std::filesystem::create_directories(path.parent_path(), error);
    return WriteFileReplacing(path, text, nullptr);
}

}  // namespace platform
