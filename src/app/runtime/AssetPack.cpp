// AssetPack.cpp: finding the pack on the executable and reading its entries.
//
// Detection reads only the file's tail (trailer and index), not the whole
// executable: the entries stay on disk until Read asks for one.
#include "runtime/AssetPack.h"

#include "core/FileBytes.h"
#include "core/Slz1.h"
#include "platform/FileSystem.h"

#include <new>

namespace fs = std::filesystem;

// One pack for the whole process, created on first call; every DemoPlayer points at this same
// object, so its detection state is shared.
AssetPack& AssetPack::Instance() {
    static AssetPack instance;
    return instance;
}

// Reads then come from these bytes instead of the executable file, and all earlier detection is
// forgotten, so the next Detect parses afresh.
void AssetPack::UseBytes(ByteVector bytes) {
    memory_ = std::move(bytes);
    index_.clear();
    indexParsed_ = false;
    packed_ = false;
}

// The bound is written as size > total - offset so offset + size cannot overflow: offset 90 and
// size 20 on 100 bytes fails because 20 > 10.
bool AssetPack::ReadRange(std::uint64_t offset, std::uint64_t size, ByteVector& out) const {
    if (!memory_) {
        return ReadFileRange(exePath_, offset, size, out);
    }
    if (offset > memory_->size() || size > memory_->size() - offset) {
        return false;
    }
    const auto begin = memory_->begin() + static_cast<std::ptrdiff_t>(offset);
    try {
        out.assign(begin, begin + static_cast<std::ptrdiff_t>(size));
    } catch (const std::bad_alloc&) {
        return false;  // an entry too large to copy reads as missing
    }
    return true;
}

// Returns early only after a parsed index with at least one entry; otherwise the whole search is
// redone, so a pack with an empty index is searched for on every call.
bool AssetPack::Detect() {
    if (indexParsed_ && packed_ && !index_.empty()) {
        return true;
    }
    index_.clear();
    indexParsed_ = false;
    packed_ = false;
    std::uintmax_t size = 0;
    if (memory_) {
        size = memory_->size();
    } else {
        // A set executable_ overrides the platform's path; the choice is kept in exePath_ for
        // every later ReadRange.
        exePath_ = executable_ ? *executable_ : platform::ExecutablePath();
        if (exePath_.empty()) {
            return false;
        }
        std::error_code ec;
        size = fs::file_size(exePath_, ec);
        if (ec) {
            return false;
        }
    }
    if (size < kPackMinimumFileSize) {
        return false;
    }
    ByteVector trailer;
    if (!ReadRange(size - kPackTrailerSize, kPackTrailerSize, trailer)) {
        return false;
    }
    const std::optional<std::uint64_t> indexOffset = ReadPackTrailer(trailer, size);
    if (!indexOffset) {
        return false;
    }
    // Set before the index is read, so a valid trailer with a broken index leaves packed_ true but
    // the index empty, and Read then finds nothing.
    packed_ = true;
    ByteVector tail;
    if (!ReadRange(*indexOffset, size - *indexOffset, tail) ||
        !ReadPackIndex(tail, index_)) {
        index_.clear();
        return false;
    }
    indexParsed_ = true;
    return true;
}

bool AssetPack::Contains(std::string_view name) const {
    return index_.contains(PackEntryName(name));
}

// A zero stored size reads as empty. Bytes that are not SLZ1 come back unchanged, SLZ1 bytes come
// back decoded, and a failed decode gives an empty vector, the same as a missing entry.
ByteVector AssetPack::Read(std::string_view name) const {
    if (!packed_) {
        return {};
    }
    const auto found = index_.find(PackEntryName(name));
    if (found == index_.end() || found->second.storedSize == 0) {
        return {};
    }
    ByteVector stored;
    if (!ReadRange(found->second.offset, found->second.storedSize, stored)) {
        return {};
    }
    ByteVector decoded;
    switch (DecodeSlz1(stored, decoded)) {
    case Slz1Decode::NotSlz1:
        return stored;
    case Slz1Decode::Decoded:
        return decoded;
    case Slz1Decode::Failed:
        break;
    }
    return {};
}
