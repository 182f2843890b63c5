// Slz1.h: the SLZ1 form of a pack entry, an LZNT1 stream behind a 12-byte
// header ("SLZ1", u32 uncompressed size, u32 stream size; little-endian).
//
// Used by the pack writer (core/PackExecutable.h) and the pack reader
// (runtime/AssetPack.h). Compression goes through the platform service
// (platform/Compression.h); this file adds the framing and the checks.
#pragma once

#include "core/ByteIo.h"

#include <cstddef>
#include <string>

inline constexpr std::size_t kSlz1HeaderSize = 12;
// Smaller inputs are never worth the header.
inline constexpr std::size_t kSlz1MinimumInput = 256;

// Makes the SLZ1 form of `bytes`. Returns false, leaving `form` unspecified,
// when the input is under 256 bytes or over 4 GiB - 1, when the compression
// service fails, or when the form would not be smaller than the input. Never
// an error for the caller: the bytes are then stored as they are.
bool CompressSlz1(ByteSpan bytes, ByteVector& form);

// Whether stored bytes are in SLZ1 form: at least 12 bytes, the magic, both
// sizes non-zero and 12 + stream size equal to the stored size. Stored bytes
// that merely begin with "SLZ1" are not.
bool IsSlz1Form(ByteSpan stored);

enum class Slz1Decode {
    NotSlz1,  // not in SLZ1 form: the stored bytes are the file
    Decoded,  // `decoded` holds the file
    Failed,   // in SLZ1 form but undecodable: the file is lost, never the stored bytes
};

// Decodes stored bytes in SLZ1 form. The stated size is checked against the
// most the stream can decode to before anything is allocated, and decoding
// must give exactly the stated size. On Failed, `error` (when given) says why
// and `decoded` is empty.
Slz1Decode DecodeSlz1(ByteSpan stored, ByteVector& decoded, std::string* error = nullptr);
