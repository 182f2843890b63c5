// ByteIo.h: byte buffers and little-endian field access for the binary
// formats (pack index and trailer, SLZ1 header, compact track).
//
// ByteReader never reads past its span: every read reports whether the field
// fit, so a format reader checks each size against what the data can hold
// before it trusts it. Nothing here allocates on behalf of a caller.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

using ByteVector = std::vector<std::uint8_t>;
using ByteSpan = std::span<const std::uint8_t>;

inline ByteSpan AsBytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

inline std::string_view AsText(ByteSpan bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// [SECTION] Writing -----------------------------------------------------------------

inline void PutU8(ByteVector& out, std::uint8_t value) { out.push_back(value); }

inline void PutU16(ByteVector& out, std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

inline void PutU32(ByteVector& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

inline void PutU64(ByteVector& out, std::uint64_t value) {
    for (int shift = 0; shift < 64; shift += 8) {
        out.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

// Through resize and memcpy rather than a range insert: GCC 12 reports
// false overflows for inlined range inserts into a byte vector.
inline void PutBytes(ByteVector& out, ByteSpan bytes) {
    if (bytes.empty()) {
        return;
    }
    const std::size_t at = out.size();
    out.resize(at + bytes.size());
    std::memcpy(out.data() + at, bytes.data(), bytes.size());
}

// [SECTION] Reading -----------------------------------------------------------------

inline std::uint16_t LoadU16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

inline std::uint32_t LoadU32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

inline std::uint64_t LoadU64(const std::uint8_t* p) {
    return static_cast<std::uint64_t>(LoadU32(p)) | (static_cast<std::uint64_t>(LoadU32(p + 4)) << 32);
}

// Sequential reader over a span. A read that does not fit returns false and
// leaves the position where it was.
class ByteReader {
public:
    explicit ByteReader(ByteSpan bytes, std::size_t position = 0)
        : bytes_(bytes), position_(position <= bytes.size() ? position : bytes.size()) {}

    std::size_t position() const { return position_; }
    std::size_t remaining() const { return bytes_.size() - position_; }
    bool Fits(std::uint64_t count) const { return count <= remaining(); }

    bool U8(std::uint8_t& value) { return Read(1, [&](const std::uint8_t* p) { value = p[0]; }); }
    bool U16(std::uint16_t& value) { return Read(2, [&](const std::uint8_t* p) { value = LoadU16(p); }); }
    bool U32(std::uint32_t& value) { return Read(4, [&](const std::uint8_t* p) { value = LoadU32(p); }); }
    bool U64(std::uint64_t& value) { return Read(8, [&](const std::uint8_t* p) { value = LoadU64(p); }); }

    // The next `count` bytes, or false when fewer remain.
    bool Bytes(std::uint64_t count, ByteSpan& value) {
        if (!Fits(count)) {
            return false;
        }
        value = bytes_.subspan(position_, static_cast<std::size_t>(count));
        position_ += static_cast<std::size_t>(count);
        return true;
    }

private:
    template <typename Take>
    bool Read(std::size_t count, Take take) {
        if (!Fits(count)) {
            return false;
        }
        take(bytes_.data() + position_);
        position_ += count;
        return true;
    }

    ByteSpan bytes_;
    std::size_t position_;
};
