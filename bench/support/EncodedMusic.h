// EncodedMusic.h: the benchmarks' music, the corpus' tone with noise (44.1 kHz
// stereo) encoded with libsndfile at its format's highest quality: MP3 at a
// constant 320 kbit/s, Ogg Vorbis at quality 10.
#pragma once

#include "support/Corpus.h"

#include <sndfile.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <string>

namespace bench_music {

enum class Format { Mp3, OggVorbis };

inline int SndfileFormat(Format format) {
    return format == Format::Mp3 ? (SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III) : (SF_FORMAT_OGG | SF_FORMAT_VORBIS);
}

// `seconds` of the tone as `format` at `path`; false when libsndfile cannot
// write it.
inline bool Encode(const std::filesystem::path& path, Format format, std::size_t seconds) {
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 2;
    info.format = SndfileFormat(format);
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) {
        return false;
    }
    if (format == Format::Mp3) {
        int constant = SF_BITRATE_MODE_CONSTANT;
        sf_command(file, SFC_SET_BITRATE_MODE, &constant, sizeof constant);
    }
    double highest = 0.0;
    sf_command(file, SFC_SET_COMPRESSION_LEVEL, &highest, sizeof highest);
    // Written a second at a time: libsndfile's Vorbis encoder takes no more
    // than some thousands of frames in one call (it crashed on ten seconds).
    const std::string pcm = bench_corpus::PcmAudio(seconds * 44100 * 4);
    const auto* samples = reinterpret_cast<const short*>(pcm.data());
    const sf_count_t frames = static_cast<sf_count_t>(pcm.size() / 4);
    bool written = true;
    for (sf_count_t at = 0; at < frames && written; at += 44100) {
        const sf_count_t count = std::min<sf_count_t>(44100, frames - at);
        written = sf_writef_short(file, samples + at * 2, count) == count;
    }
    return sf_close(file) == 0 && written;
}

// The tone as `format`, at least `size` bytes, at `path`: ten seconds encoded
// first tell about how many seconds that takes (a variable bit rate and the
// headers make it inexact), with a tenth more to spare.
inline bool EncodeAtLeast(const std::filesystem::path& path, Format format, std::size_t size) {
    constexpr std::size_t kProbeSeconds = 10;
    if (!Encode(path, format, kProbeSeconds)) {
        return false;
    }
    const std::size_t perSecond = std::max<std::size_t>(1, std::filesystem::file_size(path) / kProbeSeconds);
    return Encode(path, format, size / perSecond * 11 / 10 + 1) && std::filesystem::file_size(path) >= size;
}

}  // namespace bench_music
