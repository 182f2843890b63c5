// UbershaderPack.h: "ubershader.bin", the micro build's shader pack: one
// compiled pixel shader per module, in module-id order.
//
//   "SUB0" | u16 version 1 | u16 N | N x (u32 offset, u32 size) | blobs back to back
//
// All integers little-endian, no padding; offsets count from the file's start.
// The build pipeline encodes it, the micro player (and tests) read it. It
// knows nothing of shaders: a blob is opaque bytes.
#pragma once

#include "core/ByteIo.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::string_view kUbershaderPackMagic = "SUB0";
inline constexpr std::uint16_t kUbershaderPackVersion = 1;
inline constexpr std::size_t kUbershaderPackHeaderSize = 8;
inline constexpr std::size_t kUbershaderPackEntrySize = 8;
// The count field is 16 bits wide; 0xFFFF is the most a pack can describe.
inline constexpr std::size_t kUbershaderPackMaxBlobs = 0xFFFF;

// The pack holding `blobs` in their order, entry i's offset being the length
// of what precedes blob i. Returns false, leaving `out` unchanged and setting
// `error`, when the blobs do not fit the format: more than 65535 of them, or
// a file longer than 32-bit offsets can address. Never drops a blob.
bool EncodeUbershaderPack(const std::vector<ByteVector>& blobs, ByteVector& out, std::string& error);

// Reads a pack. On success `blobs` holds one view per entry, in entry order,
// into `pack` (which must outlive them). Rejected, with `blobs` unchanged and
// `error` set: fewer than 8 bytes, another magic or version, a table that
// runs past the end, or an entry whose blob does not lie wholly after the
// table and inside the file. The entry count is checked against the file's
// length before anything is allocated for it. Bytes no entry covers are ignored.
bool ReadUbershaderPack(ByteSpan pack, std::vector<ByteSpan>& blobs, std::string& error);
