// CompactTrack.cpp: the compact track writer and reader.
//
// Layout of "TKR3" (little-endian, no padding):
//   0 "TKR3" | 4 u16 tempo x 256 | 6 u16 length | 8 u16 events N | 10 u16 scenes G
//   12 u8 transition slots (6) | 13 u8 display: aspect << 4 | resolution
//   14 6 x u16 transition modules | G x (u16 scene module, u16 P, P x u16 post modules)
//   N x event: i16 row, u16 scene, u8 transition, u8 flags, u8 duration x 16,
//              i8 offset x 16, u8 music
// "TKR2" is the first 10 bytes (magic "TKR2") followed by the N events.
#include "core/CompactTrack.h"

#include "core/Transitions.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

namespace {

constexpr std::string_view kMagic3 = "TKR3";
constexpr std::string_view kMagic2 = "TKR2";
constexpr std::size_t kEventSize = 9;
constexpr std::size_t kShortHeaderSize = 10;     // magic, tempo, length, event count
// These are the bytes before the scene records: the 14-byte header plus one u16 transition module
// per slot.
constexpr std::size_t kTkr3FixedSize = 14 + 2 * kTransitionCount;
// This byte is written for a stem without an index. The reader turns any byte at or above
// kTransitionCount into an empty stem.
constexpr std::uint8_t kNoTransition = 255;
// This byte is written for a negative music value. Read back as int8, it becomes -1.
constexpr std::uint8_t kNoMusic = 0xFF;
constexpr std::uint8_t kStopFlag = 0x01;
// Resolution codes at or above this value are read back as 0.
constexpr int kResolutionsInUse = 10;

// `value` truncated toward zero and clamped to [lo, hi]; NaN gives 0 clamped.
template <typename T>
T ClampTruncate(double value, double lo, double hi) {
    if (std::isnan(value)) {
        value = 0.0;
    }
    return static_cast<T>(std::trunc(std::clamp(value, lo, hi)));
}

// Counts above 65535 are written as 65535, and the writer then emits only that many items.
std::uint16_t ClampCount(std::size_t count) {
    return static_cast<std::uint16_t>(std::min<std::size_t>(count, 0xFFFF));
}

void WriteEvent(const TrackEntry& entry, ByteVector& out) {
    const auto row = static_cast<std::int16_t>(std::clamp(entry.id, -32768, 32767));
    PutU16(out, static_cast<std::uint16_t>(row));
    // A negative scene becomes 0xFFFF, which the reader's int16 cast returns as -1. Larger values
    // are capped at 32767 so they stay positive when read back.
    PutU16(out, entry.scene < 0 ? 0xFFFF : static_cast<std::uint16_t>(std::min(entry.scene, 32767)));
    const int transition = TransitionIndex(entry.transStem);
    PutU8(out, transition < 0 ? kNoTransition : static_cast<std::uint8_t>(transition));
    PutU8(out, entry.stop ? kStopFlag : 0);
    // Duration is stored in sixteenths, truncated and clamped to 0..255. For example, 2.3 gives
    // 36.8, stored as 36 and read back as 2.25.
    PutU8(out, ClampTruncate<std::uint8_t>(double{entry.dur} * 16.0, 0.0, 255.0));
    // Offset is stored in signed sixteenths, so it covers -8 to 7.9375. For example, -0.5 is
    // stored as -8.
    const auto offset = ClampTruncate<std::int8_t>(double{entry.offset} * 16.0, -128.0, 127.0);
    PutU8(out, static_cast<std::uint8_t>(offset));
    // The cap at 127 keeps the int8 read-back non-negative for any non-negative music value.
    PutU8(out, entry.music < 0 ? kNoMusic : static_cast<std::uint8_t>(std::min(entry.music, 127)));
}

// `p` must point at kEventSize readable bytes; LoadCompactTrack checks this before calling.
TrackEntry ReadEvent(const std::uint8_t* p) {
    TrackEntry entry;
    entry.id = static_cast<std::int16_t>(LoadU16(p));
    entry.scene = static_cast<std::int16_t>(LoadU16(p + 2));
    const std::uint8_t transition = p[4];
    entry.transStem = transition < kTransitionCount ? std::string(kTransitionNames[transition]) : std::string();
    entry.stop = (p[5] & kStopFlag) != 0;
    entry.dur = static_cast<float>(p[6]) / 16.0f;
    entry.offset = static_cast<float>(static_cast<std::int8_t>(p[7])) / 16.0f;
    entry.music = static_cast<std::int8_t>(p[8]);
    // These fields are not stored in the format, so they get fixed values.
    entry.oneshot = -1;
    entry.fullEntry = false;
    return entry;
}

}  // namespace

// Writes TKR3 and returns true on every path.
bool WriteCompactTrack(const Project& project, const MicroModuleTable& modules, ByteVector& out) {
    const Track& track = project.track;
    const std::uint16_t events = ClampCount(track.rows.size());
    const std::uint16_t scenes = ClampCount(project.scenes.size());

    out.clear();
    // The reservation counts four bytes per scene and leaves out post lists, so it is only a size
    // hint.
    out.reserve(kTkr3FixedSize + 4 * std::size_t{scenes} + kEventSize * events);
    PutBytes(out, AsBytes(kMagic3));
    PutU16(out, ClampTruncate<std::uint16_t>(double{track.bpm} * 256.0, 0.0, 65535.0));
    PutU16(out, static_cast<std::uint16_t>(std::clamp(track.len, 0, 65535)));
    PutU16(out, events);
    PutU16(out, scenes);
    // This slot count byte must be at least kTransitionCount, or the loader refuses the file.
    PutU8(out, kTransitionCount);
    // Aspect goes in bits 4-5 and resolution in bits 0-3, with higher bits masked off. For
    // example, aspect 1 and resolution 3 give 0x13.
    PutU8(out, static_cast<std::uint8_t>(((project.renderAspect & 0x3) << 4) |
                                         (project.fullscreenRenderResolution & 0xF)));
    for (const std::uint16_t module : modules.transitionModuleIds) {
        PutU16(out, module);
    }
    for (std::size_t i = 0; i < scenes; ++i) {
        // Scenes past the module tables get kNoModule and an empty post list.
        PutU16(out, i < modules.sceneModuleIds.size() ? modules.sceneModuleIds[i] : kNoModule);
        const std::size_t postCount =
            i < modules.postFxModuleIds.size() ? std::min<std::size_t>(modules.postFxModuleIds[i].size(), 0xFFFF) : 0;
        PutU16(out, static_cast<std::uint16_t>(postCount));
        for (std::size_t k = 0; k < postCount; ++k) {
            PutU16(out, modules.postFxModuleIds[i][k]);
        }
    }
    // Only the first `events` rows are written, matching the clamped count in the header.
    for (std::size_t i = 0; i < events; ++i) {
        WriteEvent(track.rows[i], out);
    }
    return true;
}

// Every rejection returns before `track` or `extras` is touched. A TKR2 file fills `extras` with
// default-constructed values, and success clears `error`.
bool LoadCompactTrack(ByteSpan bytes, Track& track, CompactTrackExtras* extras, std::string& error) {
    auto reject = [&](const char* why) {
        error = std::string("compact track: ") + why;
        return false;
    };
    // Both formats share these first 10 bytes.
    if (bytes.size() < kShortHeaderSize) {
        return reject("fewer than 10 bytes");
    }
    const std::string_view magic = AsText(bytes.first(4));
    if (magic != kMagic3 && magic != kMagic2) {
        return reject("not a TKR2 or TKR3 file");
    }
    const std::uint16_t tempo = LoadU16(bytes.data() + 4);
    const std::uint16_t length = LoadU16(bytes.data() + 6);
    const std::uint16_t events = LoadU16(bytes.data() + 8);

    CompactTrackExtras read;
    // TKR2 events start right after the short header. TKR3 moves the reader past its transition
    // modules.
    ByteReader reader(bytes, kShortHeaderSize);
    if (magic == kMagic3) {
        if (bytes.size() < 14 || bytes[12] < kTransitionCount) {
            return reject("TKR3 header cut short or fewer than six transition slots");
        }
        if (bytes.size() < kTkr3FixedSize) {
            return reject("TKR3 transition modules cut short");
        }
        const std::uint16_t scenes = LoadU16(bytes.data() + 10);
        const std::uint8_t display = bytes[13];
        read.renderAspect = static_cast<std::uint8_t>((display >> 4) & 0x3);
        const std::uint8_t resolution = display & 0xF;
        // Codes 10 to 15 come back as 0.
        read.fullscreenRenderResolution = resolution < kResolutionsInUse ? resolution : 0;
        for (int i = 0; i < kTransitionCount; ++i) {
            read.transitionModuleIds[i] = LoadU16(bytes.data() + 14 + 2 * i);
        }
        reader = ByteReader(bytes, kTkr3FixedSize);
        // Each scene record takes at least 4 bytes: refuse a count the data
        // cannot hold before reserving for it.
        if (!reader.Fits(std::uint64_t{scenes} * 4)) {
            return reject("scene records run past the end");
        }
        read.sceneCount = scenes;
        read.sceneModuleIds.reserve(scenes);
        read.postModuleIds.reserve(scenes);
        for (std::uint16_t i = 0; i < scenes; ++i) {
            std::uint16_t module = 0;
            std::uint16_t posts = 0;
            // The module id, the post count and all its ids must fit before the vector is sized,
            // so a huge `posts` value cannot cause a large allocation.
            if (!reader.U16(module) || !reader.U16(posts) || !reader.Fits(std::uint64_t{posts} * 2)) {
                return reject("scene records run past the end");
            }
            std::vector<std::uint16_t> postModules(posts);
            for (std::uint16_t& post : postModules) {
                // Return values are ignored because the Fits check above has already guaranteed
                // these bytes.
                reader.U16(post);
            }
            read.sceneModuleIds.push_back(module);
            read.postModuleIds.push_back(std::move(postModules));
        }
    }
    ByteSpan records;
    // The product is computed in 64 bits, and all N records must be present.
    if (!reader.Bytes(std::uint64_t{events} * kEventSize, records)) {
        return reject("event records run past the end");
    }

    Track loaded;
    loaded.name = "CompactTrack";
    // Tempo is stored in 256ths of a beat per minute: 30720/256 = 120.
    loaded.bpm = static_cast<float>(tempo) / 256.0f;
    loaded.len = length;
    loaded.currentRow = 0;
    // The playback position is reset: row 0, with no row played yet.
    loaded.lastRow = -1;
    loaded.rows.reserve(events);
    for (std::size_t i = 0; i < events; ++i) {
        loaded.rows.push_back(ReadEvent(records.data() + i * kEventSize));
    }
    track = std::move(loaded);
    if (extras) {
        *extras = std::move(read);
    }
    error.clear();
    return true;
}
