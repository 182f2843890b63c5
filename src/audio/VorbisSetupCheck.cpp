// VorbisSetupCheck.cpp: the trial open of an Ogg Vorbis stream's headers
// with stb_vorbis' own bounded allocator.
#include "VorbisSetupCheck.h"

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.c>

#include <climits>
#include <memory>
#include <new>

namespace audio_vorbis {

bool SetupFits(const unsigned char* data, std::size_t size) {
    if (data == nullptr || size == 0 || size > static_cast<std::size_t>(INT_MAX)) {
        return false;
    }
    // Left uninitialised: only the pages the decoder uses are touched.
    const std::unique_ptr<char[]> buffer(new (std::nothrow) char[kSetupMemoryLimit]);
    if (!buffer) {
        return false;
    }
    stb_vorbis_alloc budget{buffer.get(), static_cast<int>(kSetupMemoryLimit)};
    int error = 0;
    stb_vorbis* decoder = stb_vorbis_open_memory(data, static_cast<int>(size), &error, &budget);
    if (decoder == nullptr) {
        return false;
    }
    stb_vorbis_close(decoder);
    return true;
}

}  // namespace audio_vorbis
