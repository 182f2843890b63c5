// VorbisSetupCheck.h: whether an Ogg Vorbis stream's headers set up a
// decoder within a fixed budget of memory, tried before the stream reaches
// miniaudio's Vorbis decoder (stb_vorbis).
//
// The trial open runs the decoder's own header parser, which trusts the
// lengths and counts it reads; so the headers pass our own reading of them
// first (VorbisHeaderCheck.h), and only sound ones are tried. The stream's
// last page is checked there too: no header check keeps the decoder from
// the fault its end can lead to.
//
// The decoder sizes its tables from counts in the setup header without
// checking them against the data: a few kilobytes can ask for gigabytes and
// minutes of work. A trial open over the same bytes with every allocation
// taken from a bounded buffer fails at once on such a stream and costs well
// under a millisecond on a real one, whose setup needs a few hundred
// kilobytes.
#pragma once

#include <cstddef>

namespace audio_vorbis {

// The memory a stream's decoder may set up with: several times what the
// largest streams of the usual encoders need (eight channels at the longest
// block size).
constexpr std::size_t kSetupMemoryLimit = 8u << 20;

// True when `data`/`size` starts with the three Vorbis headers, they are
// sound (HeadersSound), the stream ends soundly (StreamEndSound) and the
// headers set up within kSetupMemoryLimit, with room besides for the
// comments they carry. The audio after them need not be there.
bool SetupFits(const unsigned char* data, std::size_t size);

}  // namespace audio_vorbis
