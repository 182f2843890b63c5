// Randomly damaged packs, compact tracks and SLZ1 forms: every reader must
// come back with a result, never crash or hang, and never allocate more than
// the damaged input can justify. Seeds are fixed, so a failure repeats.
#include "runtime/AssetPack.h"

#include "core/CompactTrack.h"
#include "core/Lznt1.h"
#include "core/PackExecutable.h"
#include "core/Slz1.h"

#include "support/AllocationProbe.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <vector>

namespace fs = std::filesystem;
using testing_support::AllocationProbe;
using testing_support::ReadFile;
using testing_support::TempFolder;
using testing_support::WriteFile;

namespace {

// The most bytes an LZNT1 stream of `size` bytes can stand for: every chunk
// of at least 3 bytes may stand for 4096.
std::size_t MostDecodedFrom(std::size_t size) { return (size / 3 + 1) * kLznt1ChunkSize; }

class Damager {
public:
    explicit Damager(unsigned seed) : rng_(seed) {}

    std::size_t Below(std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(rng_() % n); }

    // One of several kinds of damage, half the time at one of the `hot`
    // places, where sizes, counts and offsets are stored.
    std::string Damage(std::string bytes, const std::vector<std::size_t>& hot) {
        const int kind = static_cast<int>(Below(6));
        std::size_t at = Below(bytes.size());
        if (Below(2) == 0 && !hot.empty()) {
            at = hot[Below(hot.size())];
        }
        switch (kind) {
        case 0:  // flip a few bits
            for (std::size_t i = 1 + Below(4); i > 0 && !bytes.empty(); --i) {
                bytes[Below(bytes.size())] ^= static_cast<char>(1u << Below(8));
            }
            break;
        case 1:  // cut the end off
            bytes.resize(Below(bytes.size() + 1));
            break;
        case 2:  // an extreme 8-byte value where a size or offset may be
            if (at + 8 <= bytes.size()) {
                const std::uint64_t values[] = {0, 1, 0xFFFFFFFFu, 0x7FFFFFFFFFFFFFFFull, ~0ull, bytes.size(),
                                                bytes.size() - 1};
                const std::uint64_t v = values[Below(std::size(values))];
                for (int i = 0; i < 8; ++i) {
                    bytes[at + i] = static_cast<char>(v >> (8 * i));
                }
            }
            break;
        case 3:  // an extreme 4-byte value
            if (at + 4 <= bytes.size()) {
                const std::uint32_t choices[] = {0xFFFFFFFFu, 0, 1, static_cast<std::uint32_t>(rng_()),
                                                 static_cast<std::uint32_t>(Below(1u << 20))};
                const std::uint32_t v = choices[Below(std::size(choices))];
                for (int i = 0; i < 4; ++i) {
                    bytes[at + i] = static_cast<char>(v >> (8 * i));
                }
            }
            break;
        case 4:  // random bytes over a stretch
            for (std::size_t i = at; i < std::min(bytes.size(), at + 1 + Below(32)); ++i) {
                bytes[i] = static_cast<char>(rng_());
            }
            break;
        default:  // garbage appended
            for (std::size_t i = Below(64); i > 0; --i) {
                bytes += static_cast<char>(rng_());
            }
            break;
        }
        return bytes;
    }

private:
    std::mt19937 rng_;
};

std::string Random(std::size_t size, unsigned seed) {
    std::mt19937 rng(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) {
        c = static_cast<char>(rng() % 7 == 0 ? rng() : 'a' + rng() % 4);
    }
    return bytes;
}

TEST(FormatFuzz, DamagedPacksNeverCrashOrOverAllocate) {
    TempFolder dir;
    WriteFile(dir / "player.exe", "MZ" + std::string(200, 'x'));
    WriteFile(dir / "a.bin", Random(5000, 1));                // compresses
    WriteFile(dir / "b.bin", std::string(9000, '\0'));        // compresses a lot
    WriteFile(dir / "c.txt", "short");                        // stays raw
    WriteFile(dir / "d.bin", Random(300, 2));
    ASSERT_TRUE(PackExecutable(PathToUtf8(dir / "player.exe"), PathToUtf8(dir / "demo.exe"), "",
                               {{PathToUtf8(dir / "a.bin"), "assets/a.bin"},
                                {PathToUtf8(dir / "b.bin"), "assets/b.bin"},
                                {PathToUtf8(dir / "c.txt"), "c.txt"},
                                {PathToUtf8(dir / "d.bin"), "assets\\d.bin"}},
                               false));
    const std::string pack = ReadFile(dir / "demo.exe");
    // Hot places: every field of the index and trailer, and the SLZ1 header
    // fields of every entry.
    std::vector<std::size_t> hot;
    AssetPack intact(dir / "demo.exe");
    ASSERT_TRUE(intact.Detect());
    std::size_t indexStart = pack.size();
    for (const auto& [name, entry] : intact.index()) {
        for (std::size_t field = 0; field < 12; field += 4) {
            hot.push_back(entry.offset + field);
        }
        indexStart = std::min<std::size_t>(indexStart, entry.offset + entry.storedSize);
    }
    for (std::size_t at = indexStart; at < pack.size(); ++at) {
        hot.push_back(at);
    }

    Damager damager(20240501);
    const fs::path damagedPath = dir / "damaged.exe";
    for (int i = 0; i < 2500; ++i) {
        const std::string damaged = damager.Damage(pack, hot);
        WriteFile(damagedPath, damaged);
        AssetPack reader(damagedPath);
        AllocationProbe probe;
        if (reader.Detect()) {
            for (const auto& [name, entry] : reader.index()) {
                reader.Read(name);
            }
        }
        for (const char* name : {"assets/a.bin", "assets/b.bin", "c.txt", "assets/d.bin"}) {
            reader.Read(name);
        }
        ASSERT_LE(probe.largest(), std::max(damaged.size(), MostDecodedFrom(damaged.size())) + 4096) << "case " << i;
    }
}

TEST(FormatFuzz, DamagedTracksNeverCrashOrOverAllocate) {
    Project project;
    project.scenes.resize(3);
    project.track.rows.resize(40);
    for (std::size_t i = 0; i < project.track.rows.size(); ++i) {
        project.track.rows[i].id = static_cast<int>(i);
        project.track.rows[i].transStem = i % 3 ? "crossfade" : "";
    }
    MicroModuleTable modules;
    modules.sceneModuleIds = {0, 1, 2};
    modules.postFxModuleIds = {{3, 4}, {}, {5}};
    ByteVector tkr3;
    WriteCompactTrack(project, modules, tkr3);
    const std::string original(AsText(tkr3));
    std::string tkr2 = "TKR2" + original.substr(4, 6) + original.substr(original.size() - 40 * 9);

    Damager damager(7);
    for (int i = 0; i < 4000; ++i) {
        const std::string& base = i % 4 == 0 ? tkr2 : original;
        const std::string damaged = damager.Damage(base, {4, 6, 8, 10, 12, 13, 26, 28, 30, 32});
        Track track;
        CompactTrackExtras extras;
        std::string error;
        AllocationProbe probe;
        const bool accepted = LoadCompactTrack(AsBytes(damaged), track, &extras, error);
        EXPECT_EQ(accepted, error.empty());
        // Each accepted event stands on 9 bytes, each scene record on 4.
        ASSERT_LE(probe.largest(), 16 * damaged.size() + 1024) << "case " << i;
    }
}

TEST(FormatFuzz, DamagedSlz1FormsAndStreamsNeverCrashOrOverAllocate) {
    ByteVector form;
    ASSERT_TRUE(CompressSlz1(AsBytes(Random(20000, 3) + std::string(5000, 'z')), form));
    const std::string original(AsText(form));

    Damager damager(99);
    ByteVector output(64 * 1024);
    for (int i = 0; i < 4000; ++i) {
        const std::string damaged = damager.Damage(original, {0, 4, 8, 12, 13, 14});
        ByteVector decoded;
        AllocationProbe probe;
        const Slz1Decode result = DecodeSlz1(AsBytes(damaged), decoded);
        ASSERT_LE(probe.largest(), MostDecodedFrom(damaged.size()) + 1024) << "case " << i;
        if (result != Slz1Decode::Decoded) {
            EXPECT_TRUE(decoded.empty());
        }
        // The raw decoder on the damaged stream alone, into a fixed buffer.
        const ByteSpan stream = AsBytes(damaged).subspan(std::min<std::size_t>(12, damaged.size()));
        const Lznt1DecodeResult raw = Lznt1Decompress(stream, output);
        EXPECT_LE(raw.size, output.size());
    }
}

}  // namespace
