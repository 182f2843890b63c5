// compression_posix.cpp: the LZNT1 compression service on POSIX hosts, over
// our own codec.
#include "platform/Compression.h"

#include "core/Lznt1.h"

#include <limits>

namespace platform {

bool CompressLznt1(ByteSpan input, ByteVector& stream, std::string* error) {
    // Inputs larger than a 32-bit size are refused. Past that check the call always succeeds,
    // since Lznt1Compress reports no failure.
    if (input.size() > std::numeric_limits<std::uint32_t>::max()) {
        if (error) {
            *error = "CompressLznt1: input of " + std::to_string(input.size()) + " bytes is too large";
        }
        return false;
    }
    Lznt1Compress(input, stream);
    return true;
}

// On success, decodedSize gets the number of bytes written; on failure, it is left unchanged. The
// message tells an output too small apart from a corrupt stream, and the latter gives the count
// decoded before the error.
bool DecompressLznt1(ByteSpan stream, std::span<std::uint8_t> output, std::size_t& decodedSize,
                     std::string* error) {
    const Lznt1DecodeResult result = Lznt1Decompress(stream, output);
    if (result.status == Lznt1Status::Ok) {
        decodedSize = result.size;
        return true;
    }
    if (error) {
        *error = result.status == Lznt1Status::OutputTooSmall
                     ? "DecompressLznt1: the stream holds more than " + std::to_string(output.size()) +
                           " bytes"
                     : "DecompressLznt1: the stream is corrupt after " + std::to_string(result.size) +
                           " decoded bytes";
    }
    return false;
}

}  // namespace platform
