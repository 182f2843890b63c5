// FileBytes.cpp: reading a whole file, or one range of it, into memory.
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

bool ReadFileRange(const std::filesystem::path& path, std::uint64_t offset, std::uint64_t size,
                   ByteVector& bytes) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        return false;
    }
    std::ifstream stream(path, std::ios::binary | std::ios::ate);
    if (!stream) {
        return false;
    }
    const std::streamoff length = stream.tellg();
    if (length < 0 || offset > static_cast<std::uint64_t>(length) ||
        size > static_cast<std::uint64_t>(length) - offset) {
        return false;
    }
    ByteVector content(static_cast<size_t>(size));
    stream.seekg(static_cast<std::streamoff>(offset));
    stream.read(reinterpret_cast<char*>(content.data()), static_cast<std::streamsize>(size));
    if (!stream || stream.gcount() != static_cast<std::streamsize>(size)) {
        return false;
    }
    bytes = std::move(content);
    return true;
}

bool AppendFileBytes(const std::filesystem::path& path, ByteVector& bytes) {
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
    const size_t at = bytes.size();
    bytes.resize(at + static_cast<size_t>(size));
    stream.seekg(0);
    stream.read(reinterpret_cast<char*>(bytes.data() + at), size);
    if (stream.gcount() != size) {
        bytes.resize(at);
        return false;
    }
    return true;
}
