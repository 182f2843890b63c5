// audio_file_system_win32.cpp: miniaudio's default file system with its
// narrow open replaced: the UTF-8 path becomes UTF-16 and goes to the wide
// open (CreateFileW). Reading, seeking and closing are the default's.
#include "AudioFileSystem.h"

#include "core/Utf16Text.h"

#include <new>
#include <string>

namespace audio_platform {

namespace {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows' wide text is UTF-16");

struct Utf8Vfs {
    ma_vfs_callbacks callbacks;  // first: miniaudio reads an ma_vfs* as its callbacks
    ma_default_vfs system;
};

ma_vfs* System(ma_vfs* vfs) {
    return &static_cast<Utf8Vfs*>(vfs)->system;
}

// Called from C on miniaudio's threads too: nothing may be thrown out of it.
ma_result Open(ma_vfs* vfs, const char* path, ma_uint32 openMode, ma_vfs_file* file) {
    try {
        const std::optional<std::u16string> utf16 = Utf16FromUtf8(path);
        if (!utf16) {
            return MA_INVALID_ARGS;
        }
        const std::wstring wide(utf16->begin(), utf16->end());
        return ma_vfs_open_w(System(vfs), wide.c_str(), openMode, file);
    } catch (const std::bad_alloc&) {
        return MA_OUT_OF_MEMORY;
    }
}

ma_result OpenWide(ma_vfs* vfs, const wchar_t* path, ma_uint32 openMode, ma_vfs_file* file) {
    return ma_vfs_open_w(System(vfs), path, openMode, file);
}

ma_result Close(ma_vfs* vfs, ma_vfs_file file) {
    return ma_vfs_close(System(vfs), file);
}

ma_result Read(ma_vfs* vfs, ma_vfs_file file, void* destination, size_t size, size_t* read) {
    return ma_vfs_read(System(vfs), file, destination, size, read);
}

ma_result Write(ma_vfs* vfs, ma_vfs_file file, const void* source, size_t size, size_t* written) {
    return ma_vfs_write(System(vfs), file, source, size, written);
}

ma_result Seek(ma_vfs* vfs, ma_vfs_file file, ma_int64 offset, ma_seek_origin origin) {
    return ma_vfs_seek(System(vfs), file, offset, origin);
}

ma_result Tell(ma_vfs* vfs, ma_vfs_file file, ma_int64* cursor) {
    return ma_vfs_tell(System(vfs), file, cursor);
}

ma_result Info(ma_vfs* vfs, ma_vfs_file file, ma_file_info* info) {
    return ma_vfs_info(System(vfs), file, info);
}

}  // namespace

ma_vfs* Utf8FileSystem() {
    static Utf8Vfs vfs = [] {
        Utf8Vfs made = {};
        made.callbacks = {Open, OpenWide, Close, Read, Write, Seek, Tell, Info};
        ma_default_vfs_init(&made.system, nullptr);
        return made;
    }();
    return &vfs;
}

}  // namespace audio_platform
