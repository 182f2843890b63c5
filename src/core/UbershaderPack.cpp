// UbershaderPack.cpp: encoding and reading "ubershader.bin".
#include "core/UbershaderPack.h"

#include <limits>

// The pack is: magic, a 16-bit version, a 16-bit count, a 32-bit offset and 32-bit size for each
// blob, then the blobs in order. On failure, out is untouched and error is set.
bool EncodeUbershaderPack(const std::vector<ByteVector>& blobs, ByteVector& out, std::string& error) {
    if (blobs.size() > kUbershaderPackMaxBlobs) {
        error = "ubershader.bin holds at most 65535 shader modules; " + std::to_string(blobs.size()) +
                " were given.";
        return false;
    }
    const std::size_t tableEnd = kUbershaderPackHeaderSize + kUbershaderPackEntrySize * blobs.size();
    // The total is summed in 64 bits so that the 32-bit limit check below cannot itself overflow.
    std::uint64_t total = tableEnd;
    for (const ByteVector& blob : blobs) {
        total += blob.size();
    }
    // Offsets and sizes are 32 bits wide; a longer file could not be read back.
    if (total > std::numeric_limits<std::uint32_t>::max()) {
        error = "ubershader.bin would exceed 4 GiB (" + std::to_string(total) + " bytes).";
        return false;
    }

    ByteVector pack;
    pack.reserve(static_cast<std::size_t>(total));
    PutBytes(pack, AsBytes(kUbershaderPackMagic));
    PutU16(pack, kUbershaderPackVersion);
    PutU16(pack, static_cast<std::uint16_t>(blobs.size()));
    ByteVector table;
    table.reserve(tableEnd - kUbershaderPackHeaderSize);
    // Offsets accumulate from the end of the table. With header size H and entry size E, blobs of
    // 10 and 20 bytes get offsets H+2E and H+2E+10.
    std::uint32_t offset = static_cast<std::uint32_t>(tableEnd);
    for (const ByteVector& blob : blobs) {
        PutU32(table, offset);
        PutU32(table, static_cast<std::uint32_t>(blob.size()));
        offset += static_cast<std::uint32_t>(blob.size());
    }
    PutBytes(pack, table);
    for (const ByteVector& blob : blobs) {
        PutBytes(pack, blob);
    }
    out = std::move(pack);
    return true;
}

// The returned blobs are views into pack, so pack must outlive them. blobs is replaced only on
// success.
bool ReadUbershaderPack(ByteSpan pack, std::vector<ByteSpan>& blobs, std::string& error) {
    auto reject = [&](const char* why) {
        error = std::string("ubershader pack: ") + why;
        return false;
    };
    ByteReader reader(pack);
    ByteSpan magic;
    std::uint16_t version = 0;
    std::uint16_t count = 0;
    if (!reader.Bytes(kUbershaderPackMagic.size(), magic) || !reader.U16(version) || !reader.U16(count)) {
        return reject("fewer than 8 bytes");
    }
    if (AsText(magic) != kUbershaderPackMagic) {
        return reject("not a SUB0 file");
    }
    if (version != kUbershaderPackVersion) {
        return reject("unknown version");
    }
    // The table size is computed in 64 bits, so even the largest count cannot overflow.
    const std::uint64_t tableSize = std::uint64_t{kUbershaderPackEntrySize} * count;
    if (!reader.Fits(tableSize)) {
        return reject("offset table runs past the end of the file");
    }
    const std::uint64_t tableEnd = kUbershaderPackHeaderSize + tableSize;
    std::vector<ByteSpan> views;
    views.reserve(count);
    for (std::uint16_t i = 0; i < count; ++i) {
        std::uint32_t offset = 0;
        std::uint32_t size = 0;
        reader.U32(offset);
        reader.U32(size);
        // Each blob must start at or after the end of the table and end within the file. Zero
        // sizes pass, and overlap between blobs is not checked.
        if (offset < tableEnd || std::uint64_t{offset} + size > pack.size()) {
            return reject("a blob lies outside the file");
        }
        views.push_back(pack.subspan(offset, size));
    }
    blobs = std::move(views);
    error.clear();
    return true;
}
