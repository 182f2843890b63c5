// Lznt1.h: our own LZNT1 codec, the chunked LZ77 format of Windows' native
// compression library.
//
// The Linux side of the platform compression service (platform/Compression.h)
// runs on it; everything else reaches compression through that service. The
// decoder accepts any well-formed stream, whoever wrote it; the encoder
// writes streams the Windows decoder reads. No other format is handled here.
#pragma once

#include "core/ByteIo.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

// Uncompressed bytes one chunk stands for.
inline constexpr std::size_t kLznt1ChunkSize = 4096;

// Largest stream Lznt1Compress writes for `size` input bytes: every chunk
// stored with its 2-byte header.
constexpr std::size_t Lznt1MaxCompressedSize(std::size_t size) {
    return size + 2 * ((size + kLznt1ChunkSize - 1) / kLznt1ChunkSize);
}

// Compresses `input` into a fresh stream of 4096-byte chunks, searching for
// the shortest encoding of each chunk. A chunk that does not shrink is stored
// as it is, as the format allows. No end marker is written. Never fails.
void Lznt1Compress(ByteSpan input, ByteVector& stream);

enum class Lznt1Status {
    Ok,
    Corrupt,          // the stream breaks the format (the decoded prefix is meaningless)
    OutputTooSmall,   // the stream holds more bytes than `output` can take
};

struct Lznt1DecodeResult {
    Lznt1Status status = Lznt1Status::Corrupt;
    std::size_t size = 0;  // bytes written to `output` (meaningful when Ok)
};

// Decodes `stream` into `output`. The stream ends at its last byte or at a
// zero chunk header. A chunk that is not the last and decodes to fewer than
// 4096 bytes is followed by zeros up to its 4096 (each chunk stands for one
// 4096-byte block of the output).
Lznt1DecodeResult Lznt1Decompress(ByteSpan stream, std::span<std::uint8_t> output);

// The most bytes `stream` can decode to, found from its chunk headers alone
// (no decoding). nullopt when the chunk structure itself is broken: a
// truncated header or chunk, or a header without the format's signature.
// Callers use it to refuse a stated size the stream cannot hold before they
// allocate for it.
std::optional<std::uint64_t> Lznt1DecodedSizeBound(ByteSpan stream);
