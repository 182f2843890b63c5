// The ubershader pack's reader: what it accepts, what it refuses, and damaged
// packs that must never crash it or make it allocate beyond the file. The
// byte layout of written packs is checked with the build's writer.
#include "core/UbershaderPack.h"

#include "support/AllocationProbe.h"

#include <gtest/gtest.h>

#include <array>
#include <random>

using testing_support::AllocationProbe;

namespace {

// Byte i is seed + 7i modulo 256; for example, seed 1 gives 1, 8, 15 and so on. Blobs with
// different seeds therefore differ, and mixing up their order shows.
ByteVector Blob(std::size_t size, std::uint8_t seed) {
    ByteVector blob(size);
    for (std::size_t i = 0; i < size; ++i) {
        blob[i] = static_cast<std::uint8_t>(seed + i * 7);
    }
    return blob;
}

// A failed encode is recorded as a test failure, but the pack is still returned.
ByteVector Encode(const std::vector<ByteVector>& blobs) {
    ByteVector pack;
    std::string error;
    EXPECT_TRUE(EncodeUbershaderPack(blobs, pack, error)) << error;
    return pack;
}

// Writes `value` little-endian starting at `at`, so 0x01020304 becomes 04 03 02 01. There is no
// bounds check, so callers keep at + 4 within the buffer.
void PutU32At(ByteVector& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

TEST(UbershaderPack, ReadsBackEveryBlobInOrder) {
    const std::vector<ByteVector> blobs = {Blob(100, 1), Blob(0, 2), Blob(50, 3)};
    const ByteVector pack = Encode(blobs);
    std::vector<ByteSpan> read;
    std::string error = "stale";
    ASSERT_TRUE(ReadUbershaderPack(pack, read, error)) << error;
    EXPECT_TRUE(error.empty());
    ASSERT_EQ(read.size(), blobs.size());
    for (std::size_t i = 0; i < blobs.size(); ++i) {
        EXPECT_EQ(ByteVector(read[i].begin(), read[i].end()), blobs[i]) << "blob " << i;
    }
}

TEST(UbershaderPack, RefusesPacksThatDoNotHoldWhatTheyClaim) {
    // The table holds one 8-byte entry per blob, entry 1's offset at byte 16 and its size at byte
    // 20. Setting that size to 7 moves the blob's end from 40 to 41, one byte past the file.
    const ByteVector good = Encode({Blob(10, 1), Blob(6, 2)});  // table ends at 24, file is 40 bytes
    struct Case {
        const char* what;
        void (*damage)(ByteVector&);
    };
    const Case cases[] = {
        {"shorter than a header", [](ByteVector& p) { p.resize(7); }},
        {"another magic", [](ByteVector& p) { p[3] = '1'; }},
        {"another version", [](ByteVector& p) { p[4] = 2; }},
        {"count beyond the table's room", [](ByteVector& p) { p[6] = 5; }},
        {"table cut short", [](ByteVector& p) { p.resize(20); }},
        {"blob past the end", [](ByteVector& p) { PutU32At(p, 20, 7); }},
        {"offset near 4 GiB", [](ByteVector& p) { PutU32At(p, 16, 0xFFFFFFF0u); }},
        {"size near 4 GiB", [](ByteVector& p) { PutU32At(p, 20, 0xFFFFFFF0u); }},
        {"blob inside the table", [](ByteVector& p) { PutU32At(p, 8, 4); }},
    };
    for (const Case& c : cases) {
        ByteVector pack = good;
        c.damage(pack);
        // The list starts with one span so that a refused read can be seen to leave it unchanged.
        std::vector<ByteSpan> read = {ByteSpan(good)};
        std::string error;
        EXPECT_FALSE(ReadUbershaderPack(pack, read, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        EXPECT_EQ(read.size(), 1u) << c.what << ": the caller's list is left alone";
    }
}

TEST(UbershaderPack, RefusesToEncodeMoreBlobsThanTheCountCanSay) {
    ByteVector pack = {1, 2, 3};
    std::string error;
    // 65536 is one more than the count can hold, so the encode is refused and the output keeps its
    // earlier bytes.
    EXPECT_FALSE(EncodeUbershaderPack(std::vector<ByteVector>(65536), pack, error));
    EXPECT_EQ(error, "ubershader.bin holds at most 65535 shader modules; 65536 were given.");
    EXPECT_EQ(pack, (ByteVector{1, 2, 3}));

    ASSERT_TRUE(EncodeUbershaderPack(std::vector<ByteVector>(65535), pack, error));
    // The blobs are empty, so the pack is only the header and the table: 8 + 8 × 65535 = 524288
    // bytes.
    EXPECT_EQ(pack.size(), 8u + 8u * 65535u);
    std::vector<ByteSpan> read;
    ASSERT_TRUE(ReadUbershaderPack(pack, read, error)) << error;
    EXPECT_EQ(read.size(), 65535u);
}

TEST(UbershaderPack, DamagedPacksNeverCrashOrOverAllocate) {
    const ByteVector original = Encode({Blob(300, 1), Blob(0, 2), Blob(1200, 3), Blob(40, 4)});
    std::mt19937 rng(20240611);
    // Returns 0 when n is 0, so drawing an index for an empty pack does not divide by zero.
    const auto below = [&](std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(rng() % n); };
    for (int i = 0; i < 3000; ++i) {
        ByteVector pack = original;
        switch (below(4)) {
        case 0:  // cut the end off
            pack.resize(below(pack.size() + 1));
            break;
        case 1:  // an extreme value in the count or the table
            // 4 + 4k for k from 0 to 8 covers bytes 4 to 39: the header word at 4 and all eight
            // words of the four-entry table.
            PutU32At(pack, 4 + 4 * below(9), std::array<std::uint32_t, 4>{0xFFFFFFFFu, 0xFFFF0001u, 0, 1}[below(4)]);
            break;
        case 2:  // random bytes in the header or the table
            for (std::size_t n = 1 + below(6); n > 0; --n) {
                // Index 40 is where the table ends, and the data after it keeps every index in
                // bounds.
                pack[below(40)] = static_cast<std::uint8_t>(rng());
            }
            break;
        default:  // flipped bits anywhere
            for (std::size_t n = 1 + below(4); n > 0; --n) {
                pack[below(pack.size())] ^= static_cast<std::uint8_t>(1u << below(8));
            }
            break;
        }
        std::vector<ByteSpan> read;
        std::string error;
        // The probe records the largest allocation made while it lives, and that includes the
        // reader's allocations.
        AllocationProbe probe;
        // Every span of an accepted pack must start after the 8-byte header and end inside the
        // buffer.
        if (ReadUbershaderPack(pack, read, error)) {
            for (const ByteSpan& blob : read) {
                ASSERT_GE(blob.data(), pack.data() + 8) << "case " << i;
                ASSERT_LE(blob.data() + blob.size(), pack.data() + pack.size()) << "case " << i;
            }
        }
        // One view (16 bytes) per 8-byte table entry the file really holds.
        ASSERT_LE(probe.largest(), 2 * pack.size() + 64) << "case " << i;
    }
}

}  // namespace
