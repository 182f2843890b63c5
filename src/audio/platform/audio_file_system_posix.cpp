// audio_file_system_posix.cpp: on POSIX hosts a UTF-8 path is the OS's own
// form, so miniaudio's default file system opens it unchanged.
#include "AudioFileSystem.h"

namespace audio_platform {

ma_vfs* Utf8FileSystem() {
    static ma_default_vfs vfs = [] {
        ma_default_vfs made;
        ma_default_vfs_init(&made, nullptr);
        return made;
    }();
    return &vfs;
}

}  // namespace audio_platform
