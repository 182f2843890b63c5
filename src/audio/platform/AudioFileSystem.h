// AudioFileSystem.h: the file system through which the audio player's
// engine and its decoders open files by their UTF-8 paths. Windows converts
// each path to UTF-16 and opens it with the wide API (miniaudio's own narrow
// open reads a path in the system's code page, where a character beyond it
// names another file or none); POSIX opens the path as it is. Internal to
// src/audio.
#pragma once

#include <miniaudio.h>

namespace audio_platform {

// The process's one instance, made on first use and kept until the process
// ends; never null. Any thread may open, read and close through it (miniaudio
// loads on its own threads too): it keeps no state between calls. A path
// that is not valid UTF-8 opens nothing (MA_INVALID_ARGS).
ma_vfs* Utf8FileSystem();

}  // namespace audio_platform
