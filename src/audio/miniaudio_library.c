/* miniaudio_library.c: the audio library, miniaudio, built with the Ogg Vorbis
 * decoder its source package carries (stb_vorbis). The decoder's declarations
 * come first, so that miniaudio's default decoders read Vorbis beside WAV,
 * FLAC and MP3; its implementation follows miniaudio's. Both files come from
 * third_party/miniaudio (scripts/fetch-miniaudio-source.sh). */
#define STB_VORBIS_HEADER_ONLY
#include "stb_vorbis.c"

#define MINIAUDIO_IMPLEMENTATION
#include "miniaudio.h"

#undef STB_VORBIS_HEADER_ONLY
#include "stb_vorbis.c"
