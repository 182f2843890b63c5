// StandinEngine.cpp: the miniaudio stand-in's engine, sounds and decoders,
// playing into a null output device.
//
// A real engine mixes on its device thread. The null device has no thread:
// every call first brings the engine up to the clock's current time, decoding
// (and dropping) what each playing sound would have played since, so cursors,
// ends of sounds and freed one-shots come out as a device thread pulling at
// the clock's pace would leave them. One lock guards all stand-in state.
// No mixing, resampling or format conversion: nothing is ever heard.
//
// Index: [SECTION] State and clock, [SECTION] Playback, [SECTION] Engine,
// [SECTION] Sounds, [SECTION] Decoders, [SECTION] Test control
#include "miniaudio.h"

#include "StandinControl.h"
#include "StandinDecoder.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

using miniaudio_standin::DecodeStream;
using Nanos = std::chrono::nanoseconds;

// [SECTION] State and clock ----------------------------------------------------------

// Decoded audio a sound reads: its own (a sound made from a file) or a decoder's.
struct ma_standin_source {
    std::unique_ptr<DecodeStream> stream;
};

struct ma_standin_sound {
    ma_engine* engine = nullptr;  // null once the engine is gone
    ma_standin_source* source = nullptr;
    std::unique_ptr<ma_standin_source> ownSource;
    bool fireAndForget = false;
    bool playing = false;
    bool atEnd = false;
    std::uint64_t cursor = 0;  // frames decoded so far, at the data's own rate
    // While playing: the clock time and cursor the playback is measured from.
    Nanos anchorTime{0};
    std::uint64_t anchorCursor = 0;
};

struct ma_standin_engine {
    std::uint32_t sampleRate = miniaudio_standin::kNullDeviceSampleRate;
    std::vector<ma_sound*> sounds;  // every attached sound, oldest first
    std::vector<std::unique_ptr<ma_sound>> fireAndForget;  // owned until they end
};

namespace miniaudio_standin {
namespace {

// Samples decoded per read: bounds the scratch buffer whatever the channel count.
constexpr std::size_t kScratchSamples = 16384;

struct StandinState {
    std::mutex lock;
    bool manualClock = false;
    Nanos manualNow{0};
    Nanos steadyOffset{0};  // keeps the clock monotonic after a manual stretch
    bool noOutputDevice = false;
    std::uint64_t enginesCreated = 0;
    std::vector<ma_engine*> engines;  // live, oldest first
    std::vector<float> scratch;       // the null device's output: decoded, then dropped
};

StandinState& State() {
    static StandinState state;
    return state;
}

Nanos SteadyNow() {
    return std::chrono::duration_cast<Nanos>(std::chrono::steady_clock::now().time_since_epoch());
}

Nanos Now(const StandinState& state) {
    return state.manualClock ? state.manualNow : SteadyNow() + state.steadyOffset;
}

// Whole frames at `rate` in `elapsed`, without overflow for any realistic span.
std::uint64_t FramesIn(Nanos elapsed, std::uint32_t rate) {
    if (elapsed.count() <= 0) {
        return 0;
    }
    constexpr std::uint64_t kPerSecond = 1'000'000'000;
    const auto ns = static_cast<std::uint64_t>(elapsed.count());
    return ns / kPerSecond * rate + ns % kPerSecond * rate / kPerSecond;
}

// [SECTION] Playback -----------------------------------------------------------------

// Plays `sound` up to `now`: decodes the frames due since its anchor. A sound
// whose data runs out (or turns out damaged) stops at its end.
void PlayUntil(ma_standin_sound& sound, Nanos now, std::vector<float>& scratch) {
    if (!sound.playing) {
        return;
    }
    DecodeStream& stream = *sound.source->stream;
    const StreamFormat& format = stream.Format();
    const std::uint64_t due = sound.anchorCursor + FramesIn(now - sound.anchorTime, format.sampleRate);
    const std::uint64_t target = std::min(due, format.frames);
    const std::uint64_t chunk = std::max<std::uint64_t>(1, kScratchSamples / format.channels);
    scratch.resize(std::max<std::size_t>(kScratchSamples, format.channels));
    while (sound.cursor < target) {
        const std::uint64_t want = std::min(chunk, target - sound.cursor);
        const std::uint64_t got = stream.Read(scratch.data(), want);
        sound.cursor += got;
        if (got < want) {
            sound.atEnd = true;
            break;
        }
    }
    if (sound.cursor >= format.frames) {
        sound.atEnd = true;
    }
    if (sound.atEnd) {
        sound.playing = false;
    }
}

void DetachFromEngine(ma_sound* sound) {
    ma_standin_sound& state = *sound->pState;
    if (state.engine && state.engine->pState) {
        auto& sounds = state.engine->pState->sounds;
        sounds.erase(std::remove(sounds.begin(), sounds.end(), sound), sounds.end());
    }
    state.engine = nullptr;
}

// Brings every sound of `engine` up to `now` and frees the one-shots that ended.
void PumpEngine(ma_standin_engine& engine, StandinState& state) {
    const Nanos now = Now(state);
    for (ma_sound* sound : engine.sounds) {
        PlayUntil(*sound->pState, now, state.scratch);
    }
    for (auto it = engine.fireAndForget.begin(); it != engine.fireAndForget.end();) {
        if ((*it)->pState->playing) {
            ++it;
            continue;
        }
        DetachFromEngine(it->get());
        delete (*it)->pState;
        it = engine.fireAndForget.erase(it);
    }
}

// Brings the engine of `sound` (or, once detached, the sound alone) up to now.
void PumpFor(ma_standin_sound& sound, StandinState& state) {
    if (sound.engine && sound.engine->pState) {
        PumpEngine(*sound.engine->pState, state);
    } else {
        PlayUntil(sound, Now(state), state.scratch);
    }
}

void StartAt(ma_standin_sound& sound, Nanos now) {
    sound.playing = true;
    sound.anchorTime = now;
    sound.anchorCursor = sound.cursor;
}

// Creates the state of a new sound on `engine` reading `source`. The caller holds the lock.
ma_result AttachSound(ma_engine* engine, ma_standin_source* source, std::unique_ptr<ma_standin_source> ownSource,
                      bool fireAndForget, ma_sound* sound) {
    std::unique_ptr<ma_standin_sound> state(new (std::nothrow) ma_standin_sound());
    if (!state) {
        return MA_OUT_OF_MEMORY;
    }
    state->engine = engine;
    state->source = source;
    state->ownSource = std::move(ownSource);
    state->fireAndForget = fireAndForget;
    try {
        engine->pState->sounds.push_back(sound);
    } catch (const std::bad_alloc&) {
        return MA_OUT_OF_MEMORY;
    }
    sound->pState = state.release();
    return MA_SUCCESS;
}

ma_result OpenOwnSource(const char* path, std::unique_ptr<ma_standin_source>& source) {
    std::unique_ptr<DecodeStream> stream;
    const ma_result result = OpenFileStream(path, stream);
    if (result != MA_SUCCESS) {
        return result;
    }
    source.reset(new (std::nothrow) ma_standin_source());
    if (!source) {
        return MA_OUT_OF_MEMORY;
    }
    source->stream = std::move(stream);
    return MA_SUCCESS;
}

}  // namespace
}  // namespace miniaudio_standin

using miniaudio_standin::State;
using miniaudio_standin::StandinState;

// [SECTION] Engine -------------------------------------------------------------------

ma_result ma_engine_init(const ma_engine_config* pConfig, ma_engine* pEngine) {
    if (!pEngine) {
        return MA_INVALID_ARGS;
    }
    pEngine->pState = nullptr;
    if (pConfig) {
        return MA_NOT_IMPLEMENTED;  // the stand-in knows only the default configuration
    }
    StandinState& state = State();
    std::lock_guard guard(state.lock);
    if (state.noOutputDevice) {
        return MA_ERROR;
    }
    std::unique_ptr<ma_standin_engine> engine(new (std::nothrow) ma_standin_engine());
    if (!engine) {
        return MA_OUT_OF_MEMORY;
    }
    try {
        state.engines.push_back(pEngine);
    } catch (const std::bad_alloc&) {
        return MA_OUT_OF_MEMORY;
    }
    pEngine->pState = engine.release();
    ++state.enginesCreated;
    return MA_SUCCESS;
}

void ma_engine_uninit(ma_engine* pEngine) {
    if (!pEngine || !pEngine->pState) {
        return;
    }
    StandinState& state = State();
    std::lock_guard guard(state.lock);
    ma_standin_engine* engine = pEngine->pState;
    // Sounds the caller still holds stay valid but silent.
    for (ma_sound* sound : engine->sounds) {
        sound->pState->engine = nullptr;
        sound->pState->playing = false;
    }
    engine->sounds.clear();
    for (auto& sound : engine->fireAndForget) {
        delete sound->pState;
    }
    engine->fireAndForget.clear();
    state.engines.erase(std::remove(state.engines.begin(), state.engines.end(), pEngine), state.engines.end());
    delete engine;
    pEngine->pState = nullptr;
}

ma_uint32 ma_engine_get_sample_rate(const ma_engine* pEngine) {
    return pEngine && pEngine->pState ? pEngine->pState->sampleRate : 0;
}

ma_result ma_engine_play_sound(ma_engine* pEngine, const char* pFilePath, ma_sound_group* pGroup) {
    if (!pEngine || !pEngine->pState || !pFilePath) {
        return MA_INVALID_ARGS;
    }
    if (pGroup) {
        return MA_NOT_IMPLEMENTED;
    }
    std::unique_ptr<ma_standin_source> source;
    ma_result result = miniaudio_standin::OpenOwnSource(pFilePath, source);
    if (result != MA_SUCCESS) {
        return result;
    }
    std::unique_ptr<ma_sound> sound(new (std::nothrow) ma_sound{nullptr});
    if (!sound) {
        return MA_OUT_OF_MEMORY;
    }
    StandinState& state = State();
    std::lock_guard guard(state.lock);
    ma_standin_engine& engine = *pEngine->pState;
    miniaudio_standin::PumpEngine(engine, state);
    try {
        engine.fireAndForget.reserve(engine.fireAndForget.size() + 1);
    } catch (const std::bad_alloc&) {
        return MA_OUT_OF_MEMORY;
    }
    ma_standin_source* raw = source.get();
    result = miniaudio_standin::AttachSound(pEngine, raw, std::move(source), true, sound.get());
    if (result != MA_SUCCESS) {
        return result;
    }
    miniaudio_standin::StartAt(*sound->pState, miniaudio_standin::Now(state));
    engine.fireAndForget.push_back(std::move(sound));  // capacity reserved above
    return MA_SUCCESS;
}

// [SECTION] Sounds -------------------------------------------------------------------

ma_result ma_sound_init_from_file(ma_engine* pEngine, const char* pFilePath, ma_uint32 flags,
                                  ma_sound_group* pGroup, ma_fence* pDoneFence, ma_sound* pSound) {
    if (!pSound) {
        return MA_INVALID_ARGS;
    }
    pSound->pState = nullptr;
    if (!pEngine || !pEngine->pState || !pFilePath) {
        return MA_INVALID_ARGS;
    }
    if (flags != 0 || pGroup || pDoneFence) {
        return MA_NOT_IMPLEMENTED;
    }
    std::unique_ptr<ma_standin_source> source;
    const ma_result result = miniaudio_standin::OpenOwnSource(pFilePath, source);
    if (result != MA_SUCCESS) {
        return result;
    }
    StandinState& state = State();
    std::lock_guard guard(state.lock);
    ma_standin_source* raw = source.get();
    return miniaudio_standin::AttachSound(pEngine, raw, std::move(source), false, pSound);
}

ma_result ma_sound_init_from_data_source(ma_engine* pEngine, ma_data_source* pDataSource, ma_uint32 flags,
                                         ma_sound_group* pGroup, ma_sound* pSound) {
    if (!pSound) {
        return MA_INVALID_ARGS;
    }
    pSound->pState = nullptr;
    if (!pEngine || !pEngine->pState || !pDataSource) {
        return MA_INVALID_ARGS;
    }
    if (flags != 0 || pGroup) {
        return MA_NOT_IMPLEMENTED;
    }
    ma_standin_source* source = static_cast<ma_data_source_base*>(pDataSource)->pSource;
    if (!source) {
        return MA_INVALID_ARGS;  // an uninitialised decoder
    }
    StandinState& state = State();
    std::lock_guard guard(state.lock);
    return miniaudio_standin::AttachSound(pEngine, source, nullptr, false, pSound);
}

void ma_sound_uninit(ma_sound* pSound) {
    if (!pSound || !pSound->pState) {
        return;
    }
    StandinState& state = State();
    std::lock_guard guard(state.lock);
    miniaudio_standin::DetachFromEngine(pSound);
    delete pSound->pState;
    pSound->pState = nullptr;
}

ma_result ma_sound_start(ma_sound* pSound) {
    if (!pSound || !pSound->pState) {
        return MA_INVALID_ARGS;
    }
    StandinState& state = State();
    std::lock_guard guard(state.lock);
    ma_standin_sound& sound = *pSound->pState;
    miniaudio_standin::PumpFor(sound, state);
    if (sound.playing) {
        return MA_SUCCESS;
    }
    if (sound.atEnd) {
        // Starting a sound that played to its end plays it again from the start.
        if (!sound.source->stream->Seek(0)) {
            return MA_ERROR;
        }
        sound.cursor = 0;
        sound.atEnd = false;
    }
    miniaudio_standin::StartAt(sound, miniaudio_standin::Now(state));
    return MA_SUCCESS;
}

ma_result ma_sound_stop(ma_sound* pSound) {
    if (!pSound || !pSound->pState) {
        return MA_INVALID_ARGS;
    }
    StandinState& state = State();
    std::lock_guard guard(state.lock);
    miniaudio_standin::PumpFor(*pSound->pState, state);
    pSound->pState->playing = false;
    return MA_SUCCESS;
}

ma_result ma_sound_seek_to_pcm_frame(ma_sound* pSound, ma_uint64 frameIndex) {
    if (!pSound || !pSound->pState) {
        return MA_INVALID_ARGS;
    }
    StandinState& state = State();
    std::lock_guard guard(state.lock);
    ma_standin_sound& sound = *pSound->pState;
    miniaudio_standin::PumpFor(sound, state);
    DecodeStream& stream = *sound.source->stream;
    // A target past the end leaves the sound at its end, as reading on would.
    const std::uint64_t frame = std::min<std::uint64_t>(frameIndex, stream.Format().frames);
    if (!stream.Seek(frame)) {
        sound.atEnd = true;
        sound.playing = false;
        return MA_ERROR;
    }
    sound.cursor = frame;
    sound.atEnd = frame >= stream.Format().frames;
    if (sound.atEnd) {
        sound.playing = false;
    } else if (sound.playing) {
        miniaudio_standin::StartAt(sound, miniaudio_standin::Now(state));
    }
    return MA_SUCCESS;
}

ma_result ma_sound_get_data_format(ma_sound* pSound, ma_format* pFormat, ma_uint32* pChannels,
                                   ma_uint32* pSampleRate, ma_channel* pChannelMap, size_t channelMapCap) {
    if (!pSound || !pSound->pState) {
        return MA_INVALID_ARGS;
    }
    StandinState& state = State();
    std::lock_guard guard(state.lock);
    const miniaudio_standin::StreamFormat& format = pSound->pState->source->stream->Format();
    if (pFormat) {
        *pFormat = ma_format_f32;  // what the stand-in's streams deliver
    }
    if (pChannels) {
        *pChannels = format.channels;
    }
    if (pSampleRate) {
        *pSampleRate = format.sampleRate;
    }
    if (pChannelMap) {
        // No channel positions are known here: every entry is "none" (0).
        std::fill_n(pChannelMap, std::min<std::size_t>(channelMapCap, format.channels), ma_channel{0});
    }
    return MA_SUCCESS;
}

ma_bool32 ma_sound_is_playing(const ma_sound* pSound) {
    if (!pSound || !pSound->pState) {
        return MA_FALSE;
    }
    StandinState& state = State();
    std::lock_guard guard(state.lock);
    miniaudio_standin::PumpFor(*pSound->pState, state);
    return pSound->pState->playing ? MA_TRUE : MA_FALSE;
}

// [SECTION] Decoders -----------------------------------------------------------------

ma_decoder_config ma_decoder_config_init_default(void) {
    return ma_decoder_config{ma_format_unknown, 0, 0};
}

ma_result ma_decoder_init_memory(const void* pData, size_t dataSize, const ma_decoder_config* pConfig,
                                 ma_decoder* pDecoder) {
    if (!pDecoder) {
        return MA_INVALID_ARGS;
    }
    pDecoder->ds.pSource = nullptr;
    if (!pData || dataSize == 0) {
        return MA_INVALID_ARGS;
    }
    if (pConfig && (pConfig->format != ma_format_unknown || pConfig->channels != 0 || pConfig->sampleRate != 0)) {
        return MA_NOT_IMPLEMENTED;  // no conversion: the data's own format only
    }
    std::unique_ptr<DecodeStream> stream;
    const ma_result result = miniaudio_standin::OpenMemoryStream(pData, dataSize, stream);
    if (result != MA_SUCCESS) {
        return result;
    }
    auto* source = new (std::nothrow) ma_standin_source();
    if (!source) {
        return MA_OUT_OF_MEMORY;
    }
    source->stream = std::move(stream);
    pDecoder->ds.pSource = source;
    return MA_SUCCESS;
}

ma_result ma_decoder_uninit(ma_decoder* pDecoder) {
    if (!pDecoder) {
        return MA_INVALID_ARGS;
    }
    StandinState& state = State();
    std::lock_guard guard(state.lock);
    delete pDecoder->ds.pSource;
    pDecoder->ds.pSource = nullptr;
    return MA_SUCCESS;
}

// [SECTION] Test control -------------------------------------------------------------

namespace miniaudio_standin {

ManualClock::ManualClock() {
    StandinState& state = State();
    std::lock_guard guard(state.lock);
    state.manualNow = Now(state);
    state.manualClock = true;
}

ManualClock::~ManualClock() {
    StandinState& state = State();
    std::lock_guard guard(state.lock);
    state.steadyOffset = std::max(Nanos{0}, state.manualNow - SteadyNow());
    state.manualClock = false;
}

void ManualClock::Advance(Nanos step) {
    StandinState& state = State();
    std::lock_guard guard(state.lock);
    if (step.count() > 0) {
        state.manualNow += step;
    }
}

NoOutputDevice::NoOutputDevice() {
    StandinState& state = State();
    std::lock_guard guard(state.lock);
    state.noOutputDevice = true;
}

NoOutputDevice::~NoOutputDevice() {
    StandinState& state = State();
    std::lock_guard guard(state.lock);
    state.noOutputDevice = false;
}

StandinView Inspect() {
    StandinState& state = State();
    std::lock_guard guard(state.lock);
    StandinView view;
    view.enginesCreated = state.enginesCreated;
    for (ma_engine* engine : state.engines) {
        PumpEngine(*engine->pState, state);
        EngineView& engineView = view.engines.emplace_back();
        engineView.sampleRate = engine->pState->sampleRate;
        for (const ma_sound* sound : engine->pState->sounds) {
            const ma_standin_sound& s = *sound->pState;
            const StreamFormat& format = s.source->stream->Format();
            engineView.sounds.push_back(SoundView{s.playing, s.fireAndForget, s.cursor, format.frames,
                                                  format.sampleRate, format.channels});
        }
    }
    return view;
}

}  // namespace miniaudio_standin
