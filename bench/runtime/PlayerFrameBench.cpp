// The player's CPU time per frame on the headless Direct3D 12 runtime: a
// project of 8 scenes, each reading the next (so every frame draws all 8)
// with 4 post passes and 2 compute effects, cut to the next scene on every
// beat; without music (range 0) and with a minute of music playing on the
// player's audio player, the real audio library on the default device: WAV
// (range 1) or Ogg Vorbis, which the audio thread decodes as it plays
// (range 2). One iteration is DemoPlayer::Update and DemoPlayer::Render
// recording the frame, the interface windows included; executing the list on
// the runtime (which copies texture bytes in memory) is left out of the timing.
// The CPU time is the whole process's, the audio library's device thread
// included.
#include "audio/AudioPlayer.h"
#include "core/Serializer.h"
#include "graphics/CommandContext.h"
#include "graphics/GpuDevice.h"
#include "graphics/SwapChain.h"
#include "platform/Window.h"
#include "runtime/DemoPlayer.h"
#include "shader/StandinBytecode.h"

#include "support/Corpus.h"
#include "support/EncodedMusic.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>

namespace fs = std::filesystem;

namespace {

constexpr int kPlayerScenes = 8;
constexpr int kPlayerPostPasses = 4;
constexpr int kPlayerComputeEffects = 2;
constexpr std::uint32_t kWidth = 320;
constexpr std::uint32_t kHeight = 180;

void WriteBlob(const fs::path& path, standin::ShaderStage stage, std::uint32_t tag) {
    const std::vector<std::uint8_t> bytes =
        standin::MakeBytecode(stage, {standin::kSpirvMagic, 0x00010000u, 0u, tag, 0u});
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

enum class Music { None, Wav, OggVorbis };

// A minute of music at `path` ("music.wav" or "music.ogg" in `folder`); its
// path, or nothing when it could not be written.
std::optional<fs::path> WriteMusic(const fs::path& folder, Music music) {
    if (music == Music::Wav) {
        const fs::path path = folder / "music.wav";
        const std::string wav = bench_corpus::WavFile(bench_corpus::PcmAudio(60 * 44100 * 4));
        std::ofstream(path, std::ios::binary).write(wav.data(), static_cast<std::streamsize>(wav.size()));
        return path;
    }
    const fs::path path = folder / "music.ogg";
    if (!bench_music::Encode(path, bench_music::Format::OggVorbis, 60)) {
        return std::nullopt;
    }
    return path;
}

// The project file and its blobs in `folder`; its path.
std::string WriteProject(const fs::path& folder) {
    fs::remove_all(folder);
    WriteBlob(folder / "assets/shaders/vertex.cso", standin::ShaderStage::Vertex, 1);
    Project project;
    std::uint32_t tag = 100;
    for (int i = 0; i < kPlayerScenes; ++i) {
        Scene scene("scene " + std::to_string(i), "");
        scene.precompiled = "assets/shaders/scene_" + std::to_string(i) + ".cso";
        WriteBlob(folder / scene.precompiled, standin::ShaderStage::Pixel, tag++);
        ChannelBinding next;
        next.enabled = true;
        next.sourceIndex = (i + 1) % kPlayerScenes;
        scene.bindings.push_back(next);
        for (int p = 0; p < kPlayerPostPasses; ++p) {
            PostFxPass pass("post", "");
            pass.precompiled = "assets/shaders/post_" + std::to_string(i) + "_" + std::to_string(p) + ".cso";
            WriteBlob(folder / pass.precompiled, standin::ShaderStage::Pixel, tag++);
            scene.postfx.push_back(pass);
        }
        for (int c = 0; c < kPlayerComputeEffects; ++c) {
            ComputeEffect effect;
            effect.precompiled = "assets/shaders/compute_" + std::to_string(i) + "_" + std::to_string(c) + ".cso";
            effect.historyCount = 2;
            WriteBlob(folder / effect.precompiled, standin::ShaderStage::Compute, tag++);
            scene.compute.push_back(effect);
        }
        project.scenes.push_back(scene);
        TrackEntry cut;
        cut.id = i;
        cut.scene = i;
        project.track.rows.push_back(cut);
    }
    project.track.len = kPlayerScenes;
    project.track.bpm = 120.0f;
    const std::string path = (folder / "project.json").string();
    std::string error;
    if (!Serializer::SaveProject(project, path, &error)) {
        std::cerr << "player frame bench: " << error << '\n';
    }
    return path;
}

void BM_PlayerFrame(benchmark::State& state) {
    const fs::path folder = fs::temp_directory_path() / "quorvalin-bench-player-frame";
    const auto music = static_cast<Music>(state.range(0));
    const std::string path = WriteProject(folder);
    const fs::path previousFolder = fs::current_path();
    fs::current_path(folder);  // where the interface library keeps its settings file

    platform::WindowCreation creation;
    creation.className = "Bench";
    creation.frame = platform::WindowFrame::Popup;
    creation.width = static_cast<int>(kWidth);
    creation.height = static_cast<int>(kHeight);
    platform::AppWindow* window =
        platform::CreateAppWindow(creation, [](const platform::WindowEvent&) { return false; });
    GpuDevice gpu;
    CommandContext context;
    SwapChain chain;
    if (window == nullptr || !gpu.Initialize(-1) || !context.Initialize(&gpu, D3D12_COMMAND_LIST_TYPE_DIRECT) ||
        !chain.Initialize(&gpu, &context, platform::NativeWindowHandle(window), kWidth, kHeight)) {
        state.SkipWithError("no headless device");
        return;
    }
    {
        DemoPlayer player;
        player.Init(window, &gpu, &chain, kWidth, kHeight);
        player.Load(path);
        std::ostringstream quiet;  // the loading lines
        std::streambuf* cout = std::cout.rdbuf(quiet.rdbuf());
        while (player.loadStage != DemoPlayer::kReady && !player.loadFailed) {
            player.Update(0.0f);
        }
        if (player.loadStage != DemoPlayer::kReady) {
            state.SkipWithError("the project did not load");
            return;
        }
        std::cout.rdbuf(cout);
        if (music != Music::None) {
            // Started as the track starts music (the track itself has none, so
            // that its loop never reloads it).
            const std::optional<fs::path> clip = WriteMusic(folder, music);
            if (!clip || !player.audio || !player.audio->LoadFile(clip->string())) {
                state.SkipWithError("the music did not load");
                return;
            }
            player.audio->Play();
        }
        for (auto _ : state) {
            context.BeginFrame();
            player.Update(1.0f / 60.0f);
            player.Render(context.commandList.Get(), chain.GetCurrentBackBuffer(), chain.GetCurrentRtv());
            state.PauseTiming();
            context.Execute();
            context.WaitForIdle();
            state.ResumeTiming();
        }
        state.counters["draws_per_frame"] = kPlayerScenes + kPlayerPostPasses;
        state.counters["dispatches_per_frame"] = kPlayerComputeEffects;
        static const char* const kLabels[] = {"without music", "with WAV music", "with Ogg Vorbis music"};
        state.SetLabel(kLabels[state.range(0)]);
    }
    chain.Shutdown();
    context.Shutdown();
    platform::DestroyAppWindow(window);
    fs::current_path(previousFolder);
    fs::remove_all(folder);
}
BENCHMARK(BM_PlayerFrame)->Arg(0)->Arg(1)->Arg(2)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);

}  // namespace
