// VorbisSetupCheck.cpp: an Ogg Vorbis stream's headers and end checked by
// our own reader, then opened on trial by stb_vorbis with its own bounded
// allocator.
#include "VorbisSetupCheck.h"

#include "VorbisHeaderCheck.h"

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.c>

#include <climits>
#include <memory>
#include <new>

namespace audio_vorbis {

bool SetupFits(const unsigned char* data, std::size_t size) {
    std::size_t headerBytes = 0;
    if (data == nullptr || size == 0 || size > static_cast<std::size_t>(INT_MAX) ||
        !HeadersSound(data, size, &headerBytes) || !StreamEndSound(data, size)) {
        return false;
    }
    // The trial must not run out of memory in the comment header: stb_vorbis
    // records the comment count before it allocates the list, and frees a
    // list it never got. A sound comment header keeps each string and a
    // pointer to it, rounded up to eight bytes: at most four times its
    // packet's size, which the three packets' size bounds.
    if (headerBytes > (static_cast<std::size_t>(INT_MAX) - kSetupMemoryLimit) / 4) {
        return false;
    }
    const std::size_t budget = kSetupMemoryLimit + 4 * headerBytes;
    // Left uninitialised: only the pages the decoder uses are touched.
    const std::unique_ptr<char[]> buffer(new (std::nothrow) char[budget]);
    if (!buffer) {
        return false;
    }
    stb_vorbis_alloc bounded{buffer.get(), static_cast<int>(budget)};
    int error = 0;
    stb_vorbis* decoder = stb_vorbis_open_memory(data, static_cast<int>(size), &error, &bounded);
    if (decoder == nullptr) {
        return false;
    }
    stb_vorbis_close(decoder);
    return true;
}

}  // namespace audio_vorbis
