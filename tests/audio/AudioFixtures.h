// AudioFixtures.h: small audio files made on the spot for the audio tests, a
// quiet tone written by libsndfile as WAV, FLAC, MP3 (its LAME encoder), Ogg
// Vorbis or Ogg Opus (a codec the player must refuse), at a chosen rate,
// channel count and length. MP3s carry LAME's header, so their length reads
// back exact.
#pragma once

#include "support/TempFolder.h"

#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace audio_fixtures {

enum class Container { Wav, Flac, Mp3, OggVorbis, OggOpus };

inline const char* Extension(Container container) {
    switch (container) {
        case Container::Wav: return ".wav";
        case Container::Flac: return ".flac";
        case Container::Mp3: return ".mp3";
        case Container::OggVorbis: return ".ogg";
        case Container::OggOpus: return ".opus";
    }
    return "";
}

inline int SndfileFormat(Container container) {
    switch (container) {
        case Container::Wav: return SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        case Container::Flac: return SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
        case Container::Mp3: return SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
        case Container::OggVorbis: return SF_FORMAT_OGG | SF_FORMAT_VORBIS;
        case Container::OggOpus: return SF_FORMAT_OGG | SF_FORMAT_OPUS;
    }
    return 0;
}

// Writes a tone of `frames` frames to `path`; false when libsndfile refuses.
inline bool WriteTone(const std::filesystem::path& path, Container container, int sampleRate, int channels,
                      std::int64_t frames) {
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = channels;
    info.format = SndfileFormat(container);
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) {
        return false;
    }
    std::vector<float> samples(static_cast<std::size_t>(frames * channels));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] = 0.25f * std::sin(static_cast<float>(i / channels) * 0.06f);
    }
    const sf_count_t written = sf_writef_float(file, samples.data(), frames);
    return sf_close(file) == 0 && written == frames;
}

// The sound of the file at `from` written again as `container` at `to`, a
// second at a time (libsndfile's Vorbis encoder crashes on long writes);
// false when libsndfile refuses either.
inline bool Transcode(const std::filesystem::path& from, const std::filesystem::path& to, Container container) {
    SF_INFO info{};
    SNDFILE* in = sf_open(from.c_str(), SFM_READ, &info);
    if (!in) {
        return false;
    }
    SF_INFO outInfo{};
    outInfo.samplerate = info.samplerate;
    outInfo.channels = info.channels;
    outInfo.format = SndfileFormat(container);
    SNDFILE* out = sf_open(to.c_str(), SFM_WRITE, &outInfo);
    bool ok = out != nullptr;
    std::vector<float> second(static_cast<std::size_t>(info.samplerate) * static_cast<std::size_t>(info.channels));
    while (ok) {
        const sf_count_t read = sf_readf_float(in, second.data(), info.samplerate);
        if (read <= 0) {
            break;
        }
        ok = sf_writef_float(out, second.data(), read) == read;
    }
    sf_close(in);
    return out != nullptr && sf_close(out) == 0 && ok;
}

// The tone as an encoded file image, written through `folder`.
inline std::string EncodeTone(const testing_support::TempFolder& folder, Container container, int sampleRate,
                              int channels, std::int64_t frames) {
    const auto path = folder / (std::string("encoded") + Extension(container));
    if (!WriteTone(path, container, sampleRate, channels, frames)) {
        return {};
    }
    return testing_support::ReadFile(path);
}

}  // namespace audio_fixtures
