// StandinDecoder.h: the seam between the miniaudio stand-in and the library
// that decodes audio files for it.
//
// StandinEngine.cpp reads every sound through a DecodeStream. Builds with
// libsndfile get StandinDecoderSndfile.cpp (WAV, FLAC and MP3, from a file or
// from memory); builds without it get StandinDecoderUnavailable.cpp, whose
// every open fails. Streams deliver interleaved float frames at the data's own
// rate and channel count: no conversion happens here.
#pragma once

#include "miniaudio.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace miniaudio_standin {

struct StreamFormat {
    std::uint32_t channels = 0;
    std::uint32_t sampleRate = 0;
    std::uint64_t frames = 0;  // length of the data in frames
};

class DecodeStream {
public:
    virtual ~DecodeStream() = default;

    virtual const StreamFormat& Format() const = 0;

    // Decodes up to `frames` frames into `out` (frames x channels floats).
    // Returns how many were decoded: fewer than asked at the end of the data
    // or when the data turns out to be damaged.
    virtual std::uint64_t Read(float* out, std::uint64_t frames) = 0;

    // Moves to `frame` (at most the length). False when the data cannot be
    // positioned there.
    virtual bool Seek(std::uint64_t frame) = 0;
};

// Opens the file at `path` (UTF-8). MA_DOES_NOT_EXIST when nothing is there,
// MA_INVALID_FILE when it is no WAV, FLAC or MP3 file that decodes,
// MA_NOT_IMPLEMENTED when this build has no decoder.
ma_result OpenFileStream(const char* path, std::unique_ptr<DecodeStream>& stream);

// Opens the encoded file image at `data`, which must stay valid and unchanged
// for the stream's whole life (it is not copied). Results as OpenFileStream.
ma_result OpenMemoryStream(const void* data, std::size_t size, std::unique_ptr<DecodeStream>& stream);

}  // namespace miniaudio_standin
