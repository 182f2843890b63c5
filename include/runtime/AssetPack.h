// AssetPack.h: the player's reader of the pack appended to its own
// executable (layout: core/PackFormat.h).
//
// Detect finds the trailer and keeps the index; Contains and Read look
// entries up by name, Read decoding SLZ1 entries. Entry names are only
// lookup keys: the reader opens no file but the executable, and never builds
// a path from a name. Used from the player's main thread only.
#pragma once

#include "core/ByteIo.h"
#include "core/PackFormat.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

class AssetPack {
public:
    // The process's reader of its own executable, created on first use.
    static AssetPack& Instance();

    // A reader of the running executable.
    AssetPack() = default;
    // A reader of the given file instead (tests, tools).
    explicit AssetPack(std::filesystem::path executable) : executable_(std::move(executable)) {}

    // Serves `bytes`, laid out as a packed file, instead of any file: the
    // micro player hands the player's loader the pack it made from its own.
    // The next Detect reads the new bytes.
    void UseBytes(ByteVector bytes);

    // True when the executable ends with a pack whose index could be read
    // (possibly with no entries). Sets packed() as soon as the trailer is
    // valid, even when the index then cannot be read. A detection that found
    // entries is not repeated; any other runs again on the next call.
    bool Detect();

    // Whether the index holds `name` ('\' read as '/').
    bool Contains(std::string_view name) const;

    // The bytes of entry `name` ('\' read as '/'), decoded when stored in
    // SLZ1 form. Empty when the executable carries no pack, there is no such
    // entry, the entry's offset and size run past the end of the file (checked
    // before anything is allocated), a read fails, or an SLZ1 entry does not
    // decode (a damaged entry is never handed out as if it were the file).
    ByteVector Read(std::string_view name) const;

    bool indexParsed() const { return indexParsed_; }
    bool packed() const { return packed_; }
    const std::filesystem::path& exePath() const { return exePath_; }
    const std::map<std::string, PackEntry>& index() const { return index_; }

private:
    std::optional<std::filesystem::path> executable_;  // set: read this file, not the running program
    bool indexParsed_ = false;  // the last detection read the index to its end
    bool packed_ = false;       // the executable ends with a valid trailer
    std::filesystem::path exePath_;
    std::map<std::string, PackEntry> index_;
    std::optional<ByteVector> memory_;  // set: read these bytes, not a file

    // `size` bytes from `offset` of the file or the memory; false when they
    // run past its end or cannot be read.
    bool ReadRange(std::uint64_t offset, std::uint64_t size, ByteVector& out) const;
};
