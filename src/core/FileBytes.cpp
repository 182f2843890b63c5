// FileBytes.cpp: reading a whole file into memory.
#include "core/FileBytes.h"

#include <fstream>

bool ReadFileBytes(const std::filesystem::path& path, std::string& bytes) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        return false;
    }
    std::ifstream stream(path, std::ios::binary | std::ios::ate);
    if (!stream) {
        return false;
    }
    const std::streamoff size = stream.tellg();
    if (size < 0) {
        return false;
    }
    std::string content(static_cast<size_t>(size), '\0');
    stream.seekg(0);
    stream.read(content.data(), size);
    if (stream.gcount() != size) {
        return false;
    }
    // A file that grew while it was read is taken as far as it was measured.
    bytes = std::move(content);
    return true;
}
