// program_search.cpp: the PATH list split into the folders a program search
// may use. Plain text, compiled on every host; the per-OS files look for the
// program file in these folders.
#include "platform/Process.h"

#include "core/PathText.h"

namespace platform {

std::vector<std::filesystem::path> AbsoluteSearchFolders(std::string_view list, char separator) {
    std::vector<std::filesystem::path> folders;
    while (true) {
        const std::size_t end = list.find(separator);
        std::string_view piece = list.substr(0, end);
        const std::size_t first = piece.find_first_not_of(" \t");
        piece = first == std::string_view::npos ? std::string_view() : piece.substr(first);
        piece = piece.substr(0, piece.find_last_not_of(" \t") + 1);
        if (!piece.empty()) {
            std::filesystem::path folder = PathFromUtf8(std::string(piece));
            // A relative piece (".", "bin", or on Windows "C:tools" and
            // "\\tools") would follow the current folder: never searched.
            if (folder.is_absolute()) {
                folders.push_back(std::move(folder));
            }
        }
        if (end == std::string_view::npos) {
            return folders;
        }
        list.remove_prefix(end + 1);
    }
}

}  // namespace platform
