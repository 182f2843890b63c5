// PackFormat.h: the layout of the pack appended to a runtime executable, and
// the rules by which a reader accepts its trailer and index.
//
//   runtime executable | entry data | index | u64 index offset | "QUORVALIN_PACK"
//   index: u32 count, then per entry u32 name length, name, u64 offset, u64 size
//
// All integers little-endian. The writer is core/PackExecutable.h, the
// player's reader runtime/AssetPack.h; both share these definitions. Entry
// names are lookup keys only: nothing here turns one into a file path.
#pragma once

#include "core/ByteIo.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

inline constexpr std::string_view kPackMagic = "QUORVALIN_PACK";
inline constexpr std::size_t kPackTrailerSize = 8 + kPackMagic.size();
static_assert(kPackTrailerSize == 22);
// A file must be longer than a trailer plus an empty index to be a pack.
inline constexpr std::size_t kPackMinimumFileSize = kPackTrailerSize + 4;
inline constexpr std::uint32_t kPackMaxNameLength = 1024;

struct PackEntry {
    std::string name;            // '/' separators
    std::uint64_t offset = 0;    // while building: position in the entry data; read: absolute file offset
    std::uint64_t storedSize = 0;
};

// The index offset named by a file's trailer: `trailer` is the file's last
// 22 bytes and `fileSize` its length. nullopt unless the file is at least 26
// bytes long, ends with the magic and the offset lies before its end.
std::optional<std::uint64_t> ReadPackTrailer(ByteSpan trailer, std::uint64_t fileSize);

// Reads the index from `fromIndex`, the file's bytes from the index offset to
// its very end. Returns false when not even the entry count fits. Otherwise
// fills `index` (emptied first) and returns true, also when reading stopped
// early at a record that does not fit, whose name is longer than 1024 bytes;
// records read before it are kept. A name ends at its first zero byte; a
// later record of a name replaces the earlier one. Offsets and sizes are not
// checked here: a read of an entry checks them against the file.
bool ReadPackIndex(ByteSpan fromIndex, std::map<std::string, PackEntry>& index);

// `name` with every '\' turned into '/', the form entries are stored under.
std::string PackEntryName(std::string_view name);
