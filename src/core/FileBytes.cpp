// FileBytes.cpp: reading a whole file, or one range of it, into memory.
#include "core/FileBytes.h"

#include <fstream>
#include <new>
#include <stdexcept>

namespace {

// Opens a regular file for binary reading and measures it.
bool OpenMeasured(const std::filesystem::path& path, std::ifstream& stream, std::uint64_t& length) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        return false;
    }
    stream.open(path, std::ios::binary | std::ios::ate);
    if (!stream) {
        return false;
    }
    const std::streamoff end = stream.tellg();
    if (end < 0) {
        return false;
    }
    length = static_cast<std::uint64_t>(end);
    return true;
}

// Runs `allocate`; false when the memory it asks for cannot be had.
template <typename Allocate>
bool Allocated(Allocate&& allocate) {
    try {
        allocate();
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
}

// Reads exactly `size` bytes at `offset` into `out`.
bool ReadAt(std::ifstream& stream, std::uint64_t offset, char* out, std::uint64_t size) {
    stream.seekg(static_cast<std::streamoff>(offset));
    stream.read(out, static_cast<std::streamsize>(size));
    return static_cast<bool>(stream) && stream.gcount() == static_cast<std::streamsize>(size);
}

}  // namespace

bool ReadFileBytes(const std::filesystem::path& path, std::string& bytes) {
    std::ifstream stream;
    std::uint64_t length = 0;
    if (!OpenMeasured(path, stream, length)) {
        return false;
    }
    // A file that grows while it is read is taken as far as it was measured.
    std::string content;
    if (!Allocated([&] { content.resize(static_cast<size_t>(length)); }) ||
        !ReadAt(stream, 0, content.data(), length)) {
        return false;
    }
    bytes = std::move(content);
    return true;
}

bool ReadFileRange(const std::filesystem::path& path, std::uint64_t offset, std::uint64_t size,
                   ByteVector& bytes) {
    std::ifstream stream;
    std::uint64_t length = 0;
    if (!OpenMeasured(path, stream, length) || offset > length || size > length - offset) {
        return false;
    }
    ByteVector content;
    if (!Allocated([&] { content.resize(static_cast<size_t>(size)); }) ||
        !ReadAt(stream, offset, reinterpret_cast<char*>(content.data()), size)) {
        return false;
    }
    bytes = std::move(content);
    return true;
}

bool AppendFileBytes(const std::filesystem::path& path, ByteVector& bytes) {
    std::ifstream stream;
    std::uint64_t length = 0;
    if (!OpenMeasured(path, stream, length)) {
        return false;
    }
    const size_t at = bytes.size();
    if (!Allocated([&] { bytes.resize(at + static_cast<size_t>(length)); })) {
        return false;
    }
    if (!ReadAt(stream, 0, reinterpret_cast<char*>(bytes.data() + at), length)) {
        bytes.resize(at);
        return false;
    }
    return true;
}
