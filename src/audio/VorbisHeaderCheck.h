// VorbisHeaderCheck.h: whether an Ogg Vorbis stream's three header packets
// are sound, read by our own code before any of the stream reaches
// stb_vorbis (miniaudio's Vorbis decoder), whose header parser trusts the
// lengths and counts it reads: a comment length past its packet makes it
// write past a buffer, a count past the packet makes it shift -1, a huge
// codebook makes it allocate gigabytes and spin for minutes.
//
// The check reads the Vorbis I header layout (Xiph's format) over Ogg
// framing (RFC 3533): every field is read inside its packet, every index is
// below the count it indexes, and every count that sizes a decoder table is
// held under a limit far above what real encoders write. It allocates no
// more than the header packets' own bytes and runs in time linear in them.
//
// Beside it, the one check of the stream's end that keeps the decoder from a
// fault in its audio decoding that no header field can show.
#pragma once

#include <cstddef>
#include <cstdint>

namespace audio_vorbis {

// Entries of one codebook. libvorbis and ffmpeg write at most 6561 (3^8, an
// eight-dimensional book of three values); the codeword lengths of a book
// this large already run to a kilobyte and more.
constexpr std::uint32_t kMaxCodebookEntries = 1u << 16;

// Entries times dimensions, summed over all codebooks: the values a decoder
// expands its lookup tables to. Real streams hold up to about 64 thousand
// (libvorbis at its lowest qualities in stereo).
constexpr std::uint64_t kMaxCodebookScalars = 1u << 20;

// True when the `size` bytes at `data` start with an Ogg Vorbis stream's
// identification, comment and setup headers, whole and sound: the first page
// opens the stream and holds the identification header alone, the headers'
// pages belong to that one stream, and each header is well formed, its
// indexes in range and its codebooks within the limits above. The audio
// after them need not be there. When true and `headerBytes` is given, it
// receives the three packets' total size.
bool HeadersSound(const unsigned char* data, std::size_t size, std::size_t* headerBytes = nullptr);

// True unless the stream's end would make stb_vorbis decode a frame after
// one it has cut short. It cuts the last whole packet of the page that ends
// the stream (flagged last) at that page's granule position; a cut that falls
// before the frame's overlap leaves an overlap of negative length, which the
// next frame it decodes shifts left (undefined). That next frame comes from a
// packet left unfinished on that page, or from a page after it: so the first
// page flagged last must end with a whole packet, and no "OggS" may follow
// it. A real stream's last page does both; bytes that are no page (a tag
// appended to the file) may follow it.
bool StreamEndSound(const unsigned char* data, std::size_t size);

}  // namespace audio_vorbis
