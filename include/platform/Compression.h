// Compression.h: the OS's LZNT1 compression service, as the SLZ1 pack
// entries use it.
//
// Windows: ntdll's RtlCompressBuffer / RtlDecompressBuffer, looked up at each
// call (ntdll may lack them; that is an ordinary failure). POSIX: our own
// codec (core/Lznt1.h), which writes and reads the same streams. Only LZNT1
// with 4096-byte chunks is offered; the SLZ1 framing is core/Slz1.h's job.
#pragma once

#include "core/ByteIo.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace platform {

// Compresses `input` into one LZNT1 stream with the most thorough engine the
// OS has. Returns true with `stream` holding the stream. Returns false (the
// service missing, a failing call; `stream` then unspecified) with `error`,
// when given, naming the failing call and its status in hex. Inputs above
// 4 GiB - 1 bytes are refused.
bool CompressLznt1(ByteSpan input, ByteVector& stream, std::string* error = nullptr);

// Decodes the LZNT1 `stream` into `output`. Returns true only when the whole
// stream decoded and fit; `decodedSize` is then the number of bytes written.
// On false, `output` holds no meaningful bytes and `error` (when given) says
// why. Callers size `output` from a size they have checked against the
// stream (Lznt1DecodedSizeBound) before they allocate it.
bool DecompressLznt1(ByteSpan stream, std::span<std::uint8_t> output, std::size_t& decodedSize,
                     std::string* error = nullptr);

}  // namespace platform
