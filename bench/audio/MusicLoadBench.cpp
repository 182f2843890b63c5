// Loading music as the player loads it from its pack: a 5 MiB MP3 entry of a
// packed executable read through the player's pack reader and handed to the
// audio player, which copies it and opens miniaudio's decoder and a sound
// over the copy, on the default playback device. The MP3 (a tone with noise
// at a constant 320 kbit/s) is encoded once per process with libsndfile.
#include "audio/AudioPlayer.h"
#include "core/PackExecutable.h"
#include "core/PathText.h"
#include "runtime/AssetPack.h"

#include "support/Corpus.h"

#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kMusicMiB = 1024 * 1024;
constexpr char kMusicEntry[] = "assets/audio/music.mp3";

// The MP3 of at least `size` bytes at `path`; false when libsndfile cannot write it.
bool WriteMp3(const fs::path& path, std::size_t size) {
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 2;
    info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) {
        return false;
    }
    int constant = SF_BITRATE_MODE_CONSTANT;
    double highest = 0.0;  // 320 kbit/s
    sf_command(file, SFC_SET_BITRATE_MODE, &constant, sizeof constant);
    sf_command(file, SFC_SET_COMPRESSION_LEVEL, &highest, sizeof highest);
    // 320 kbit/s is 40,000 bytes a second: enough seconds for `size`, and one more.
    const std::size_t seconds = size / 40000 + 1;
    const std::string pcm = bench_corpus::PcmAudio(seconds * 44100 * 4);
    const sf_count_t frames = static_cast<sf_count_t>(pcm.size() / 4);
    const bool written = sf_writef_short(file, reinterpret_cast<const short*>(pcm.data()), frames) == frames;
    return sf_close(file) == 0 && written && fs::file_size(path) >= size;
}

void BM_MusicFromPackEntry(benchmark::State& state) {
    const fs::path folder = fs::temp_directory_path() / "quorvalin-bench-music";
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path mp3 = folder / "music.mp3";
    const fs::path runtime = folder / "player.exe";
    const fs::path packed = folder / "packed.exe";
    std::ofstream(runtime, std::ios::binary) << "a runtime executable";
    if (!WriteMp3(mp3, 5 * kMusicMiB) ||
        !PackExecutable(PathToUtf8(runtime), PathToUtf8(packed), "", {{PathToUtf8(mp3), kMusicEntry}}, true)) {
        state.SkipWithError("the MP3 or its pack could not be written");
        return;
    }
    AssetPack pack(packed);
    AudioPlayer audio;
    if (!pack.Detect() || !audio.Init()) {
        state.SkipWithError("no pack or no audio device");
        return;
    }
    for (auto _ : state) {
        const ByteVector bytes = pack.Read(kMusicEntry);
        if (bytes.empty() || !audio.LoadFromMemory(bytes.data(), bytes.size())) {
            state.SkipWithError("the entry did not load");
            break;
        }
    }
    state.counters["entryMiB"] = static_cast<double>(fs::file_size(mp3)) / kMusicMiB;
    audio.Shutdown();
    fs::remove_all(folder);
}
BENCHMARK(BM_MusicFromPackEntry)->Unit(benchmark::kMillisecond);

}  // namespace
