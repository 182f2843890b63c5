// PathSearch.cpp: the PATH search.
#include "build/PathSearch.h"

#include "build/BuildPaths.h"
#include "build/HlslText.h"
#include "core/PathText.h"

#include <optional>

namespace fs = std::filesystem;

namespace {

// The first PATH folder joined with `fileName` that exists.
std::optional<fs::path> SearchPath(const std::string& fileName, const BuildHost& host) {
    const std::optional<std::string> value = host.environment("PATH");
    if (!value || value->empty()) {
        return std::nullopt;
    }
    const fs::path name = PathFromUtf8(fileName);
    std::string_view rest = *value;
    while (true) {
        const std::size_t end = rest.find(host.pathListSeparator);
        const std::string folder = TrimWhitespace(rest.substr(0, end));
        if (!folder.empty()) {
            // Joining by path rules: a separator is added unless the folder
            // ends in one, and an absolute file name stands alone.
            fs::path candidate = PathFromUtf8(folder) / name;
            if (EntryExists(candidate)) {
                return candidate;
            }
        }
        if (end == std::string_view::npos) {
            return std::nullopt;
        }
        rest.remove_prefix(end + 1);
    }
}

}  // namespace

bool IsOnPath(const std::string& fileName, const BuildHost& host) {
    return SearchPath(fileName, host).has_value();
}

bool FindOnPath(const std::string& fileName, std::string& fullPath, const BuildHost& host) {
    const std::optional<fs::path> found = SearchPath(fileName, host);
    if (!found) {
        return false;
    }
    fullPath = PathToUtf8(*found);
    return true;
}
