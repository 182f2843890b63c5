// StandinDecoderSndfile.cpp: decoding for the miniaudio stand-in through
// Debian's libsndfile, from files and from file images in memory.
//
// Only the containers miniaudio decodes itself are accepted (WAV and its
// 64-bit forms, FLAC, MPEG audio): libsndfile reads more (Ogg, AIFF, ...), but
// a demo that relied on those here would fall silent on Windows.
#include "StandinDecoder.h"

#include <sndfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <limits>
#include <new>

namespace miniaudio_standin {
namespace {

// Major formats miniaudio's built-in decoders read.
constexpr int kDecodableContainers[] = {
    SF_FORMAT_WAV,    // RIFF WAVE
    SF_FORMAT_WAVEX,  // RIFF WAVE with WAVE_FORMAT_EXTENSIBLE
    SF_FORMAT_W64,    // Sony Wave64
    SF_FORMAT_RF64,   // RIFF 64
    SF_FORMAT_FLAC,   // native FLAC
    SF_FORMAT_MPEG,   // MPEG-1/2 audio (MP3)
};

bool IsDecodableContainer(int format) {
    const int major = format & SF_FORMAT_TYPEMASK;
    return std::find(std::begin(kDecodableContainers), std::end(kDecodableContainers), major) !=
           std::end(kDecodableContainers);
}

// A read-only file image for libsndfile's virtual I/O.
struct MemoryImage {
    const unsigned char* data = nullptr;
    sf_count_t size = 0;
    sf_count_t position = 0;
};

sf_count_t ImageLength(void* user) {
    return static_cast<MemoryImage*>(user)->size;
}

sf_count_t ImageSeek(sf_count_t offset, int whence, void* user) {
    auto* image = static_cast<MemoryImage*>(user);
    sf_count_t base = 0;
    switch (whence) {
        case SEEK_SET: base = 0; break;
        case SEEK_CUR: base = image->position; break;
        case SEEK_END: base = image->size; break;
        default: return -1;
    }
    // Offsets come from the file's own headers: keep them inside the image
    // without letting base + offset overflow.
    if (offset < -base || offset > image->size - base) {
        return -1;
    }
    image->position = base + offset;
    return image->position;
}

sf_count_t ImageRead(void* out, sf_count_t count, void* user) {
    auto* image = static_cast<MemoryImage*>(user);
    const sf_count_t available = image->size - image->position;
    const sf_count_t n = std::clamp<sf_count_t>(count, 0, available);
    if (n > 0) {
        std::memcpy(out, image->data + image->position, static_cast<std::size_t>(n));
        image->position += n;
    }
    return n;
}

sf_count_t ImageWrite(const void* /*data*/, sf_count_t /*count*/, void* /*user*/) {
    return 0;  // opened for reading only
}

sf_count_t ImageTell(void* user) {
    return static_cast<MemoryImage*>(user)->position;
}

class SndfileStream final : public DecodeStream {
public:
    SndfileStream() = default;
    SndfileStream(const SndfileStream&) = delete;
    SndfileStream& operator=(const SndfileStream&) = delete;
    ~SndfileStream() override {
        if (file_) {
            sf_close(file_);
        }
    }

    ma_result OpenPath(const char* path) {
        file_ = sf_open(path, SFM_READ, &info_);
        return Accept();
    }

    ma_result OpenImage(const void* data, std::size_t size) {
        if (size > static_cast<std::size_t>(std::numeric_limits<sf_count_t>::max())) {
            return MA_INVALID_ARGS;
        }
        image_.data = static_cast<const unsigned char*>(data);
        image_.size = static_cast<sf_count_t>(size);
        io_ = SF_VIRTUAL_IO{ImageLength, ImageSeek, ImageRead, ImageWrite, ImageTell};
        file_ = sf_open_virtual(&io_, SFM_READ, &info_, &image_);
        return Accept();
    }

    const StreamFormat& Format() const override { return format_; }

    std::uint64_t Read(float* out, std::uint64_t frames) override {
        const auto request = static_cast<sf_count_t>(
            std::min<std::uint64_t>(frames, static_cast<std::uint64_t>(std::numeric_limits<sf_count_t>::max())));
        const sf_count_t got = sf_readf_float(file_, out, request);
        return got > 0 ? static_cast<std::uint64_t>(got) : 0;
    }

    bool Seek(std::uint64_t frame) override {
        if (frame > format_.frames) {
            return false;
        }
        const auto target = static_cast<sf_count_t>(frame);
        return sf_seek(file_, target, SEEK_SET) == target;
    }

private:
    ma_result Accept() {
        if (!file_) {
            return MA_INVALID_FILE;
        }
        if (!IsDecodableContainer(info_.format) || info_.channels <= 0 || info_.samplerate <= 0 ||
            info_.frames < 0) {
            return MA_INVALID_FILE;
        }
        format_.channels = static_cast<std::uint32_t>(info_.channels);
        format_.sampleRate = static_cast<std::uint32_t>(info_.samplerate);
        format_.frames = static_cast<std::uint64_t>(info_.frames);
        return MA_SUCCESS;
    }

    SNDFILE* file_ = nullptr;
    SF_INFO info_{};
    StreamFormat format_{};
    // Virtual I/O state: libsndfile keeps pointers to both while the file is open.
    SF_VIRTUAL_IO io_{};
    MemoryImage image_{};
};

}  // namespace

ma_result OpenFileStream(const char* path, std::unique_ptr<DecodeStream>& stream) {
    stream.reset();
    if (!path) {
        return MA_INVALID_ARGS;
    }
    std::error_code ec;
    const std::filesystem::path file(
        std::u8string(reinterpret_cast<const char8_t*>(path), std::strlen(path)));
    if (!std::filesystem::exists(file, ec)) {
        return MA_DOES_NOT_EXIST;
    }
    if (!std::filesystem::is_regular_file(file, ec)) {
        return MA_INVALID_FILE;
    }
    auto opened = std::unique_ptr<SndfileStream>(new (std::nothrow) SndfileStream());
    if (!opened) {
        return MA_OUT_OF_MEMORY;
    }
    const ma_result result = opened->OpenPath(path);
    if (result == MA_SUCCESS) {
        stream = std::move(opened);
    }
    return result;
}

ma_result OpenMemoryStream(const void* data, std::size_t size, std::unique_ptr<DecodeStream>& stream) {
    stream.reset();
    if (!data || size == 0) {
        return MA_INVALID_ARGS;
    }
    auto opened = std::unique_ptr<SndfileStream>(new (std::nothrow) SndfileStream());
    if (!opened) {
        return MA_OUT_OF_MEMORY;
    }
    const ma_result result = opened->OpenImage(data, size);
    if (result == MA_SUCCESS) {
        stream = std::move(opened);
    }
    return result;
}

}  // namespace miniaudio_standin
