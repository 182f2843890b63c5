// PackFormat.cpp: reading a pack's trailer and index.
#include "core/PackFormat.h"

#include <algorithm>

std::optional<std::uint64_t> ReadPackTrailer(ByteSpan trailer, std::uint64_t fileSize) {
    // The trailer is the u64 index offset followed by the magic text. A file that is too small, a
    // trailer of the wrong size or a different magic means there is no pack. An offset at or past
    // the file size is rejected.
    if (fileSize < kPackMinimumFileSize || trailer.size() != kPackTrailerSize ||
        AsText(trailer.subspan(8)) != kPackMagic) {
        return std::nullopt;
    }
    const std::uint64_t indexOffset = LoadU64(trailer.data());
    if (indexOffset >= fileSize) {
        return std::nullopt;
    }
    return indexOffset;
}

bool ReadPackIndex(ByteSpan fromIndex, std::map<std::string, PackEntry>& index) {
    // Cleared first, so a false return (no readable count) leaves the map empty.
    index.clear();
    ByteReader reader(fromIndex);
    std::uint32_t count = 0;
    if (!reader.U32(count)) {
        return false;
    }
    // The count is never trusted for a reservation: each record is read only
    // once it is known to fit.
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t nameLength = 0;
        ByteSpan name;
        PackEntry entry;
        if (!reader.U32(nameLength) || nameLength > kPackMaxNameLength ||
            !reader.Fits(std::uint64_t{nameLength} + 16) || !reader.Bytes(nameLength, name) ||
            !reader.U64(entry.offset) || !reader.U64(entry.storedSize)) {
            // A record that does not fit, or whose name is too long, ends the reading. Records
            // already read stay, and the result is still true.
            break;
        }
        // A name is cut at its first zero byte. A later record with the same name replaces the
        // earlier one.
        const auto end = std::find(name.begin(), name.end(), std::uint8_t{0});
        std::string key(name.begin(), end);
        entry.name = key;
        index[std::move(key)] = std::move(entry);
    }
    return true;
}

std::string PackEntryName(std::string_view name) {
    std::string result(name);
    std::replace(result.begin(), result.end(), '\\', '/');
    return result;
}
