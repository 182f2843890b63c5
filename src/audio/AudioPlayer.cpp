// AudioPlayer.cpp: music and one-shots on miniaudio's engine, and the hook
// through which tests run that engine without a device (AudioEngineOverride.h).
// Every file is opened by its UTF-8 path through platform/AudioFileSystem.h.
#include "audio/AudioPlayer.h"

#include "VorbisSetupCheck.h"
#include "audio/AudioEngineOverride.h"
#include "platform/AudioFileSystem.h"

#include <miniaudio.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

namespace {

// The frame at `seconds` into a sound of `sampleRate`, truncated. Converting
// a negative, NaN or out-of-range double to an unsigned integer is undefined,
// so those are pinned: before the start is frame 0, beyond the range is the
// last frame miniaudio takes as a seek target (past any sound's end; the
// largest value means "no seek" to it).
ma_uint64 FrameAtSeconds(float seconds, ma_uint32 sampleRate) {
    const double frame = static_cast<double>(seconds) * sampleRate;
    if (!(frame > 0.0)) {
        return 0;
    }
    // 2^64 is exactly representable; every double below it converts safely.
    constexpr double kFirstOutOfRange = 18446744073709551616.0;
    if (frame >= kFirstOutOfRange) {
        return std::numeric_limits<ma_uint64>::max() - 1;
    }
    return static_cast<ma_uint64>(frame);
}

// How many of a file's first bytes FormatOfHeader reads: an Ogg page header
// with its largest segment table and the start of the first packet.
constexpr std::size_t kHeaderBytes = 27 + 255 + 8;

// The decoder that the first bytes of an encoded file call for: WAV (RIFF,
// RIFX or RF64 with WAVE, or Sony Wave64), FLAC (native, or in Ogg), MP3 (an
// ID3 tag or a frame header), Vorbis (in Ogg); unknown for anything else, an
// Ogg stream of another codec (Opus, Speex, video) included. An Ogg stream
// names its codec at the start of its first packet, which follows the first
// page's 27-byte header and its segment table.
ma_encoding_format FormatOfHeader(const unsigned char* head, std::size_t size) {
    auto starts = [&](const char* text, std::size_t length, std::size_t at = 0) {
        return size >= at + length && std::memcmp(head + at, text, length) == 0;
    };
    if ((starts("RIFF", 4) || starts("RIFX", 4) || starts("RF64", 4)) && starts("WAVE", 4, 8)) {
        return ma_encoding_format_wav;
    }
    if (starts("riff\x2E\x91\xCF\x11", 8)) {
        return ma_encoding_format_wav;
    }
    if (starts("fLaC", 4)) {
        return ma_encoding_format_flac;
    }
    if (starts("OggS", 4) && size > 26) {
        const std::size_t packet = 27 + std::size_t{head[26]};
        if (starts("\x01vorbis", 7, packet)) {
            return ma_encoding_format_vorbis;
        }
        if (starts("\x7F" "FLAC", 5, packet)) {
            return ma_encoding_format_flac;
        }
        return ma_encoding_format_unknown;
    }
    if (starts("ID3", 3) || (size >= 2 && head[0] == 0xFF && (head[1] & 0xE0) == 0xE0)) {
        return ma_encoding_format_mp3;
    }
    return ma_encoding_format_unknown;
}

// Whether the image of an encoded file of `format` may reach its decoder: an
// Ogg Vorbis stream only when its headers set up within a bounded memory
// (VorbisSetupCheck.h).
bool DecoderMayOpen(ma_encoding_format format, const void* data, std::size_t size) {
    return format != ma_encoding_format_vorbis ||
           audio_vorbis::SetupFits(static_cast<const unsigned char*>(data), size);
}

// Whether the Ogg Vorbis file at `path` may reach its decoder, read whole as
// the engine reads it.
bool VorbisFileMayOpen(ma_vfs* vfs, const std::string& path) {
    void* data = nullptr;
    std::size_t size = 0;
    if (ma_vfs_open_and_read_file(vfs, path.c_str(), &data, &size, nullptr) != MA_SUCCESS) {
        return false;
    }
    const bool fits = DecoderMayOpen(ma_encoding_format_vorbis, data, size);
    ma_free(data, nullptr);
    return fits;
}

// The format of the file at `path` when it opens with the decoder its first
// bytes call for; unknown otherwise. It keeps two faults of miniaudio 0.11.22
// away from the engine: its resource manager reads the record of a file that
// failed to load after freeing it, and it tries every decoder on a file that
// is not audio, whose MP3 decoder then reads the whole file looking for a
// frame. An Ogg Vorbis file is opened whole from memory once its setup check
// passed (the decoder's file form reads it in small steps, parsing its
// headers again after each).
ma_encoding_format DecodedFormat(const std::string& path) {
    ma_vfs* vfs = audio_platform::Utf8FileSystem();
    ma_vfs_file file = nullptr;
    if (ma_vfs_open(vfs, path.c_str(), MA_OPEN_MODE_READ, &file) != MA_SUCCESS) {
        return ma_encoding_format_unknown;
    }
    unsigned char head[kHeaderBytes] = {};
    std::size_t read = 0;
    const ma_result result = ma_vfs_read(vfs, file, head, sizeof head, &read);
    ma_vfs_close(vfs, file);
    ma_decoder_config config = ma_decoder_config_init_default();
    config.encodingFormat = FormatOfHeader(head, read);
    if ((result != MA_SUCCESS && result != MA_AT_END) || config.encodingFormat == ma_encoding_format_unknown) {
        return ma_encoding_format_unknown;
    }
    if (config.encodingFormat == ma_encoding_format_vorbis) {
        return VorbisFileMayOpen(vfs, path) ? ma_encoding_format_vorbis : ma_encoding_format_unknown;
    }
    std::unique_ptr<ma_decoder> decoder(new (std::nothrow) ma_decoder());
    if (!decoder || ma_decoder_init_vfs(vfs, path.c_str(), &config, decoder.get()) != MA_SUCCESS) {
        return ma_encoding_format_unknown;
    }
    ma_decoder_uninit(decoder.get());
    return config.encodingFormat;
}

// Where a seek beyond the music must stop: the Vorbis decoder refuses a seek
// past the stream's last frame, and the sound would play on from where it
// was, so such a seek goes to the end instead. Read once while the sound is
// still stopped (the length is found by moving through the stream, which the
// audio thread must not see). Zero, for no limit, for the other formats, whose
// decoders end a sound sought past its end by themselves.
std::uint64_t SeekLimit(ma_sound* sound, ma_encoding_format format) {
    ma_uint64 length = 0;
    if (format != ma_encoding_format_vorbis || ma_sound_get_length_in_pcm_frames(sound, &length) != MA_SUCCESS) {
        return 0;
    }
    return length;
}

// The installed engine override; null in the programs.
audio_override::EngineOverride* g_engineOverride = nullptr;

}  // namespace

audio_override::EngineOverride* audio_override::Install(EngineOverride* engineOverride) {
    EngineOverride* previous = g_engineOverride;
    g_engineOverride = engineOverride;
    return previous;
}

void AudioPlayer::EngineRelease::operator()(ma_engine* object) const {
    if (g_engineOverride) {
        g_engineOverride->EngineStopping(*object);
    }
    ma_engine_uninit(object);
    delete object;
}

void AudioPlayer::SoundRelease::operator()(ma_sound* object) const {
    ma_sound_uninit(object);
    delete object;
}

void AudioPlayer::DecoderRelease::operator()(ma_decoder* object) const {
    ma_decoder_uninit(object);
    delete object;
}

AudioPlayer::AudioPlayer() = default;

AudioPlayer::~AudioPlayer() {
    Shutdown();
}

bool AudioPlayer::Init() {
    if (initialized) {
        return true;
    }
    std::unique_ptr<ma_engine> created(new (std::nothrow) ma_engine());
    if (!created) {
        return false;
    }
    // The engine's defaults, but for the file system: every file the engine
    // opens (music and one-shots) is named by a UTF-8 path.
    ma_engine_config config = ma_engine_config_init();
    config.pResourceManagerVFS = audio_platform::Utf8FileSystem();
    ma_result result = MA_ERROR;
    if (g_engineOverride) {
        result = g_engineOverride->Configure(config) ? ma_engine_init(&config, created.get()) : MA_ERROR;
    } else {
        result = ma_engine_init(&config, created.get());
    }
    if (result != MA_SUCCESS) {
        return false;  // a failed init leaves nothing to uninitialise: just freed
    }
    if (g_engineOverride) {
        g_engineOverride->EngineStarted(*created);
    }
    engine.reset(created.release());
    initialized = true;
    return true;
}

void AudioPlayer::DiscardSound() {
    // The sound reads from the decoder, which reads from fileImage: release in that order.
    sound.reset();
    decoder.reset();
    fileImage.clear();
    seekLimit = 0;
}

bool AudioPlayer::LoadFile(const std::string& path) {
    if (!initialized) {
        return false;
    }
    DiscardSound();
    std::unique_ptr<ma_sound> created(new (std::nothrow) ma_sound());
    const ma_encoding_format format = created ? DecodedFormat(path) : ma_encoding_format_unknown;
    if (format == ma_encoding_format_unknown ||
        ma_sound_init_from_file(engine.get(), path.c_str(), 0, nullptr, nullptr, created.get()) != MA_SUCCESS) {
        return false;
    }
    sound.reset(created.release());
    seekLimit = SeekLimit(sound.get(), format);
    return true;
}

bool AudioPlayer::LoadFromMemory(const void* data, std::size_t size) {
    if (!initialized || !data || size == 0) {
        return false;
    }
    DiscardSound();
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    try {
        fileImage.assign(bytes, bytes + size);
    } catch (const std::bad_alloc&) {
        return false;
    }

    // The decoder the image's first bytes call for, as for a file: an image
    // loads from a pack as its file loads from a folder.
    ma_decoder_config config = ma_decoder_config_init_default();
    config.encodingFormat = FormatOfHeader(fileImage.data(), std::min(fileImage.size(), kHeaderBytes));
    std::unique_ptr<ma_decoder> createdDecoder(new (std::nothrow) ma_decoder());
    if (config.encodingFormat == ma_encoding_format_unknown ||
        !DecoderMayOpen(config.encodingFormat, fileImage.data(), fileImage.size()) || !createdDecoder ||
        ma_decoder_init_memory(fileImage.data(), fileImage.size(), &config, createdDecoder.get()) != MA_SUCCESS) {
        fileImage.clear();
        return false;
    }
    decoder.reset(createdDecoder.release());

    std::unique_ptr<ma_sound> createdSound(new (std::nothrow) ma_sound());
    if (!createdSound ||
        ma_sound_init_from_data_source(engine.get(), decoder.get(), 0, nullptr, createdSound.get()) != MA_SUCCESS) {
        decoder.reset();
        fileImage.clear();
        return false;
    }
    sound.reset(createdSound.release());
    seekLimit = SeekLimit(sound.get(), config.encodingFormat);
    return true;
}

void AudioPlayer::Play() {
    if (sound) {
        ma_sound_start(sound.get());
    }
}

void AudioPlayer::Pause() {
    if (sound) {
        ma_sound_stop(sound.get());
    }
}

void AudioPlayer::Stop() {
    if (sound) {
        ma_sound_stop(sound.get());
        ma_sound_seek_to_pcm_frame(sound.get(), 0);
    }
}

// The sound's own rate, or the engine's when the sound reports none.
std::uint32_t AudioPlayer::MusicSampleRate() const {
    ma_format format = ma_format_unknown;
    ma_uint32 channels = 0;
    ma_uint32 sampleRate = 0;
    if (ma_sound_get_data_format(sound.get(), &format, &channels, &sampleRate, nullptr, 0) != MA_SUCCESS) {
        sampleRate = 0;
    }
    if (sampleRate == 0) {
        sampleRate = ma_engine_get_sample_rate(engine.get());
    }
    return sampleRate;
}

void AudioPlayer::SeekSeconds(float seconds) {
    if (sound) {
        ma_uint64 frame = FrameAtSeconds(seconds, MusicSampleRate());
        if (seekLimit != 0) {
            frame = std::min<ma_uint64>(frame, seekLimit);
        }
        ma_sound_seek_to_pcm_frame(sound.get(), frame);
    }
}

bool AudioPlayer::IsPlaying() const {
    return sound && ma_sound_is_playing(sound.get());
}

std::optional<AudioPlayer::MusicCursor> AudioPlayer::Cursor() const {
    ma_uint64 frame = 0;
    if (!sound || ma_sound_get_cursor_in_pcm_frames(sound.get(), &frame) != MA_SUCCESS) {
        return std::nullopt;
    }
    return MusicCursor{frame, MusicSampleRate()};
}

void AudioPlayer::PlayOneShot(const std::string& path) {
    if (initialized && DecodedFormat(path) != ma_encoding_format_unknown) {
        ma_engine_play_sound(engine.get(), path.c_str(), nullptr);
    }
}

void AudioPlayer::Shutdown() {
    DiscardSound();
    engine.reset();
    initialized = false;
}
