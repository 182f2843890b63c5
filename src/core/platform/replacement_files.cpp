// replacement_files.cpp: the name of WriteFileReplacing's temporary file, and
// removing the ones a process ended mid-write left behind. The same on every
// host; the per-OS files write the file and tell whether a process runs.
#include "platform/FileSystem.h"

#include "platform/Process.h"

#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace fs = std::filesystem;

namespace platform {

namespace {

// The process id of a left-over name once its "." + target's name + "."
// prefix is gone: "<process id>.<number>.tmp", both decimal; nothing for any
// other text.
template <typename Char>
std::optional<unsigned long> ProcessIdOfRest(std::basic_string_view<Char> rest) {
    const auto isDigit = [](Char c) { return c >= Char('0') && c <= Char('9'); };
    constexpr unsigned long kMost = std::numeric_limits<unsigned long>::max();
    unsigned long id = 0;
    std::size_t i = 0;
    for (; i < rest.size() && isDigit(rest[i]); ++i) {
        const auto digit = static_cast<unsigned long>(rest[i] - Char('0'));
        if (id > (kMost - digit) / 10) {
            return std::nullopt;  // no process of ours had that id
        }
        id = id * 10 + digit;
    }
    if (i == 0 || i == rest.size() || rest[i] != Char('.')) {
        return std::nullopt;
    }
    std::size_t j = i + 1;
    while (j < rest.size() && isDigit(rest[j])) {
        ++j;
    }
    const Char end[] = {Char('.'), Char('t'), Char('m'), Char('p')};
    if (j == i + 1 || rest.substr(j) != std::basic_string_view<Char>(end, 4)) {
        return std::nullopt;
    }
    return id;
}

}  // namespace

fs::path ReplacementTempFile(const fs::path& target, unsigned long processId, unsigned number) {
    fs::path name = ".";
    name += target.filename();
    std::string suffix = ".";
    suffix += std::to_string(processId);
    suffix += '.';
    suffix += std::to_string(number);
    suffix += ".tmp";
    name += suffix;
    return target.parent_path() / name;
}

int RemoveLeftOverReplacementFiles(const fs::path& target) {
    fs::path prefixPath = ".";
    prefixPath += target.filename();
    prefixPath += ".";
    const fs::path::string_type& prefix = prefixPath.native();
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();

    int removed = 0;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const fs::path file = it->path().filename();
        const fs::path::string_type& name = file.native();
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) {
            continue;
        }
        const std::optional<unsigned long> owner =
            ProcessIdOfRest(std::basic_string_view<fs::path::value_type>(name).substr(prefix.size()));
        std::error_code statusError;
        if (!owner || ProcessIsRunning(*owner) || !it->is_regular_file(statusError) || it->is_symlink(statusError)) {
            continue;
        }
        std::error_code removeError;
        removed += fs::remove(it->path(), removeError) ? 1 : 0;
    }
    return removed;
}

}  // namespace platform
