// Loading music as the player loads it from its pack: a 5 MiB entry of a
// packed executable read through the player's pack reader and handed to the
// audio player, which copies it and opens miniaudio's decoder and a sound
// over the copy, on the default playback device. The music, a tone with
// noise, is encoded once per run with libsndfile (support/EncodedMusic.h): an
// MP3 (range 0) or an Ogg Vorbis file (range 1).
#include "audio/AudioPlayer.h"
#include "core/PackExecutable.h"
#include "core/PathText.h"
#include "runtime/AssetPack.h"

#include "support/EncodedMusic.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kMusicMiB = 1024 * 1024;

struct MusicFormat {
    const char* label;
    const char* entry;  // in the pack
    bench_music::Format format;
};
constexpr MusicFormat kFormats[] = {
    {"mp3", "assets/audio/music.mp3", bench_music::Format::Mp3},
    {"ogg", "assets/audio/music.ogg", bench_music::Format::OggVorbis},
};

void BM_MusicFromPackEntry(benchmark::State& state) {
    const MusicFormat& format = kFormats[state.range(0)];
    state.SetLabel(format.label);
    const fs::path folder = fs::temp_directory_path() / "quorvalin-bench-music";
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path music = folder / fs::path(format.entry).filename();
    const fs::path runtime = folder / "player.exe";
    const fs::path packed = folder / "packed.exe";
    std::ofstream(runtime, std::ios::binary) << "a runtime executable";
    if (!bench_music::EncodeAtLeast(music, format.format, 5 * kMusicMiB) ||
        !PackExecutable(PathToUtf8(runtime), PathToUtf8(packed), "", {{PathToUtf8(music), format.entry}}, true)) {
        state.SkipWithError("the music or its pack could not be written");
        return;
    }
    AssetPack pack(packed);
    AudioPlayer audio;
    if (!pack.Detect() || !audio.Init()) {
        state.SkipWithError("no pack or no audio device");
        return;
    }
    for (auto _ : state) {
        const ByteVector bytes = pack.Read(format.entry);
        if (bytes.empty() || !audio.LoadFromMemory(bytes.data(), bytes.size())) {
            state.SkipWithError("the entry did not load");
            break;
        }
    }
    state.counters["entryMiB"] = static_cast<double>(fs::file_size(music)) / kMusicMiB;
    audio.Shutdown();
    fs::remove_all(folder);
}
BENCHMARK(BM_MusicFromPackEntry)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
